#pragma once

// What a report fill produces and how, as text: the design tables (whose
// effective, stored cells hold a script each, as their value), a property
// bag that travels with the template, a common script run for every record,
// a condition per design table, and the calculation scripts run once over
// the finished result tables (one common, one per design table).
//
// A value type: a copy has every text and the bag of its own, while the
// design tables stay shared with the caller, who keeps them alive for as
// long as the template is used. Returned text pointers point into the
// template and stay valid until that entry changes or the template dies.
//
// The engine never reads the bag and never substitutes placeholders in the
// texts: a caller that wants substitution runs ReportUtil::ReplaceParam
// before it sets them.

#include <map>
#include <string>
#include <vector>

#include "reportengine/OndrasseExport.h"
#include "table/Properties.h"

class CTable;
class IProperties;

class ONDRASSE_API ReportTemplate {
public:
    ReportTemplate();
    ReportTemplate(const ReportTemplate& other);
    ReportTemplate& operator=(const ReportTemplate& other);
    virtual ~ReportTemplate();

    virtual const char* GetCommonScript() const;
    virtual void SetCommonScript(const char* text);
    // Replaces the contents of the vector with the design-table list.
    virtual void GetTemplates(std::vector<const CTable*>& tables) const;
    virtual void SetTemplates(const std::vector<const CTable*>& tables);
    // "" for a table without a condition, never null.
    virtual const char* GetTemplateCondition(const CTable* table) const;
    virtual void SetTemplateCondition(const CTable* table, const char* text);
    // The embedded bag; callers may read and write it directly.
    virtual IProperties* GetProperties();
    // Empties the bag, then copies every entry of the source into it (a null
    // source leaves it empty). No reference to the source remains.
    virtual void SetProperties(IProperties* source);
    virtual const char* GetCommonCalcScript() const;
    virtual void SetCommonCalcScript(const char* text);
    // "" for a table without a calculation script, never null.
    virtual const char* GetTemplateCalcScript(const CTable* table) const;
    virtual void SetTemplateCalcScript(const CTable* table, const char* text);

private:
    std::vector<const CTable*> m_templates;
    Properties m_properties;
    std::string m_strCommonScript;
    std::map<const CTable*, std::string> m_conditions;
    std::string m_strCommonCalcScript;
    std::map<const CTable*, std::string> m_calcScripts;
};
