/*
 * Lets a cell hold several units, checked in a tree and stored as one comma-joined text.
 * Activation loads the cell's text through the base class, splits it into pieces and checks those
 * in a freshly built tree. After that the tree's list of checked ids leads: a change rebuilds
 * m_strValue from that list.
 */
#include "asset/commonlib/grid/UnitCheckBoxEditor.h"

#include <QWidget>

namespace Tessilon {

namespace {

bool UnitSetBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

CUnitCheckBoxEditor::CUnitCheckBoxEditor() = default;
CUnitCheckBoxEditor::~CUnitCheckBoxEditor() = default;

bool CUnitCheckBoxEditor::CreateEditor(QWidget* grid, unsigned id)
{
    return CreateFrame(grid, id, true);
}

std::vector<std::string> CUnitCheckBoxEditor::SplitUnitSet(const std::string& value)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        // For "12 , 15" the first pass cuts "12 " and trims it to "12"; the second cuts " 15" and
        // trims it to "15". Blanks at the two outer ends stay, and an empty value gives one empty
        // piece.
        const std::size_t comma = value.find(',', start);
        std::string piece = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The blanks next to a comma belong to the separator.
        if (comma != std::string::npos)
            while (!piece.empty() && UnitSetBlank(piece.back()))
                piece.pop_back();
        if (start > 0) {
            std::size_t lead = 0;
            while (lead < piece.size() && UnitSetBlank(piece[lead]))
                ++lead;
            piece.erase(0, lead);
        }
        pieces.push_back(piece);
        if (comma == std::string::npos)
            return pieces;
        start = comma + 1;
    }
}

QWidget* CUnitCheckBoxEditor::ActiveEditor(CTable* table, int row, int col, CRect rect)
{
    if (!BeginActivation(table, row, col))
        return nullptr;
    m_tree.BuildTree(m_pUnits, false);
    // OnTreeSelectItemChanged writes out whatever this list holds, so it is emptied before the new
    // cell's ids are checked.
    m_tree.m_vecCheckedIds.clear();
    m_tree.SetItemCheck(SplitUnitSet(m_strValue));
    return ShowCombo(rect);
}

void CUnitCheckBoxEditor::OnTreeSelectItemChanged()
{
    std::string value;
    for (int id : m_tree.m_vecCheckedIds)
        value += (value.empty() ? "" : ",") + std::to_string(id);
    m_strValue = value;
    if (QWidget* combo = GetWindow())
        combo->update();
}

}  // namespace Tessilon
