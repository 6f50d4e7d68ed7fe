// The spreadsheet stylesheet of a table: a workbook in the XML format of
// the spreadsheet program (version 10 of its format, prefix "gmr") with one
// sheet in the table's layout: print setup, column widths and row heights,
// the cell styles gathered into rectangular regions, merged cells, and the
// values selected from a unit's data.

#include "client/exchange/FormTableXSLT.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string_view>
#include <utility>

#include "table/Cell.h"
#include "table/Table.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

// XML compares namespace names as plain strings, so a reader recognises the elements only if these
// stay exactly as they are.
constexpr const char* kGnumericNamespace = "http://www.gnumeric.org/v10.dtd";
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Attributes given in ascending byte order of their names, as the writer
// would sort them; a stylesheet holds thousands of such elements.
using Attribute = std::pair<std::string_view, std::string_view>;

// Writes an element without content. Like the other writers here it returns false at the first
// failed write and leaves the rest undone, so callers can chain the calls with &&.
bool Empty(CXmlWriterHelper& xml, const char* name, std::initializer_list<Attribute> attributes = {})
{
    return xml.StartElementWithSortedAttributes(name, attributes) && xml.EndElement(name);
}

bool TextElement(CXmlWriterHelper& xml, const char* name, const std::string& text)
{
    return xml.StartElement(name) && xml.Characters(text) && xml.EndElement(name);
}

// Whether the row or column lies in the frozen head: the pane holds the
// frozen rows and columns inclusive, -1 when none is frozen.
bool InFrozenHead(const CRect& pane, int row, int col)
{
    // Either test is enough: with bottom 1 and right 0, rows 0 and 1 and the whole of column 0 are
    // head. With -1 neither test can hold for a real index.
    return row <= pane.bottom || col <= pane.right;
}

}  // namespace

// Decides which cells may share a style region. WriteStyles reads the style from one cell of a
// region, so whatever it writes from a cell has to be compared here and filled in by
// CollectStyleRanges; otherwise cells would take on the look of their neighbour.
bool CFormTableXSLT::CellStyleInfo::Equals(const CellStyleInfo& o) const
{
    return back == o.back && fore == o.fore && line == o.line && attributes == o.attributes &&
           horiAlign == o.horiAlign && vertAlign == o.vertAlign && fontHeight == o.fontHeight &&
           frozenHead == o.frozenHead && bold == o.bold && italic == o.italic && underline == o.underline &&
           strikeOut == o.strikeOut && faceName == o.faceName;
}

// Takes row and column counted from 1, unlike the table's own indexes. Column 26 gives high 0 and
// "Z"; column 28 gives high 1 and remainder 1, so "AB"; column 52 gives "AZ". Two letters reach as
// far as column 702, "ZZ", which is the upper limit for col.
std::string CFormTableXSLT::CellReference(int row, int col)
{
    std::string letters;
    const int high = (col - 1) / 26;
    if (high > 0)
        letters += static_cast<char>('A' - 1 + high);
    letters += static_cast<char>('A' + (col - 1) % 26);
    return letters + std::to_string(row);
}

// Joins cells sideways. It relies on the caller going through a row from left to right: cells in
// columns 0, 1 and 2 of one row grow a single range from 0-0 to 0-2, while a gap at column 1
// leaves two ranges. Only ranges covering the same rows are joined, so the result stays a
// rectangle.
void CFormTableXSLT::AddStyleRange(std::vector<StyleRange>& ranges, const StyleRange& range)
{
    for (StyleRange& r : ranges)
        if (r.startRow == range.startRow && r.endRow == range.endRow && r.endCol + 1 == range.startCol) {
            r.endCol = range.endCol;
            return;
        }
    ranges.push_back(range);
}

// Joins ranges downwards when they cover the same columns and one starts right below the other.
// Three ranges for rows 0, 1 and 2 with equal columns become rows 0-1 and then rows 0-2 within one
// pass of the inner loop.
void CFormTableXSLT::MergeStyleRanges(std::vector<StyleRange>& ranges)
{
    for (std::size_t i = 0; i < ranges.size(); ++i)
        for (std::size_t j = 0; j < ranges.size();) {
            StyleRange& r = ranges[i];
            const StyleRange& p = ranges[j];
            if (j != i && p.startCol == r.startCol && p.endCol == r.endCol && p.startRow == r.endRow + 1) {
                // Has to be done before the erase, which moves the elements and makes the
                // references r and p unusable; the continue then fetches them anew.
                r.endRow = p.endRow;
                ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(j));
                // Removing an element in front of i shifts the growing range down by one, and i
                // follows it. j is not advanced, because the next candidate has moved into its
                // place.
                if (j < i)
                    --i;
                continue;
            }
            ++j;
        }
}

