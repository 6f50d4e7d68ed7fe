#pragma once

// What the asset line's tree editors share: a closed field over the cell
// that paints the value, and a tree that pops up below it (above it near
// the screen's bottom) on a press or Down. Enter, Tab, Left, Up and Right
// stop the edit and go on to the grid; Esc cancels; losing the focus to
// another window than the tree stops the edit. The subclass owns the tree,
// fills it on activation and turns its commands into the value.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"
#include "platform/types/Geometry.h"
#include "table/editor/CellEditor.h"

class QPainter;
class QRect;
class QString;

namespace Tessilon {

class PopupTreeCombo;

class TESSILON_API CPopupTreeCellEditor : public ZelkorTable::CellEditor {
public:
    static constexpr int DROP_HEIGHT = 260;
    static constexpr int DROP_WIDTH = 340;

    CPopupTreeCellEditor();
    ~CPopupTreeCellEditor() override;

    void StopCellEditing() override;
    void CancelCellEditing() override;

    // The closed field; null before the editor is made.
    QWidget* GetWindow() const;
    bool GetDroppedState() const;
    void DisplayTree();
    void SetDroppedHeight(int height) { m_nDropHeight = height; }
    void SetDroppedWidth(int width) { m_nDropWidth = width; }
    int GetDroppedHeight() const { return m_nDropHeight; }
    // The width the tree opens with over the field as it is now.
    int GetDroppedWidth() const;
    // The screen the tree must stay on; an empty size takes the field's
    // screen.
    void SetScreenSize(CSize size) { m_screen = size; }
    // What the closed field shows.
    virtual std::string GetDisplayText() const = 0;

    // Where the tree opens, in screen pixels, for the field's screen
    // rectangle: (left, top) and the size in (right, bottom).
    static CRect CalcTreeRect(CRect box, CSize screen, int height, int minWidth);

protected:
    // Makes the closed field on the grid; the subclass then makes its tree
    // inside it (TreeParent). False when made already.
    bool CreateCombo(QWidget* grid, unsigned id);
    // Deletes the field and the tree window inside it, the tree's signals
    // and commands cut first. Each subclass calls it in its destructor,
    // while its tree still lives.
    void DestroyCombo();
    QWidget* TreeParent() const { return GetWindow(); }
    // The first steps of an activation: the cell and the cell's font on the
    // field and the tree; null when there is nothing to edit.
    QWidget* BeginActivation(CTable* table, int row, int col);
    // Puts the field over the cell's rectangle and gives it the focus.
    QWidget* ShowCombo(CRect rect);
    // The focus back on the field (the tree closed).
    void FocusCombo();

    // The pop-up tree's window; null before it is made.
    virtual QWidget* TreeWindow() const = 0;
    // Opens the tree at (left, top) with the size in (right, bottom).
    virtual void ShowTreeAt(const CRect& at) = 0;
    // A command of the tree; false for one that is not the tree's.
    virtual bool OnTreeCommand(unsigned id) = 0;
    // Whether typed characters go to the tree (its search) rather than
    // being refused by the field.
    virtual bool TakesTypedText() const { return false; }
    virtual void OnTypedText(const QString&) {}

    virtual void OnLButtonDown();
    virtual void OnEndEditing();
    virtual void DrawItem(QPainter* painter, const QRect& rect, bool selected);
    // Repaints the closed field.
    void UpdateCombo();

private:
    friend class PopupTreeCombo;
    // The field and the pop-up tree go out of sight.
    void HideEditor();
    void PassKeyToGrid(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    int m_nDropHeight = DROP_HEIGHT;
    int m_nDropWidth = DROP_WIDTH;
    CSize m_screen{0, 0};
};

}  // namespace Tessilon
