#pragma once

// The formula-set manager of the formula-list format: it shares the list
// file with the local manager and keeps each set as a CNewTaskScript file.
// The first-format load and save are not its business: they show
// "公式方案非法调用" and do nothing.

#include <memory>
#include <string>

#include "report/formulaset/FormulaSetManagerLocal.h"

class CNewTaskScript;

class REPORT_API CFormulaSetManagerNew : public CFormulaSetManagerLocal {
public:
    ~CFormulaSetManagerNew() override;

    std::unique_ptr<CTaskScript> loadFormulaSet(std::string name) override;
    bool saveFormulaSet(std::string name, CTaskScript* suite) override;

    // A missing file gives an empty suite with the name; null for a refused
    // name or a file that does not read (GetLastError tells why).
    std::unique_ptr<CNewTaskScript> loadFormulaSet_new(std::string name);
    bool saveFormulaSet(std::string name, CNewTaskScript* suite);

protected:
    friend class CFormulaSetManagerFactory;
    CFormulaSetManagerNew();

    bool WriteEmptySet(const std::string& name) override;
};
