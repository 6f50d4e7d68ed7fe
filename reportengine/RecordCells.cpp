#include "reportengine/RecordCells.h"

#include <algorithm>
#include <cstdlib>

#include "table/Table.h"

namespace {

constexpr unsigned char kTextRead = 1;
constexpr unsigned char kNumberRead = 2;

}  // namespace

void RecordCells::Reset(const CTable* record, CRect area)
{
    m_pRecord = record;
    m_area = area;
    m_nWidth = std::max(0, area.right - area.left + 1);
    const int height = std::max(0, area.bottom - area.top + 1);
    const std::size_t count = static_cast<std::size_t>(m_nWidth) * static_cast<std::size_t>(height);
    if (m_texts.size() < count) {
        m_texts.resize(count);
        m_numbers.resize(count);
    }
    m_read.assign(count, 0);
}

const std::string& RecordCells::Get(int row, int col)
{
    if (row < m_area.top || row > m_area.bottom || col < m_area.left || col > m_area.right) {
        m_outside = m_pRecord ? m_pRecord->GetCellValue(row, col) : std::string();
        return m_outside;
    }
    const std::size_t index = static_cast<std::size_t>(row - m_area.top) * m_nWidth + (col - m_area.left);
    if (!(m_read[index] & kTextRead)) {
        m_texts[index] = m_pRecord ? m_pRecord->GetCellValue(row, col) : std::string();
        m_read[index] |= kTextRead;
    }
    return m_texts[index];
}

double RecordCells::GetNumber(int row, int col)
{
    if (row < m_area.top || row > m_area.bottom || col < m_area.left || col > m_area.right)
        return std::atof(Get(row, col).c_str());
    const std::size_t index = static_cast<std::size_t>(row - m_area.top) * m_nWidth + (col - m_area.left);
    if (!(m_read[index] & kNumberRead)) {
        m_numbers[index] = std::atof(Get(row, col).c_str());
        m_read[index] |= kNumberRead;
    }
    return m_numbers[index];
}
