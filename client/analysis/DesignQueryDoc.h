#pragma once

// The part of a query design document that a run reads: its tables (the
// base's list and current index), its script suite, its settings and the
// units it queries (empty: all units), and the common condition that the
// result window stores under "commoncondition" before the run. The
// template document builds on it; ReadTemplate reads a ".template" book as
// that document writes it.

#include <string>
#include <vector>

#include "client/analysis/QueryDoc.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

namespace Quarne {

class CDesignQueryDoc : public CQueryDoc {
public:
    CDesignQueryDoc();
    ~CDesignQueryDoc() override;

    // The plain design asks for every record: " true ".
    virtual std::string GetCommonCondition();

    CTaskScript* GetScript() { return &m_script; }
    Properties* GetProperties() { return &m_properties; }
    std::vector<std::string>& GetQueryUnits() { return m_units; }

    // The tables, suite and settings of a template book; false with the
    // reader's text, and the document as it was.
    bool ReadTemplate(const std::string& path, std::string& error);

protected:
    CTaskScript m_script;
    Properties m_properties;
    std::vector<std::string> m_units;
};

}  // namespace Quarne
