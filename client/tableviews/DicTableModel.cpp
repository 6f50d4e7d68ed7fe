/*
 * Presents a code dictionary as table rows and carries edits of those rows back into it. Attach
 * copies the codes into m_codes, while meanings are looked up in the dictionary on each read.
 * Table row r is m_codes[r - 1], so the methods that change rows must keep the list and the
 * dictionary in step.
 */
#include "client/tableviews/DicTableModel.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Diction.h"
#include "table/Properties.h"

namespace ZelkorTable {

void CDicTableModel::Attach(Diction* diction)
{
    m_pDiction = diction;
    // Cleared before the null test, so that detaching leaves just the heading row.
    m_codes.clear();
    if (!diction)
        return;
    Properties items;
    diction->GetAllItems(&items);
    m_codes.reserve(static_cast<std::size_t>(diction->GetSize()));
    for (const auto& item : items)
        m_codes.push_back(item.first);
}

std::string CDicTableModel::GetCellValue(int row, int col) const
{
    if (row == 0)
        return col == 0 ? "代码" : "代码含义";
    // Rows count from 1 here, so a row equal to the size is the last code and still valid.
    if (row < 0 || row > static_cast<int>(m_codes.size()))
        return {};
    const std::string& code = m_codes[static_cast<std::size_t>(row - 1)];
    if (col == 0)
        return code;
    return m_pDiction ? m_pDiction->GetItemName(code.c_str()) : std::string();
}

void CDicTableModel::FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const
{
    // Every code is a float row under the heading row 0.
    phyRow = 0;
    // Row 3 gives physical row 0 and float index 3; the heading gives 0 for both.
    floatIndex = row > 0 ? row : 0;
}

int CDicTableModel::SetCellValue(int row, int col, const char* rawValue)
{
    if (row <= 0 || m_nReadOnly || !m_pDiction || row > static_cast<int>(m_codes.size()))
        return row;
    const std::string text = rawValue ? rawValue : "";
    std::string& code = m_codes[static_cast<std::size_t>(row - 1)];
    const std::string oldCode = code;
    const std::string oldName = m_pDiction->GetItemName(oldCode.c_str());
    const int width = m_pDiction->GetLength();
    if (col == 0) {
        if ((oldCode.empty() && text.empty()) || text == oldCode)
            return row;
        // Shorter codes are refused: with a dictionary length of 4, "01" brings up the message and
        // "0101" goes on.
        if (static_cast<int>(Text::GbkLength(text)) < width) {
            (void)MessageBox("代码字典宽度不够,请重新填写!", {}, MB_OK | MB_ICONERROR);
            return row;
        }
        // The new code is added before the old one is deleted, so a refused code leaves the old
        // entry in place. The row keeps its position until the next Attach reads the codes again.
        if (m_pDiction->AddDictItem(text.c_str(), oldName.c_str())) {
            m_pDiction->DeleteItem(oldCode.c_str());
            code = text;
        } else if (!text.empty()) {
            (void)MessageBox("有重复代码，请重新填写！", {}, MB_OK | MB_ICONERROR);
        }
        return row;
    }
    // A meaning is replaced by deleting the entry and adding it again under the same code, which
    // needs a code of full length.
    if (!oldCode.empty() && text != oldName && static_cast<int>(Text::GbkLength(oldCode)) >= width) {
        m_pDiction->DeleteItem(oldCode.c_str());
        (void)m_pDiction->AddDictItem(oldCode.c_str(), text.c_str());
    }
    return row;
}

int CDicTableModel::InsertFloatRow(int row, int count, int after)
{
    if (count <= 0)
        return -1;
    // The blank row exists in m_codes alone; the dictionary gets an entry once SetCellValue stores
    // a code for it.
    m_codes.emplace_back();
    return row == 0 || after ? row + 1 : row;
}

// Works from the deepest level up and takes rows out of m_codes only. It asks the dictionary for
// the children, so it has to run before the code itself is deleted there.
void CDicTableModel::RemoveDescendants(const std::string& code)
{
    if (!m_pDiction)
        return;
    std::vector<std::string> children;
    m_pDiction->GetChildren(code.c_str(), children);
    for (const std::string& child : children) {
        RemoveDescendants(child);
        auto it = std::find(m_codes.begin(), m_codes.end(), child);
        if (it != m_codes.end())
            m_codes.erase(it);
    }
}

int CDicTableModel::DeleteFloatRow(int row, int count)
{
    if (count < 1)
        return -1;
    if (row <= 0 || row > static_cast<int>(m_codes.size()) || !m_pDiction)
        return row;
    const std::string code = m_codes[static_cast<std::size_t>(row - 1)];
    RemoveDescendants(code);
    m_pDiction->DeleteItem(code.c_str());
    // The code is searched for again because removing descendants may have shifted it: in "0101",
    // "01", dropping a child "0101" moves "01" from index 1 to 0.
    auto it = std::find(m_codes.begin(), m_codes.end(), code);
    if (it != m_codes.end())
        m_codes.erase(it);
    return row;
}

}  // namespace ZelkorTable