// Groups the effective cells by equal style and covers each group with as few rectangles as the
// two joining steps find. Joining never moves a range's start, so its top left corner remains an
// effective cell of the group; WriteStyles depends on that when it looks the style up again.
// Groups come out in the order their styles first appear.
std::vector<CFormTableXSLT::StyleGroup> CFormTableXSLT::CollectStyleRanges(CTable* table)
{
    std::vector<StyleGroup> groups;
    const CRect pane = table->GetFreezePane();
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const CCell* cell = table->GetCellPtr(i, j);
            if (!cell || !cell->IsEffective())
                continue;
            const LOGFONTA font = cell->GetFont();
            CellStyleInfo info;
            info.back = cell->GetBackColor();
            info.fore = cell->GetForeColor();
            info.line = cell->GetLineColor();
            info.attributes = cell->GetAttributes();
            info.horiAlign = cell->GetHoriAlign();
            info.vertAlign = cell->GetVertAlign();
            info.fontHeight = font.lfHeight;
            // Part of the style because WriteStyles derives "Locked" from the position. Without it
            // a head cell and a body cell that look alike could end up in one region with a single
            // value for both.
            info.frozenHead = InFrozenHead(pane, i, j);
            info.bold = font.lfWeight == 700;
            info.italic = font.lfItalic != 0;
            info.underline = font.lfUnderline != 0;
            info.strikeOut = font.lfStrikeOut != 0;
            info.faceName = font.lfFaceName;
            const CSize span = cell->GetCoveredScale();
            // The order is start column, start row, end column, end row, with both ends inclusive.
            // A cell at row 2, column 1 that spans 3 columns and 2 rows gives columns 1 to 3 and
            // rows 2 to 3.
            const StyleRange range{j, i, j + static_cast<int>(span.cx) - 1, i + static_cast<int>(span.cy) - 1};
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&info](const StyleGroup& g) { return g.style.Equals(info); });
            if (group == groups.end())
                groups.push_back({info, {range}});
            else
                AddStyleRange(group->ranges, range);
        }
    // Waits until all cells are in: a range must have its full width before it can be matched with
    // the one below.
    for (StyleGroup& group : groups)
        MergeStyleRanges(group.ranges);
    return groups;
}

// Writes fixed print settings that do not depend on the table: landscape A4 at 100 percent. A
// margin of 28.3 points is about 1 cm, since 72 points make 2.54 cm.
bool CFormTableXSLT::WritePrintInformation(CXmlWriterHelper& xml)
{
    if (!xml.StartElement("gmr:PrintInformation") || !xml.StartElement("gmr:Margins"))
        return false;
    for (const char* margin : {"top", "bottom", "left", "right", "header", "footer"})
        if (!Empty(xml, margin, {{"Points", "28.3"}, {"PrefUnit", "cm"}}))
            return false;
    if (!xml.EndElement("gmr:Margins") || !Empty(xml, "gmr:Scale", {{"percentage", "100"}, {"type", "percentage"}}))
        return false;
    for (const char* flag : {"gmr:vcenter", "gmr:hcenter", "gmr:grid", "gmr:even_if_only_styles", "gmr:monochrome",
                             "gmr:draft", "gmr:titles"})
        if (!Empty(xml, flag, {{"value", "0"}}))
            return false;
    return Empty(xml, "gmr:repeat_top", {{"value", ""}}) && Empty(xml, "gmr:repeat_left", {{"value", ""}}) &&
           TextElement(xml, "gmr:order", "r_then_d") && TextElement(xml, "gmr:orientation", "landscape") &&
           Empty(xml, "gmr:Header", {{"Left", ""}, {"Middle", ""}, {"Right", ""}}) &&
           Empty(xml, "gmr:Footer", {{"Left", ""}, {"Middle", ""}, {"Right", ""}}) &&
           TextElement(xml, "gmr:paper", "A4") && xml.EndElement("gmr:PrintInformation");
}

