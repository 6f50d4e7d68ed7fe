#pragma once

// A tree of the units of an IUnit, one item per unit labelled with its
// code, a blank and its name, the children of a unit inserted when it is
// first opened; optionally the inventory "0000000000 库存" first. Items
// carry the unit id (0 for the inventory). A unit is found and selected
// by its code, opening the levels above it.
//
// The control is a QTreeWidget that this class creates and owns; its
// styles (check boxes, pop-up) are the creating window's choice. Hooks for
// the drop-down subclass receive its keys, presses, focus and changes.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class IUnit;
class QIcon;
class QPoint;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace Tessilon {

class CUnitImageList;
class UnitTreeWidget;

class TESSILON_API CUnitTreeCtrl {
public:
    CUnitTreeCtrl();
    virtual ~CUnitTreeCtrl();
    CUnitTreeCtrl(const CUnitTreeCtrl&) = delete;
    CUnitTreeCtrl& operator=(const CUnitTreeCtrl&) = delete;

    // Creates the tree (objectName = id) as a child of the parent, or as a
    // frameless pop-up owned by it; with check boxes when asked. False when
    // it exists already.
    [[nodiscard]] bool Create(QWidget* parent, unsigned id, bool checkBoxes, bool popup = false);
    QTreeWidget* GetWindow() const;

    // Keeps the unit interface and shows its top level.
    void BuildTree(IUnit* units, bool withInventory);
    // Selects the unit of the code (the first top-level item's for an
    // empty code); 1 when an item ends up selected, 0 when the code is not
    // in the tree. A code of '0' characters only is never found.
    int SelectOneItem(const char* code);
    // The selected item's code, kept until the next call; null when no
    // item is selected.
    const char* GetSelCode();
    // 6 with children, else the nature when below 6, else 0.
    static int GetImageIndex(int hasChildren, const char* nature);

    static int ItemUnit(const QTreeWidgetItem* item);
    IUnit* GetUnits() const { return m_pUnits; }

protected:
    virtual void EnsureChildItenInserted(QTreeWidgetItem* item);
    // Insert and show the children.
    void ExpandItem(QTreeWidgetItem* item);
    // The inventory item, when it is shown.
    QTreeWidgetItem* InventoryItem() const;
    bool HasCheckBoxes() const { return m_bCheckBoxes; }

    // Hooks of the window; true when the event was taken.
    virtual bool OnKeyDown(int key, bool printable);
    // After the default handling of a left press; onLabel tells a press on
    // the item's text.
    virtual void OnLButtonDown(QTreeWidgetItem* item, bool onLabel);
    virtual void OnKillFocus();
    virtual void OnSelchanged();
    // A check box the user flipped (click or space bar).
    virtual void OnCheckFlipped(QTreeWidgetItem* item);

    // Changes made by the program report nothing while this is above 0.
    int m_nUpdating = 0;

private:
    friend class UnitTreeWidget;
    QTreeWidgetItem* MakeUnitItem(int id);
    std::string ItemCode(const QTreeWidgetItem* item) const;

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::unique_ptr<CUnitImageList> m_pImages;
    IUnit* m_pUnits = nullptr;  // not owned
    bool m_bCheckBoxes = false;
    std::string m_strSelCode;
};

}  // namespace Tessilon
