#pragma once

// "单位选择...": the units of an IUnit as a tree with check boxes, the
// inventory first, to tick into a set of decimal unit ids that belongs to
// the caller ("0" the inventory). The set changes while the dialog is
// open; Cancel does not restore it. Every unit starts ticked.
//
// Controls by object name: "1039" the tree's place, "2009" the tree,
// "1027" 全选, "1028" 全不选, "1029" 选中直接下级, "1030" 选中所有下级,
// "1" OK, "2" Cancel.

#include <memory>
#include <set>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class IUnit;
class QDialog;
class QTreeWidgetItem;
class QWidget;

namespace Tessilon {

class CUnitSelTree;
class UnitTreeBuilder;

class TESSILON_API CDlgSelectUnit {
public:
    explicit CDlgSelectUnit(QWidget* parent = nullptr);
    ~CDlgSelectUnit();
    CDlgSelectUnit(const CDlgSelectUnit&) = delete;
    CDlgSelectUnit& operator=(const CDlgSelectUnit&) = delete;

    void Init(IUnit* units);
    void SetSelUnitSet(std::set<std::string>* units) { m_pSelUnits = units; }

    // OnInitDialog, then the dialog; IDOK or IDCANCEL (IDCANCEL at once
    // when it cannot be built).
    int DoModal();

    // False, with nothing built, before Init.
    bool OnInitDialog();
    void OnBnClickedSelAll();
    void OnBnClickedSelNone();
    void OnBnClickedSelDirectSubNode();
    void OnBnClickedSelAllSubNode();

    QDialog* GetSafeHwnd() const;
    CUnitSelTree* GetTree() const { return m_pTree.get(); }

protected:
    void SetItemStateImage(QTreeWidgetItem* item, unsigned state, bool recursive);
    void GetChildUnits(int id, std::set<std::string>* units, bool recursive);

private:
    void SelectSubNodes(bool recursive);

    struct Window;
    std::unique_ptr<Window> m_pWindow;
    std::unique_ptr<CUnitSelTree> m_pTree;
    std::unique_ptr<UnitTreeBuilder> m_pBuilder;
    std::set<std::string>* m_pSelUnits = nullptr;  // the caller's
    IUnit* m_pUnits = nullptr;
    bool m_bInit = false;
};

}  // namespace Tessilon