// Writes one region for each range from CollectStyleRanges. Column and row numbers count from 0
// and the end is inclusive, just as the ranges hold them.
bool CFormTableXSLT::WriteStyles(CXmlWriterHelper& xml, CTable* table)
{
    const CRect pane = table->GetFreezePane();
    if (!xml.StartElement("gmr:Styles"))
        return false;
    for (const StyleGroup& group : CollectStyleRanges(table))
        for (const StyleRange& range : group.ranges) {
            // The top left cell stands for the whole range, as the cells of a group agree in all
            // compared properties.
            const CCell* cell = table->GetCellPtr(range.startRow, range.startCol);
            if (!cell)
                continue;
            // The table's alignment codes differ from those written to the file. A code that is
            // not listed leaves the pointer null, and the attribute is then omitted.
            const char* hAlign = nullptr;
            switch (cell->GetHoriAlign()) {
            case 0: hAlign = "2"; break;
            case 1: hAlign = "8"; break;
            case 2: hAlign = "4"; break;
            default: break;
            }
            const char* vAlign = nullptr;
            switch (cell->GetVertAlign()) {
            case 0: vAlign = "1"; break;
            case 4: vAlign = "4"; break;
            case 8: vAlign = "2"; break;
            default: break;
            }
            // Exactly large enough: ten entries are written in any case and the two alignments may
            // join them. A further attribute needs a larger array and must be put in at its place
            // in byte order, because the sorted call expects its input that way; "HAlign" precedes
            // "Hidden" since capitals sort before small letters.
            Attribute style[12];
            std::size_t count = 0;
            for (const Attribute& a : {Attribute{"Back", "FFFF:FFFF:FFFF"}, Attribute{"Fore", "0:0:0"},
                                       Attribute{"Format", "General"}})
                style[count++] = a;
            if (hAlign)
                style[count++] = {"HAlign", hAlign};
            style[count++] = {"Hidden", "0"};
            style[count++] = {"Indent", "0"};
            // Cells in the frozen head are locked and the others are open for input.
            style[count++] = {"Locked", InFrozenHead(pane, range.startRow, range.startCol) ? "1" : "0"};
            style[count++] = {"Orient", "1"};
            style[count++] = {"PatternColor", "0:0:0"};
            style[count++] = {"Shade", "0"};
            if (vAlign)
                style[count++] = {"VAlign", vAlign};
            style[count++] = {"WrapText", "1"};
            const LOGFONTA font = cell->GetFont();
            // The attributes hold only views of their text, so these strings have to live until
            // the element is written.
            const std::string endCol = std::to_string(range.endCol), endRow = std::to_string(range.endRow);
            const std::string startCol = std::to_string(range.startCol), startRow = std::to_string(range.startRow);
            // Turns the font height from pixels at 96 per inch into points, with the sign dropped
            // because LOGFONT heights may be negative. -16 gives 16 * 72 / 96 = 12, and -13 gives
            // 9, the fraction being cut. Multiplying first matters: 16 / 96 would already be 0 in
            // whole numbers.
            const std::string unit = std::to_string(std::abs(font.lfHeight) * 72 / 96);
            if (!xml.StartElementWithSortedAttributes("gmr:StyleRegion", {{"endCol", endCol},
                                                                         {"endRow", endRow},
                                                                         {"startCol", startCol},
                                                                         {"startRow", startRow}}) ||
                !xml.StartElementWithSortedAttributes("gmr:Style", style, count) ||
                !xml.StartElementWithSortedAttributes("gmr:Font", {{"Bold", font.lfWeight == 700 ? "1" : "0"},
                                                                   {"Italic", font.lfItalic ? "1" : "0"},
                                                                   {"StrikeThrough", font.lfStrikeOut ? "1" : "0"},
                                                                   {"Underline", font.lfUnderline ? "1" : "0"},
                                                                   {"Unit", unit}}) ||
                !xml.Characters(font.lfFaceName) || !xml.EndElement("gmr:Font") ||
                !xml.StartElement("gmr:StyleBorder"))
                return false;
            // One attribute bit for each side of the cell. Only whether a line is there is passed
            // on, as style 1 or 0.
            const std::pair<const char*, unsigned> borders[] = {
                {"gmr:Left", 1u << 16}, {"gmr:Top", 1u << 17}, {"gmr:Right", 1u << 18}, {"gmr:Bottom", 1u << 19}};
            for (const auto& [name, bit] : borders)
                if (!Empty(xml, name, {{"Color", "0:0:0"}, {"Style", cell->GetAttribute(bit) ? "1" : "0"}}))
                    return false;
            if (!Empty(xml, "gmr:Diagonal", {{"Style", "0"}}) || !Empty(xml, "gmr:Rev-Diagonal", {{"Style", "0"}}) ||
                !xml.EndElement("gmr:StyleBorder") || !xml.EndElement("gmr:Style") ||
                !xml.EndElement("gmr:StyleRegion"))
                return false;
        }
    return xml.EndElement("gmr:Styles");
}

