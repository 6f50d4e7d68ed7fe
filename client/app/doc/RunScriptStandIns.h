#pragma once

// The dialogs of the batch runs until the data-entry package brings them.
// Each has the members its callers use and a runner that answers IDCANCEL
// unless the program or a test installs one.
//
// CDlgRunScript (ticked lists of units and formulas): the units to offer,
// the formulas of one kind, the tables; the choice comes back through
// GetSelectedUnits and GetSelectedScripts (formulas with text only).
// CDlgAuditResult: the per-unit results of a batch audit, shown read-only;
// the list is the caller's.

#include <list>
#include <string>
#include <vector>

class CFhBaseDoc;
class CTable;
class CUnitAuditResult;
class IUnitTreeBuilder;
struct STFORMULA;

struct CDlgRunScript {
    std::vector<std::string> units;
    std::vector<STFORMULA*> scripts;
    IUnitTreeBuilder* builder = nullptr;
    std::string formulaSet;
    int kind = 0;
    std::vector<CTable*> tables;
    // What the user ticked.
    std::list<std::string> selectedUnits;
    std::vector<STFORMULA*> selectedScripts;

    void SetScriptSet(std::vector<STFORMULA*> formulas, IUnitTreeBuilder* tree, std::string setName, int scriptKind)
    {
        scripts = std::move(formulas);
        builder = tree;
        formulaSet = std::move(setName);
        kind = scriptKind;
    }
    std::list<std::string> GetSelectedUnits() const { return selectedUnits; }
    std::vector<STFORMULA*> GetSelectedScripts() const;

    static int (*s_pRunner)(CDlgRunScript& dialog);
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};

struct CDlgAuditResult {
    CFhBaseDoc* document = nullptr;
    std::list<CUnitAuditResult*> results;  // not owned

    static int (*s_pRunner)(CDlgAuditResult& dialog);
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
