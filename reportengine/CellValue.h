#pragma once

// The value that a fill gathers for one cell over many records, combined by
// the cell's aggregate (ReportEngine.h): 0 sum (and any value outside 1-5),
// 1 average, 2 count, 3 maximum, 4 minimum, 5 last value. A numeric cell
// reads its texts as C atof numbers and gives its result as "%f" text (six
// decimals: the result table's format decides what is shown); a text cell
// keeps the last text appended, and a number appended to it becomes its
// "%f" text.
//
// A list of many units makes a value for every cell of every unit, so a
// value is kept small: a numeric one holds no text until its text is asked
// for, and a text cell's first text may lie in a CellTexts store of the
// caller's, shared by many values (a later text is the value's own).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reportengine/OndrasseExport.h"

// Texts kept side by side in blocks, each with a NUL after it, until the
// store goes: the first texts of many cell values made at once.
class ONDRASSE_API CellTexts {
public:
    CellTexts() = default;
    CellTexts(const CellTexts&) = delete;
    CellTexts& operator=(const CellTexts&) = delete;

    // A copy of the text, NUL-terminated, that stays in place.
    const char* Keep(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_pFree = nullptr;
    std::size_t m_nFree = 0;
};

class ONDRASSE_API CellValue {
public:
    CellValue(int numeric, int aggregate)
        : m_nAggregate(static_cast<std::uint8_t>(aggregate >= 1 && aggregate <= 5 ? aggregate : 0)),
          m_bNumeric(numeric != 0)
    {
    }
    // The value made and given its first value at once, as AppendValue
    // would (a new group takes its first record's values this way).
    CellValue(int numeric, int aggregate, double first) : CellValue(numeric, aggregate) { AppendValue(first); }
    CellValue(int numeric, int aggregate, std::string_view first);
    // The same, a text cell's text kept in `texts`, which must outlive the
    // value. When the text is that of `same`, which must outlive the value
    // too and stay in place, the value refers to that instead (a group's key
    // cell to the group's key).
    CellValue(int numeric, int aggregate, std::string_view first, CellTexts& texts,
              const std::string* same = nullptr);
    CellValue(CellValue&& other) noexcept;
    CellValue(const CellValue&) = delete;
    CellValue& operator=(const CellValue&) = delete;
    // Inline: a list of many units frees a value per stored cell of every unit.
    ~CellValue()
    {
        if (m_bOwnsText)
            delete m_pOwned;
    }

    // Inline: a list of many units appends a number to a value for every
    // numeric cell of every record.
    void AppendValue(double value)
    {
        if (!m_bNumeric) {
            AppendNumberText(value);
            return;
        }
        switch (m_nAggregate) {
        case kAverage:
            ++m_nSizeOrCount;
            m_dValue += value;
            break;
        case kCount:
            ++m_nSizeOrCount;
            break;
        case kMaximum:
            if (m_nSizeOrCount == 0 || value > m_dValue)
                m_dValue = value;
            ++m_nSizeOrCount;
            break;
        case kMinimum:
            if (m_nSizeOrCount == 0 || value < m_dValue)
                m_dValue = value;
            ++m_nSizeOrCount;
            break;
        case kLastValue:
            m_dValue = value;
            break;
        default:
            m_dValue += value;
            break;
        }
    }
    // A null text reads as the empty text.
    void AppendValue(const char* text);
    // The same for the text up to its first NUL (what its c_str() reads).
    void AppendValue(std::string_view text);
    // The combined value as text; valid until the next call on the object.
    const char* GetValue();
    // The same text, as a string of the caller's.
    std::string GetText() const;
    // The same text without a string: a numeric value's written into
    // `buffer` (kFixedTextRoom bytes of FixedText.h), a text value's where
    // it lies. Valid while both stay unchanged.
    std::string_view GetText(char* buffer) const;

    int IsNumeric() const { return m_bNumeric; }
    // 0 for any aggregate outside 1-5, which sums as 0 does.
    int GetAggregate() const { return m_nAggregate; }
    // The running sum (sum, average), the extreme (maximum, minimum) or the
    // last value; 0.0 for a count, which only counts.
    double GetAccumulator() const { return m_dValue; }
    // The values counted (average, count, maximum, minimum); 0 for a text.
    int GetCount() const { return m_bNumeric ? static_cast<int>(m_nSizeOrCount) : 0; }
    // The text of a text cell, up to its first NUL, without measuring it.
    std::string_view GetTextView() const { return Text(); }

private:
    enum Aggregate : std::uint8_t { kSum = 0, kAverage = 1, kCount = 2, kMaximum = 3, kMinimum = 4, kLastValue = 5 };

    // A text cell's value becomes the number's "%f" text.
    void AppendNumberText(double value);
    // The number a numeric cell shows.
    double GetCombined() const;
    // The text held: a text cell's, or a numeric cell's last written.
    std::string_view Text() const
    {
        if (m_bOwnsText)
            return *m_pOwned;
        return m_pKept ? std::string_view(m_pKept, m_nSizeOrCount) : std::string_view();
    }
    // The value's own text, made empty when it had none.
    std::string& OwnText();

    // 24 bytes: a list of many units keeps one value per stored cell of
    // every unit.
    double m_dValue = 0.0;
    // The text: one of a CellTexts store (NUL-terminated, m_nSizeOrCount
    // bytes), or the value's own; none (empty) until one is set. A numeric
    // value keeps none in a store.
    union {
        const char* m_pKept = nullptr;
        std::string* m_pOwned;
    };
    // A text value's kept size, a numeric value's count of values.
    std::uint32_t m_nSizeOrCount = 0;
    std::uint8_t m_nAggregate;
    bool m_bNumeric;
    bool m_bOwnsText = false;
};