// Lists the size of each column and then of each row, including those without an effective cell,
// so the numbers run from 0 without gaps.
bool CFormTableXSLT::WriteColsRows(CXmlWriterHelper& xml, CTable* table)
{
    const auto info = [&xml](const char* name, int no, int size) {
        // The written size is a fifth of the table's own, cut to a whole number: 364 gives 72.
        const std::string number = std::to_string(no), unit = std::to_string(size / 5);
        return Empty(xml, name, {{"HardSize", "1"}, {"MarginA", "2"}, {"MarginB", "2"}, {"No", number}, {"Unit", unit}});
    };
    if (!xml.StartElementWithAttributes("gmr:Cols", {{"DefaultSizePts", "48"}}))
        return false;
    for (int i = 0; i < table->GetColumnCount(); ++i)
        if (!info("gmr:ColInfo", i, table->GetColWidth(i, 0)))
            return false;
    if (!xml.EndElement("gmr:Cols") || !xml.StartElementWithAttributes("gmr:Rows", {{"DefaultSizePts", "12.8"}}))
        return false;
    for (int j = 0; j < table->GetRowCount(); ++j)
        if (!info("gmr:RowInfo", j, table->GetRowHeight(j, 0)))
            return false;
    return xml.EndElement("gmr:Rows");
}

// Writes two kinds of cells. The text of a cell that stores nothing is fixed and goes into the
// stylesheet now; a storing cell gets instructions that fetch its value when the stylesheet is
// applied to a unit's data.
bool CFormTableXSLT::WriteCells(CXmlWriterHelper& xml, CTable* table)
{
    const std::string id = TableIdOf(table);
    if (!xml.StartElement("gmr:Cells"))
        return false;
    for (int i = 0; i < table->GetRowCount(); ++i)
        for (int j = 0; j < table->GetColumnCount(); ++j) {
            const CCell* cell = table->GetCellPtr(i, j);
            if (!cell || !cell->IsEffective())
                continue;
            const std::string col = std::to_string(j), row = std::to_string(i);
            if (!cell->IsStore()) {
                const std::string text = table->GetCellValue(i, j);
                // The value type is known already here: 10 for an empty text, 60 for any other.
                if (!xml.StartElementWithSortedAttributes(
                        "gmr:Cell", {{"Col", col}, {"Row", row}, {"ValueType", text.empty() ? "10" : "60"}}) ||
                    !xml.Characters(text) || !xml.EndElement("gmr:Cell"))
                    return false;
                continue;
            }
            std::string name = cell->GetName();
            // A cell without a name of its own is looked up under its label.
            if (name.empty())
                name = table->GetCellLabel(i, j);
            // XPath compares text by case, so the data must carry its field names in capitals: a
            // cell named "b12" looks for the field "B12". The table's ID is used unchanged.
            // XPathLiteral supplies the quoting, so neither text is pasted in bare.
            const std::string select =
                "//table[@ID=" + XPathLiteral(id) + "]/cell[@field=" + XPathLiteral(UpperAscii(name)) + "]/@value";
            // The value is put into a variable first because the type depends on it and XSLT wants
            // attributes added before any content of the element. A missing field and an empty
            // value both give an empty string, hence type 10 and no text; otherwise a numeric cell
            // gets 40 and another 60, followed by the value. The variable's scope ends with its
            // cell, so the same name can be used again in the next one.
            const bool ok =
                xml.StartElementWithSortedAttributes("gmr:Cell", {{"Col", col}, {"Row", row}}) &&
                xml.StartElementWithSortedAttributes("xsl:variable", {{"name", "var"}}) &&
                Empty(xml, "xsl:value-of", {{"select", select}}) && xml.EndElement("xsl:variable") &&
                xml.StartElementWithAttributes("xsl:if", {{"test", "$var = ''"}}) &&
                xml.StartElementWithAttributes("xsl:attribute", {{"name", "ValueType"}}) && xml.Characters("10") &&
                xml.EndElement("xsl:attribute") && xml.EndElement("xsl:if") &&
                xml.StartElementWithAttributes("xsl:if", {{"test", "$var != ''"}}) &&
                xml.StartElementWithAttributes("xsl:attribute", {{"name", "ValueType"}}) &&
                xml.Characters(cell->IsNumeric() ? "40" : "60") && xml.EndElement("xsl:attribute") &&
                Empty(xml, "xsl:value-of", {{"select", "$var"}}) && xml.EndElement("xsl:if") &&
                xml.EndElement("gmr:Cell");
            if (!ok)
                return false;
        }
    return xml.EndElement("gmr:Cells");
}

