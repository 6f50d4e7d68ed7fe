#pragma once

// A report list whose cells are edited in place: a click on a cell of the
// focused row opens a drop-down list of choices for a combo column (the
// choices asked of the owner with notice 33788), or a text edit for any
// other column that is not read-only, optionally limited to a set of
// characters. When the in-place control loses the focus the text (the old
// one after Esc) goes into the cell and the owner hears notice 33789. One
// in-place combo and one in-place edit serve the whole process.

#include <string>
#include <vector>

#include <QTreeWidget>

#include "asset/commonlib/TessilonExport.h"
#include "platform/ui/qt/CommandHook.h"

namespace Tessilon {

// Notice 33788: the owner adds the choices of the column.
constexpr int WM_COMBOLIST_GETCHOICES = 0x8000 + 1020;
// Notice 33789: a cell was edited.
constexpr int WM_COMBOLIST_ENDEDIT = 0x8000 + 1021;

struct ComboListChoices {
    NotifyHeader hdr;
    int column = 0;
    std::vector<std::string>* choices = nullptr;
};

struct ComboListEndEdit {
    NotifyHeader hdr;
    int row = 0;
    int column = 0;
    std::string text;
};

class TESSILON_API CComboListCtrl : public QTreeWidget {
public:
    explicit CComboListCtrl(QWidget* parent = nullptr);
    ~CComboListCtrl() override;

    void SetComboColumns(int column, bool enable = true);
    void SetReadOnlyColumns(int column, bool enable = true);
    void SetValidEditCtrlCharacters(const std::string& characters) { m_strValidChars = characters; }
    // Editing needs the edit-labels style, as the list control's did.
    void SetEditLabels(bool on) { m_bEditLabels = on; }
    void EnableHScroll(bool on);
    void EnableVScroll(bool on);

    // The cell under a point of the viewport; false off the rows.
    bool HitTestEx(const QPoint& point, int* row, int* col) const;
    // What the in-place controls report when they lose the focus.
    void OnEndLabelEdit(int row, int col, const std::string& text);
    // The list's own label editing of a column: refused for read-only ones.
    bool OnBeginLabelEdit(int col) const { return !IsReadOnly(col); }

    // The in-place controls while one is open; null otherwise.
    static QWidget* GetInPlaceWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool IsCombo(int col) const;
    bool IsReadOnly(int col) const;
    QRect CalculateCellRect(int col, int row);
    void ScrollToView(int col, QRect& rect);
    QWidget* ShowInPlaceList(int row, int col, const std::vector<std::string>& choices, const std::string& text,
                             int index);
    QWidget* ShowInPlaceEdit(int row, int col, const std::string& text);

    std::vector<int> m_comboColumns;
    std::vector<int> m_readOnlyColumns;
    std::string m_strValidChars;
    bool m_bEditLabels = true;
};

}  // namespace Tessilon
