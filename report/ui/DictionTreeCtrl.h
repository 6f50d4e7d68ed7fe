#pragma once

// The code dictionary tree of the task library: one dictionary shown as a
// tree whose items read "code name". Only the first level is inserted when
// the tree is built; an item's children are inserted the first time it is
// expanded, so dictionaries of many thousands of codes open at once. The
// control reads the dictionary and never changes it.
//
// The keyboard is swallowed: the tree is driven by the mouse only (the
// formula generator reacts to double clicks on it and must not have the
// selection wander under typed characters).
//
// Not the table library's tree of the same name: that one has a design of its
// own, and the two never call each other.

#include <memory>
#include <string>

#include "report/ReportExport.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ZelkorTable {
class Diction;
}

namespace Report {

class REPORT_API CDictionTreeCtrl {
public:
    explicit CDictionTreeCtrl(QWidget* parent = nullptr);
    virtual ~CDictionTreeCtrl();
    CDictionTreeCtrl(const CDictionTreeCtrl&) = delete;
    CDictionTreeCtrl& operator=(const CDictionTreeCtrl&) = delete;

    // The tree window; its owner places it and may reparent it.
    QTreeWidget* GetSafeHwnd() const;

    // Replaces the tree by the first level of the dictionary (not owned). A
    // null dictionary empties the tree and keeps the one remembered.
    void BuildTree(ZelkorTable::Diction* diction);

    ZelkorTable::Diction* GetDiction() const { return m_pDiction; }

protected:
    // Inserts the children of one item unless that was done already.
    void EnsureChildItenInserted(QTreeWidgetItem* item);
    // Selects the item of a code, expanding the path to it. With flag 0 on a
    // dictionary where only leaves may be chosen, goes on down to the first
    // leaf below the code.
    void SelectItemByCode(const std::string& code, int flag);

private:
    class Tree;
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const std::string& code);

    ZelkorTable::Diction* m_pDiction = nullptr;
    std::unique_ptr<Tree> m_pTree;
};

}  // namespace Report
