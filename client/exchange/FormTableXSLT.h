#pragma once

// The stylesheets a table carries in the task definition XML: XSLT 1.0
// that turns a unit's data in the unit-data XML into the table's layout,
// as an HTML table, as a workbook in the spreadsheet program's XML format
// (FormTableGnumeric.cpp) and as table-layout XML for a PDF renderer.
//
// Texts taken from the table (cell texts, scalar names, IDs, field names)
// are escaped as XML wherever they land, and IDs and field names inside
// XPath expressions become XPath literals, so a text such as "A&B", "<1>"
// or "O'Neil" leaves every stylesheet well-formed and selecting what it
// names.

#include <iosfwd>
#include <list>
#include <string>
#include <vector>

#include "platform/types/Color.h"

class CTable;
class CXmlWriterHelper;

class CFormTableXSLT {
public:
    virtual ~CFormTableXSLT() = default;

    // Each writes one complete stylesheet; 1 when the stream took it all.
    int WriteHtmlXslt(CTable* table, std::ostream& out);
    int WritePdfXslt(CTable* table, std::ostream& out);
    int WriteGnumericXslt(CTable* table, std::ostream& out);

    // "A1" for row 1, column 1; columns 27 and 702 are "AA" and "ZZ".
    static std::string CellReference(int row, int col);

    // The style record of one cell, for grouping the spreadsheet's styles.
    struct CellStyleInfo {
        COLORREF back = 0, fore = 0, line = 0;
        unsigned attributes = 0;
        unsigned horiAlign = 0, vertAlign = 0;
        long fontHeight = 0;
        bool frozenHead = false, bold = false, italic = false, underline = false, strikeOut = false;
        std::string faceName;
        bool Equals(const CellStyleInfo& other) const;
    };
    // 0-based, inclusive.
    struct StyleRange {
        int startCol, startRow, endCol, endRow;
    };
    struct StyleGroup {
        CellStyleInfo style;
        std::vector<StyleRange> ranges;
    };
    static std::vector<StyleGroup> CollectStyleRanges(CTable* table);
    static void AddStyleRange(std::vector<StyleRange>& ranges, const StyleRange& range);
    static void MergeStyleRanges(std::vector<StyleRange>& ranges);

    // Makes these stylesheets the views of the task definition XML.
    static void Install();

    // The text as an XPath string literal: 'text', or concat() around its
    // apostrophes.
    static std::string XPathLiteral(const std::string& text);
    // ASCII letters upper-cased; other bytes kept.
    static std::string UpperAscii(std::string text);
    // The upper-case table ID.
    static std::string TableIdOf(CTable* table);

private:
    bool WriteFrameStart(CXmlWriterHelper& xml, CTable* table, bool pdf);
    bool WritePdfBody(CXmlWriterHelper& xml, CTable* table);
    bool WriteGnumericBody(CXmlWriterHelper& xml, CTable* table);
    bool WritePrintInformation(CXmlWriterHelper& xml);
    bool WriteStyles(CXmlWriterHelper& xml, CTable* table);
    bool WriteColsRows(CXmlWriterHelper& xml, CTable* table);
    bool WriteCells(CXmlWriterHelper& xml, CTable* table);
    bool WriteMergedRegions(CXmlWriterHelper& xml, CTable* table);
};
