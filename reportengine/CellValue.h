#pragma once

// The value that a fill gathers for one cell over many records, combined by
// the cell's aggregate (ReportEngine.h): 0 sum (and any value outside 1-5),
// 1 average, 2 count, 3 maximum, 4 minimum, 5 last value. A numeric cell
// reads its texts as C atof numbers and gives its result as "%f" text (six
// decimals: the result table's format decides what is shown); a text cell
// keeps the last text appended, and a number appended to it becomes its
// "%f" text.

#include <string>

#include "reportengine/OndrasseExport.h"

class ONDRASSE_API CellValue {
public:
    CellValue(int numeric, int aggregate) : m_bNumeric(numeric), m_nAggregate(aggregate) {}
    // The value made and given its first value at once, as AppendValue
    // would (a new group takes its first record's values this way).
    CellValue(int numeric, int aggregate, double first) : m_bNumeric(numeric), m_nAggregate(aggregate)
    {
        AppendValue(first);
    }
    CellValue(int numeric, int aggregate, const std::string& first);

    void AppendValue(double value);
    // A null text reads as the empty text.
    void AppendValue(const char* text);
    // The same for the text up to its first NUL (what its c_str() reads),
    // without measuring it again.
    void AppendValue(const std::string& text);
    // The combined value as text; valid until the next call on the object.
    const char* GetValue();
    // The same text, as a string of the caller's.
    std::string GetText() const;

    int IsNumeric() const { return m_bNumeric; }
    int GetAggregate() const { return m_nAggregate; }
    // The running sum (sum, average), the extreme (maximum, minimum) or the
    // last value; 0.0 for a count, which only counts.
    double GetAccumulator() const { return m_dValue; }
    int GetCount() const { return m_nCount; }

private:
    // The number a numeric cell shows.
    double GetCombined() const;

    int m_bNumeric;
    int m_nAggregate;
    std::string m_strText;
    double m_dValue = 0.0;
    int m_nCount = 0;
};
