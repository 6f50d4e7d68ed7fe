#pragma once

// Dialog 578, the choice of a batch run: which units and which formulas of
// one kind (2 audit, "单位审核"/"审核"; 1 calculation, "单位计算"/"计算"). This
// is the dialog's state and rules; its window belongs to the table views,
// which install the runner at start-up (tests answer through it too). The
// dialog runs nothing: the caller reads GetSelectedScripts and
// GetSelectedUnits after IDOK.
//
// Calling protocol: fill units (all units), SetScriptSet, fill tables,
// SetTaskFolder (where the formula plans live), DoModal.

#include <list>
#include <set>
#include <string>
#include <vector>

class CTable;
class IUnitTreeBuilder;
struct STFORMULA;

class CDlgRunScript {
public:
    void SetScriptSet(std::vector<STFORMULA*> formulas, IUnitTreeBuilder* tree, std::string setName,
                      int scriptKind);
    void SetTaskFolder(std::string folder) { taskFolder = std::move(folder); }
    // Flagged formulas of the dialog's kind with a formula text, in order.
    std::vector<STFORMULA*> GetSelectedScripts() const;
    std::list<std::string> GetSelectedUnits() const { return selectedUnits; }

    // The start of the dialog: every unit chosen, every formula of the kind
    // flagged, the counts filled.
    void InitChoice();
    // "[chosen/all]" of the units and of the kind's formulas with a text.
    void UpdateCounts();
    // The outcome of "选择单位": a non-empty selection replaces the chosen
    // units (in the selection's order); an empty one keeps them.
    void ApplyUnitSelection(const std::set<std::string>& selection);
    const char* GetCaption() const { return kind == 2 ? "单位审核" : "单位计算"; }
    const char* GetActionText() const { return kind == 2 ? "审核" : "计算"; }

    int kind = 2;
    std::vector<STFORMULA*> scripts;  // not owned
    IUnitTreeBuilder* builder = nullptr;
    std::list<std::string> selectedUnits;
    std::vector<int> flags;  // one per formula, 1 chosen
    std::vector<std::string> units;
    std::vector<CTable*> tables;
    std::string unitCount;
    std::string formulaCount;
    std::string formulaSet;
    std::string taskFolder;

    // Shows the window (InitChoice first); IDCANCEL when none is installed.
    static int (*s_pRunner)(CDlgRunScript& dialog);
    // The unit selection dialog of "选择单位" over the builder: IDOK with the
    // selection changed in place. Installed by the unit dialogs.
    static int (*s_pSelectUnits)(IUnitTreeBuilder* builder, std::set<std::string>& selection);
    int DoModal();
};
