/*
 * Edits a cell that holds a comma-separated set of codes by checking items in a pop-up tree.
 * ActiveEditor splits the stored value into codes and checks them in the tree; a change there
 * comes back through OnTreeCommand to OnTreeChanged, which joins the checked codes into m_strValue
 * again. That string is what GetValue returns. CreateEditor has to succeed before a cell is
 * activated.
 */
#include "asset/commonlib/grid/TreeCheckBoxCellEditor.h"

#include <QString>

#include "table/Cell.h"
#include "table/Diction.h"
#include "table/Table.h"

namespace Tessilon {

namespace {

// The pieces of a stored code set: cut at each comma with the blanks
// around it.
std::vector<std::string> CodeSetPieces(const std::string& value)
{
    // "01, 02 ,03" gives 01, 02 and 03, and an empty value gives one empty piece. Blanks are
    // dropped next to commas alone, so those before the first code or after the last one stay.
    std::vector<std::string> pieces;
    std::string piece;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == ',') {
            while (!piece.empty() && blank(piece.back()))
                piece.pop_back();
            pieces.push_back(piece);
            piece.clear();
            while (i + 1 < value.size() && blank(value[i + 1]))
                ++i;
        } else {
            piece += value[i];
        }
    }
    pieces.push_back(piece);
    return pieces;
}

}  // namespace

CTreeCheckBoxCellEditor::CTreeCheckBoxCellEditor() = default;

CTreeCheckBoxCellEditor::~CTreeCheckBoxCellEditor()
{
    // The tree lets go of the window it was given in CreateEditor before DestroyCombo runs.
    m_tree.SetComboboxWnd(nullptr);
    DestroyCombo();
}

QWidget* CTreeCheckBoxCellEditor::TreeWindow() const
{
    return m_tree.GetWindow();
}

bool CTreeCheckBoxCellEditor::CreateEditor(QWidget* grid, unsigned id)
{
    if (!CreateCombo(grid, id))
        return false;
    if (!m_tree.Create(TreeParent(), 0))
        return false;
    m_tree.SetComboboxWnd(TreeParent());
    return true;
}

QWidget* CTreeCheckBoxCellEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    if (!BeginActivation(table, row, col))
        return nullptr;
    const CCell& cell = table->GetCell(row, col);
    // Cleared before the lookup, so that a failed activation does not leave the dictionary of the
    // cell edited before for GetDisplayText.
    m_pDiction = nullptr;
    ZelkorTable::DictionFactory* dictions = table->GetDictionFactory();
    const std::string id = cell.GetDictName();
    if (!dictions || id.empty() || !(m_pDiction = dictions->GetDictionByID(id.c_str())))
        return nullptr;
    m_strValue = table->GetCellValue(row, col);
    m_tree.ClearCheckedCodes();
    m_tree.SetDiction(m_pDiction);
    m_tree.SetItemCheck(CodeSetPieces(m_strValue));
    return ShowCombo(rect);
}

void CTreeCheckBoxCellEditor::StopCellEditing()
{
    m_tree.ClearCheckedCodes();
    CPopupTreeCellEditor::StopCellEditing();
}

void CTreeCheckBoxCellEditor::ShowTreeAt(const CRect& at)
{
    m_tree.ShowDropDown(at.left, at.top, at.right, at.bottom);
}

bool CTreeCheckBoxCellEditor::OnTreeCommand(unsigned id)
{
    switch (id) {
    case CCheckTreeCtrl::CMD_END_EDITING: OnEndEditing(); return true;
    case CCheckTreeCtrl::CMD_CHANGED: OnTreeChanged(); return true;
    case CCheckTreeCtrl::CMD_COLLAPSE: FocusCombo(); return true;
    default: return false;
    }
}

void CTreeCheckBoxCellEditor::OnTypedText(const QString& text)
{
    for (QChar c : text)
        m_tree.OnChar(c.unicode());
}

void CTreeCheckBoxCellEditor::OnTreeChanged()
{
    // Checked codes 01 and 03 give "01,03"; with none checked the value becomes empty.
    std::string value;
    for (const std::string& code : m_tree.GetCheckedCodes()) {
        if (!value.empty())
            value += ',';
        value += code;
    }
    SetValueText(value);
    UpdateCombo();
}

std::string CTreeCheckBoxCellEditor::GetDisplayText() const
{
    if (m_strValue.empty() || !m_pDiction)
        return m_strValue;
    // The whole value is looked up as one code, so the name belongs to a value of a single code:
    // 01 shows as 01, a blank and its name.
    return m_strValue + " " + m_pDiction->GetItemName(m_strValue.c_str());
}

}  // namespace Tessilon
