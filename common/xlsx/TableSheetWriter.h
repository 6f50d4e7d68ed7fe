#pragma once

// Writes tables into an .xlsx workbook, one sheet each: merged areas, fonts,
// colours, borders, alignment, number formats, row heights, column widths
// and values. A value goes in as the spreadsheet program took a text it was
// given: "@" cells get strings, a stored date cell with a valid
// "yyyy-mm-dd" text a date, any other text that reads whole as a finite
// decimal number a number, the rest strings; an empty text only its format.
//
// The workbook is written to the path when Close is called; the caller
// (WorkbookFile) makes that path a temporary file beside the target.

#include <functional>
#include <memory>
#include <string>

class CTable;

namespace Xlsx {

class ExchangeProgress;

// What the exporters of the two lines differ in.
struct ExportOptions {
    // Row height and column width of the table (table units) in the file's
    // points and characters.
    std::function<double(const CTable& table, int row)> rowPoints;
    std::function<double(const CTable& table, int column)> columnChars;
    // The status text shown while a row is written (0-based row).
    std::function<std::string(const CTable& table, int row)> rowStatus;
    // The text written for a cell.
    std::function<std::string(const CTable& table, int row, int column)> cellText;
    // Cells left out altogether (no merge, no format, no value, no progress
    // step), such as those of hidden rows and columns; none when unset. A
    // whole row or column left out is cheaper said by skipRow or skipColumn
    // (asked once per row in each pass, and once per column for a table).
    std::function<bool(const CTable& table, int row, int column)> skipCell;
    std::function<bool(const CTable& table, int row)> skipRow;
    std::function<bool(const CTable& table, int column)> skipColumn;
};

class WorkbookWriter {
public:
    explicit WorkbookWriter(const std::string& path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // False when the workbook could not be begun.
    bool IsOpen() const;
    // Writes the table into a new sheet named after it. True when the user
    // cancelled part way (the sheet stays half written); a failure of the
    // library is kept for Failed and the rest of the table is skipped.
    bool WriteTable(CTable& table, const ExportOptions& options, ExchangeProgress& progress);
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    // Writes the file; false with the reason when that fails.
    bool Close(std::string& error);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_error;
};

// The number a cell text stands for: true for a finite decimal number
// written whole ("12", "-3.50", "1e3"), false for anything else.
bool ReadDecimalNumber(const std::string& text, double& value);

// A "%04d-%02d-%02d" text of a calendar date from 1900 to 9999.
bool ReadDateText(const std::string& text, int& year, int& month, int& day);

}  // namespace Xlsx