// Lists the cells that span more than one column or row. The container element is opened at the
// first such cell, so a table without any gets no empty container and the final EndElement is
// skipped.
bool CFormTableXSLT::WriteMergedRegions(CXmlWriterHelper& xml, CTable* table)
{
    bool started = false;
    for (int i = 0; i < table->GetRowCount(); ++i)
        for (int j = 0; j < table->GetColumnCount(); ++j) {
            const CCell* cell = table->GetCellPtr(i, j);
            if (!cell || !cell->IsEffective())
                continue;
            const CSize span = cell->GetCoveredScale();
            if (span.cx <= 1 && span.cy <= 1)
                continue;
            if (!started && !xml.StartElement("gmr:MergedRegions"))
                return false;
            started = true;
            // References count from 1, so the start adds 1 to both indexes, while index plus span
            // already is the last row or column counted from 1. A cell at row 1, column 2 that
            // spans 3 columns and 2 rows gives "C2:E3".
            const std::string merge = CellReference(i + 1, j + 1) + ":" +
                                      CellReference(i + static_cast<int>(span.cy), j + static_cast<int>(span.cx));
            if (!TextElement(xml, "gmr:Merge", merge))
                return false;
        }
    return !started || xml.EndElement("gmr:MergedRegions");
}

// Writes the workbook with its single sheet and calls the other writers in the order in which
// their elements follow each other. Only the "gmr" and "xsi" prefixes are declared here, so the
// caller must already have opened an element that declares "xsl", which WriteCells uses. After
// false some elements are still open and the output is incomplete.
bool CFormTableXSLT::WriteGnumericBody(CXmlWriterHelper& xml, CTable* table)
{
    const bool head = xml.StartElementWithAttributes("gmr:Workbook",
                                                     {{"xmlns:gmr", kGnumericNamespace}, {"xmlns:xsi", kSchemaInstance}}) &&
                      Empty(xml, "gmr:Attributes") && Empty(xml, "gmr:Summary") && Empty(xml, "gmr:SheetNameIndex") &&
                      Empty(xml, "gmr:Names") && Empty(xml, "gmr:Geometry", {{"Height", "372"}, {"Width", "766"}}) &&
                      xml.StartElement("gmr:Sheets") &&
                      xml.StartElementWithAttributes("gmr:Sheet", {{"DisplayFormulas", "false"},
                                                                   {"DisplayOutlines", "true"},
                                                                   {"HideColHeader", "false"},
                                                                   {"HideGrid", "false"},
                                                                   {"HideRowHeader", "false"},
                                                                   {"HideZero", "false"},
                                                                   {"OutlineSymbolsBelow", "true"},
                                                                   {"OutlineSymbolsRight", "true"}}) &&
                      TextElement(xml, "gmr:Name", table->GetTableName()) && TextElement(xml, "gmr:Zoom", "1.000000") &&
                      Empty(xml, "gmr:Names");
    if (!head || !WritePrintInformation(xml) || !WriteStyles(xml, table) || !WriteColsRows(xml, table))
        return false;
    // The focus cell holds the column in x and the row in y.
    const std::string cursorCol = std::to_string(table->m_FocusCell.x), cursorRow = std::to_string(table->m_FocusCell.y);
    if (!Empty(xml, "gmr:Selections", {{"CursorCol", cursorCol}, {"CursorRow", cursorRow}}) ||
        !WriteCells(xml, table) || !WriteMergedRegions(xml, table))
        return false;
    return Empty(xml, "gmr:SheetLayout", {{"TopLeft", "A1"}}) &&
           Empty(xml, "gmr:Solver", {{"Inputs", ""}, {"ProblemType", "1"}, {"TargetCol", "-1"}, {"TargetRow", "-1"}}) &&
           xml.EndElement("gmr:Sheet") && xml.EndElement("gmr:Sheets") && Empty(xml, "gmr:UIData", {{"SelectedTab", "0"}}) &&
           Empty(xml, "gmr:Calculation") && xml.EndElement("gmr:Workbook");
}
