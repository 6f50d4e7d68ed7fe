#pragma once

// The script set of an asset input form: the common script, calculation
// scripts per table, and audit, default-value and edit-value scripts per
// field (keys "table.field"). It is written in the "Scripts" form and read
// from that form or from a task script suite ("scriptSuit").

#include <map>
#include <string>

#include "asset/common/CorvasseExport.h"
#include "table/IScript.h"

class CORVASSE_API CInputScript : public IScript {
public:
    using ScriptMap = std::map<std::string, std::string>;
    // Kinds of begin and end.
    enum { KIND_CALC = 0, KIND_AUDIT = 1, KIND_DEFAULTVALUE = 5, KIND_EDITVALUE = 6 };

    CInputScript() = default;
    CInputScript(const CInputScript&) = default;
    CInputScript& operator=(const CInputScript&) = default;
    ~CInputScript() override;

    // Either form; 0 (the set unchanged) on an unreadable file, a parse
    // error or any other root.
    bool loadXml(const char* path) override;
    // The "Scripts" form; 0 when the writer fails.
    bool saveXml(std::ostream& out) override;
    // Fills this set from the source: its common script, and from a task
    // script suite its calculation entries split into calculation,
    // default-value and edit-value scripts, and its audit entries.
    void copyTo(IScript* source) override;

    std::string getName() override { return m_strName; }
    CTime getTimeModified() override;
    // The getters add a missing key with an empty text.
    std::string getAuditScript(const char* key) override;
    std::string getCalcScript(const char* table) override;
    std::vector<std::string> getCalcSequence() override { return {}; }
    std::string getCommonScript() override { return m_strCommon; }
    std::string getDefaultValueScript(const char* key);
    std::string getEditValueScript(const char* key);

    void setName(const char* name) override { m_strName = name ? name : ""; }
    void setTimeModified(CTime) override {}
    void setAuditScript(const char* key, const char* text) override;
    void setCalcScript(const char* table, const char* text) override;
    void setCalcSequence(const std::vector<std::string>&) override {}
    void setCommonScript(const char* text) override { m_strCommon = text ? text : ""; }
    void setDefaultValueScript(const char* key, const char* text);
    void setEditValueScript(const char* key, const char* text);

    // Kind "calc", "audit", "common" (key ignored), "defaultvalue" or
    // "editvalue", in any letter case; any other kind is ignored.
    void setScript(const char* kind, const char* key, const char* text);

    // Null iterators (begin == end) for another kind.
    ScriptMap::const_iterator begin(int kind) const;
    ScriptMap::const_iterator end(int kind) const;

private:
    const ScriptMap* Map(int kind) const;

    ScriptMap m_auditScripts;
    ScriptMap m_calcScripts;
    ScriptMap m_defaultValueScripts;
    ScriptMap m_editValueScripts;
    std::string m_strCommon;
    std::string m_strName;
};
