#pragma once

// The texts of one record's cells while a float region adds the record to
// its groups: the groups of nested regions cover parts of the outer band, so
// each cell is read once (CTable::GetCellValue), and read as a number (C
// atof) at most once, and shared, rather than read again by every group and
// for every key. Cells outside the cached area (a
// damaged design's nested band may reach past the outer one) are read each
// time they are asked for.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/Geometry.h"
#include "reportengine/OndrasseExport.h"

class CCell;
class CTable;

class ONDRASSE_API RecordCells {
public:
    // Forgets what was read and caches the record's cells of the area.
    void Reset(const CTable* record, CRect area);
    // The raw text of the record's cell; valid until the next Get or Reset,
    // while the record is not changed, and for a noted text while what it
    // views stays.
    std::string_view Get(int row, int col)
    {
        const std::size_t index = IndexOf(row, col);
        if (index == kOutside)
            return ReadOutside(row, col);
        return m_textRead[index] == m_nStamp ? m_text[index] : ReadInside(row, col, index);
    }
    // The text read as a C atof number.
    double GetNumber(int row, int col)
    {
        const std::size_t index = IndexOf(row, col);
        if (index == kOutside || m_numberRead[index] != m_nStamp)
            return ReadNumber(row, col, index);
        return m_numbers[index];
    }
    const CTable* GetRecord() const { return m_pRecord; }

    // The place of the cell among those of the area, or kOutside: a writer
    // of many records finds it once (the area stays as Reset set it).
    static constexpr std::size_t kOutside = static_cast<std::size_t>(-1);
    std::size_t SlotOf(int row, int col) const { return IndexOf(row, col); }
    // Takes `text` as the text of the record's cell at `slot`, which its
    // writer has just given it (the cell's own text, or the same text where
    // the writer read it, which must stay until the next Reset), and
    // `number` (when given) as the number atof reads in it: the groups then
    // neither look the cell up nor read the text as a number again. Until
    // the next Reset; a record that does not show its cells' own texts takes
    // nothing, nor does a place outside the area (false: the cell is read
    // from the record).
    bool NoteText(std::size_t slot, std::string_view text, const double* number)
    {
        if (slot >= m_text.size() || !m_bOwnTexts)
            return false;
        m_text[slot] = text;
        m_textRead[slot] = m_nStamp;
        if (number) {
            m_numbers[slot] = *number;
            m_numberRead[slot] = m_nStamp;
        }
        return true;
    }

private:
    // The cell's place in the area, row by row, or kOutside. Every group
    // of every record asks: the reads already made stay in line.
    std::size_t IndexOf(int row, int col) const
    {
        const long long r = static_cast<long long>(row) - m_area.top;
        const long long c = static_cast<long long>(col) - m_area.left;
        if (r < 0 || r >= m_nHeight || c < 0 || c >= m_nWidth)
            return kOutside;
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(m_nWidth) + static_cast<std::size_t>(c);
    }
    // The record's cell, found in its run of cells where it has one.
    const CCell* CellOf(int row, int col) const;
    // The first read of a cell in the area (kept at `index`), of a number
    // (at `index`, or kOutside), of a cell outside the area.
    std::string_view ReadInside(int row, int col, std::size_t index);
    double ReadNumber(int row, int col, std::size_t index);
    // GetCellValue of a cell outside the area, or of one in it (kept at
    // `index`): out of line, the reads in place stay short.
    [[gnu::noinline]] std::string_view ReadOutside(int row, int col);
    [[gnu::noinline]] const std::string& ReadCopy(int row, int col, std::size_t index);

    const CTable* m_pRecord = nullptr;
    // The record's values are its cells' own texts; its cells in one run,
    // of that many rows and columns (null when it keeps them otherwise).
    bool m_bOwnTexts = false;
    const CCell* m_pCellRun = nullptr;
    int m_nRunRows = 0;
    int m_nRunCols = 0;
    CRect m_area;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Per cell of the area, once read: the text, either the record cell's
    // own (an unmerged cell of a plain table shows its text), a copy kept
    // in m_texts, or the one its writer noted.
    std::vector<std::string_view> m_text;
    std::vector<std::string> m_texts;
    std::vector<double> m_numbers;
    // Per cell: the record's stamp once its text, its number is read.
    // Each Reset takes a new stamp, so that what the last record read reads
    // as unread without clearing anything (a fill resets for every record).
    std::vector<std::uint32_t> m_textRead;
    std::vector<std::uint32_t> m_numberRead;
    std::uint32_t m_nStamp = 0;
    std::string m_outside;
};
