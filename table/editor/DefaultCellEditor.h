#pragma once

// The text editor of a cell: a single-line edit laid over the cell. Numeric
// cells show their value with the cell's decimals and refuse a typed
// character that would not leave a number (or the start of one); a checked
// width limits the text in GBK bytes. Enter, Tab, Up and Down, and Left or
// Right past the ends of the text, stop the edit and go on to the parent
// window, which moves its focus cell; Escape cancels.

#include <memory>
#include <string>

#include "table/editor/CellEditor.h"

namespace ZelkorTable {

class TextCellEditorWidget;

class GRIVANE_UI_API DefaultCellEditor : public CellEditor {
public:
    DefaultCellEditor();
    ~DefaultCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* parent, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    // The edit window (null before CreateEditor, or once its parent is gone).
    QWidget* GetWindow() const;

protected:
    // The design editor shows the raw value, limits nothing and checks nothing.
    virtual bool IsDesignEditor() const { return false; }

private:
    friend class TextCellEditorWidget;
    // True when the text typed into the cell is acceptable.
    bool CheckText(const std::string& text) const;
    // The cell's text width in GBK bytes; 0 when the width is not checked.
    std::size_t GetTextLimit() const;
    void PassKeyToParent(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    std::string m_strValue;
};

} // namespace ZelkorTable
