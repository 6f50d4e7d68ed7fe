/*
 * Builds XSLT 1.0 stylesheets from a table's layout and installs them as the views written into a
 * task definition. The HTML path streams raw markup and so escapes each text itself, while the PDF
 * and Gnumeric paths go through CXmlWriterHelper and share WriteFrameStart. In all three a root
 * template applies to every table element and an xsl:if on the upper-case table ID lets just the
 * matching one produce output. Stored cells become xsl:value-of lookups into the unit data; other
 * cells have their text fixed when the stylesheet is written.
 */
#include "client/exchange/FormTableXSLT.h"

#include <map>
#include <ostream>
#include <sstream>

#include "client/document/ServerTaskXMLWirter.h"
#include "platform/text/Text.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Table.h"
#include "table/xml/XmlWriterHelper.h"

namespace {

constexpr const char* kXslNamespace = "http://www.w3.org/1999/XSL/Transform";
constexpr const char* kFoNamespace = "http://www.w3.org/1999/XSL/Format";

// Table units to millimetres, rounded as MulDiv rounds.
long Millimetres(long units)
{
    // Widened before multiplying, because long has 32 bits on some platforms and units * 254 could
    // overflow it.
    const long long product = static_cast<long long>(units) * 254;
    // Adding half the divisor rounds to nearest, and negatives are mirrored so that halves move
    // away from zero: 50 units give (12700 + 1800) / 3600 = 4, and -50 give -4.
    return static_cast<long>(product >= 0 ? (product + 1800) / 3600 : -((-product + 1800) / 3600));
}

// Text content: & < > escaped, line feeds kept.
std::string EscapeText(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// An XPath literal inside a double-quoted attribute.
std::string EscapeLiteral(const std::string& literal)
{
    std::string out;
    // The ampersand pass of EscapeText has to come first; run afterwards it would turn each &quot;
    // into &amp;quot;. Apostrophes stay as they are, since they delimit the XPath literal itself.
    for (char c : EscapeText(literal))
        out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out;
}

// A text inside an attribute quoted with apostrophes.
std::string EscapeQuoted(const std::string& text)
{
    std::string out;
    // Both kinds of quote are replaced after EscapeText, so the entities added here are not
    // escaped a second time.
    for (char c : EscapeText(text)) {
        if (c == '\'')
            out += "&apos;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The width of a span in millimetres: the columns' widths added up in
// single precision and cut to whole units first.
long SpanWidth(const CTable* table, int col, int count)
{
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<float>(table->GetColWidth(col + i, 0));
    // Converting once after the sum keeps rounding errors from piling up: two columns of 50 units
    // give 100 units and 7 mm, whereas converting each alone would give 4 + 4 = 8.
    return Millimetres(static_cast<long>(sum));
}

long SpanHeight(const CTable* table, int row, int count)
{
    float sum = 0;
    for (int i = 0; i < count; ++i)
        sum += static_cast<float>(table->GetRowHeight(row + i, 0));
    // Rounded once for the whole span, for the same reason as in SpanWidth.
    return Millimetres(static_cast<long>(sum));
}

// The name a stored cell goes by in the unit-data XML: its name, else its
// label, in upper case.
std::string CellFieldName(CTable* table, int row, int col)
{
    const CCell* cell = table->GetCellPtr(row, col);
    // A missing cell counts as unnamed and falls through to the label, so a null pointer is not
    // dereferenced here.
    std::string name = cell ? cell->GetName() : std::string();
    if (name.empty())
        name = table->GetCellLabel(row, col);
    return CFormTableXSLT::UpperAscii(name);
}

// Writes one td element. The cell at row, col must exist, as it is used without a null check;
// WriteHtmlXslt tests that before calling. The id is expected in upper case already, as TableIdOf
// returns it. The result is the stream's state, which lets the caller stop at the first failed
// write.
bool WriteHtmlCell(std::ostream& out, CTable* table, int row, int col, const std::string& id)
{
    const CCell* cell = table->GetCellPtr(row, col);
    const bool stored = cell->IsStore() != 0;
    const CSize span = cell->GetCoveredScale();
    const std::string field = CFormTableXSLT::UpperAscii(table->GetCellDBFieldName(row, col));
    out << "<td ";
    if (stored) {
        out << " class='clsCellStore' ";
        out << " scalarName='" << EscapeQuoted(table->GetScalarName(row, col)) << "'";
        // Names the cell as table ID, dot, field: ID T1 and field A1 give expression='T1.A1'.
        out << " expression='" << EscapeQuoted(id) << "." << EscapeQuoted(field) << "' ";
    } else {
        out << " class='clsCellNoStore' ";
    }
    // A span attribute is written just for real merges; a span of 1 is what HTML assumes without
    // it.
    if (span.cx > 1)
        out << " colspan='" << span.cx << "'";
    if (span.cy > 1)
        out << " rowspan='" << span.cy << "'";
    // The size covers all columns and rows of the span, not just the first ones, so a merged cell
    // asks for its full extent.
    out << " style='width:" << SpanWidth(table, col, span.cx) << "mm; ";
    out << "height:" << SpanHeight(table, row, span.cy) << "mm;' ";
    // Values other than 0 and 8 write no attribute and leave the HTML default, which centres a
    // cell vertically.
    const unsigned vert = cell->GetVertAlign();
    if (vert == 0)
        out << " valign='top' ";
    else if (vert == 8)
        out << " valign='bottom' ";
    // Anything but 1 and 2 likewise falls back to the default, left for a td.
    const unsigned hori = cell->GetHoriAlign();
    if (hori == 1)
        out << " align='center' ";
    else if (hori == 2)
        out << " align='right' ";
    out << ">";
    // In a float table the path is relative to the current node. Inside the for-each that
    // WriteHtmlXslt puts around a floating row, that node is one data row, so each repetition
    // shows its own value; an absolute path would show the same value in every repetition.
    if (stored && table->IsFloatTable()) {
        out << "<xsl:value-of select=\"cell[@field=" << EscapeLiteral(CFormTableXSLT::XPathLiteral(field))
            << "]/@value\"/>";
    } else if (stored) {
        // Searches from the document root by table ID, so the result doesn't depend on the current
        // node. XPathLiteral must run before EscapeLiteral: the first may add double quotes, which
        // the second then makes fit for the attribute.
        out << "<xsl:value-of select=\"//table[@ID=" << EscapeLiteral(CFormTableXSLT::XPathLiteral(id))
            << "]/cell[@field=" << EscapeLiteral(CFormTableXSLT::XPathLiteral(field)) << "]/@value\"/>";
    } else {
        out << EscapeText(table->GetCellValue(row, col));
    }
    out << "</td>" << '\n';
    return static_cast<bool>(out);
}

}  // namespace

// XPath 1.0 has no escape inside a string literal, so text with apostrophes is cut at each one and
// rejoined by concat(): O'NEIL becomes concat('O', "'", 'NEIL'). Text without an apostrophe,
// including empty text, is simply put in apostrophes, and double quotes need no care there.
std::string CFormTableXSLT::XPathLiteral(const std::string& text)
{
    if (text.find('\'') == std::string::npos)
        return "'" + text + "'";
    std::string out = "concat(";
    std::string part;
    bool first = true;
    // Emits the run collected since the last apostrophe. Empty runs are skipped, so leading or
    // adjacent apostrophes add no empty arguments, and first keeps the comma away from the first
    // argument.
    const auto flush = [&] {
        if (!part.empty()) {
            out += (first ? "" : ", ") + std::string("'") + part + "'";
            first = false;
            part.clear();
        }
    };
    for (char c : text) {
        if (c == '\'') {
            flush();
            out += first ? "\"'\"" : ", \"'\"";
            first = false;
        } else {
            part += c;
        }
    }
    // The run after the last apostrophe has nothing behind it to trigger a flush in the loop.
    flush();
    // concat() needs two arguments at least.
    if (text == "'")
        out += ", ''";
    return out + ")";
}

std::string CFormTableXSLT::UpperAscii(std::string text)
{
    // XPath compares strings case-sensitively, so IDs and field names pass through here before
    // they are put into a predicate.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string CFormTableXSLT::TableIdOf(CTable* table)
{
    return UpperAscii(table->GetTableID());
}

int CFormTableXSLT::WriteHtmlXslt(CTable* table, std::ostream& out)
{
    if (!table)
        return 0;
    table->CreateRefTable();
    const std::string id = TableIdOf(table);
    out << "<?xml version='1.0' encoding='gb2312'?>" << '\n';
    out << "<xsl:stylesheet version='1.0' xmlns:xsl='" << kXslNamespace << "' xmlns:fo='" << kFoNamespace << "'>"
        << '\n';
    out << "<xsl:output method='html' version='1.0' encoding='GB2312' indent='yes'/>" << '\n';
    // The root template hands over every table in the data; the xsl:if in the second template then
    // drops those with another ID.
    out << "<xsl:template match=\"/\">" << '\n';
    out << "  <xsl:apply-templates select=\"//table\"/>" << '\n';
    out << "</xsl:template>" << '\n';
    out << "<xsl:template match='table'>" << '\n';
    out << "<xsl:if test=\"@ID = " << EscapeLiteral(XPathLiteral(id)) << "\">" << '\n';
    out << "<table class='xsltTable'";
    out << " style='width:" << Millimetres(table->GetTotalWidth()) << "mm; ";
    out << "height:" << Millimetres(table->GetTotalHeight()) << "mm;' ";
    out << " id='tab" << EscapeQuoted(id) << "' >" << '\n';
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    for (int r = 0; r < rows; ++r) {
        // A floating row's tr is wrapped in a for-each, so it repeats once per row element under
        // the floatRow whose ID is the logical row. PhyRowToLogicRow is given a 1-based row, hence
        // r + 1. The closing tag below must depend on the same flag.
        const bool floating = table->IsFloatTemplRow(r);
        if (floating)
            out << "<xsl:for-each select=\"floatRow[@ID='" << table->PhyRowToLogicRow(r + 1) << "']/row\">" << '\n';
        out << "<tr class='xsltTr'>" << '\n';
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            // Positions without an effective cell write no td at all.
            if (cell && cell->IsEffective() && !WriteHtmlCell(out, table, r, c, id))
                return 0;
        }
        out << "</tr>" << '\n';
        if (floating)
            out << "</xsl:for-each>" << '\n';
    }
    out << "</table>" << '\n';
    out << "</xsl:if>" << "</xsl:template>" << "</xsl:stylesheet>";
    return out ? 1 : 0;
}

// Opens the part common to the PDF and Gnumeric stylesheets. On success xsl:stylesheet, the table
// template and xsl:if are still open, and the caller must close them in reverse order after its
// body.
bool CFormTableXSLT::WriteFrameStart(CXmlWriterHelper& xml, CTable* table, bool pdf)
{
    if (!xml.StartElementWithAttributes("xsl:stylesheet", {{"version", "1.0"}, {"xmlns:xsl", kXslNamespace}}) ||
        !xml.StartElementWithAttributes("xsl:output",
                                        {{"encoding", "gb2312"}, {"indent", "yes"}, {"method", "xml"}}) ||
        !xml.EndElement("xsl:output") || !xml.StartElementWithAttributes("xsl:template", {{"match", "/"}}))
        return false;
    // The itext element becomes the root of the PDF output, around whatever the table template
    // yields.
    if (pdf && !xml.StartElement("itext"))
        return false;
    if (!xml.StartElementWithAttributes("xsl:apply-templates", {{"select", "//table"}}) ||
        !xml.EndElement("xsl:apply-templates"))
        return false;
    if (pdf && !xml.EndElement("itext"))
        return false;
    // The literal is passed without EscapeLiteral, unlike in the HTML path, which assembles its
    // markup by hand.
    return xml.EndElement("xsl:template") && xml.StartElementWithAttributes("xsl:template", {{"match", "table"}}) &&
           xml.StartElementWithAttributes("xsl:if", {{"test", "@ID = " + XPathLiteral(TableIdOf(table))}});
}

bool CFormTableXSLT::WritePdfBody(CXmlWriterHelper& xml, CTable* table)
{
    const int rows = table->GetRowCount();
    const int cols = table->GetColumnCount();
    const int total = table->GetTotalWidth();
    std::string widths;
    if (cols > 0) {
        std::vector<int> w(static_cast<std::size_t>(cols), 0);
        int sum = 0;
        // Starts at 1 because column 0 takes whatever integer division leaves over, so the
        // percentages add up to 100: three columns of 100 units in 300 give 34, 33 and 33. With a
        // total of zero or less the first column gets 100.
        for (int i = 1; i < cols; ++i) {
            w[static_cast<std::size_t>(i)] = total > 0 ? table->GetColWidth(i, 0) * 100 / total : 0;
            sum += w[static_cast<std::size_t>(i)];
        }
        w[0] = 100 - sum;
        // Semicolons separate the entries, as in "34;33;33", but a single column still gets a
        // trailing one: "100;".
        for (int i = 0; i < cols; ++i)
            widths += std::to_string(w[static_cast<std::size_t>(i)]) + (i + 1 < cols || cols == 1 ? ";" : "");
    }
    if (!xml.StartElementWithAttributes("table", {{"align", "Center"},
                                                  {"blue", "0"},
                                                  {"borderwidth", "1"},
                                                  {"bottom", "true"},
                                                  {"cellpadding", "2"},
                                                  {"columns", std::to_string(cols)},
                                                  {"green", "0"},
                                                  {"left", "true"},
                                                  {"red", "0"},
                                                  {"right", "true"},
                                                  {"top", "true"},
                                                  {"width", "100%"},
                                                  {"widths", widths}}))
        return false;
    for (int r = 0; r < rows; ++r) {
        if (!xml.StartElement("row"))
            return false;
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = table->GetCellPtr(r, c);
            if (!cell || !cell->IsEffective())
                continue;
            const ZelkorTable::CellStyle* style = cell->GetStyle();
            // Takes the getter as a member pointer so that all four sides share the null check; a
            // cell without a style reports "false" for each border.
            const auto border = [style](const ZelkorTable::CellStyle::Border& (ZelkorTable::CellStyle::*get)() const) {
                return style && (style->*get)().Display ? "true" : "false";
            };
            // Collected in a map first, because the optional attributes below have to be known
            // before the element is started.
            std::map<std::string, std::string> attributes = {
                {"blue", "0"},
                {"borderwidth", "0.5"},
                {"bottom", border(&ZelkorTable::CellStyle::GetBottomBorder)},
                {"green", "0"},
                {"left", border(&ZelkorTable::CellStyle::GetLeftBorder)},
                {"red", "0"},
                {"right", border(&ZelkorTable::CellStyle::GetRightBorder)},
                {"top", border(&ZelkorTable::CellStyle::GetTopBorder)}};
            const CSize span = cell->GetCoveredScale();
            if (span.cx > 1)
                attributes["colspan"] = std::to_string(span.cx);
            if (span.cy > 1)
                attributes["rowspan"] = std::to_string(span.cy);
            if (cell->GetHoriAlign() == 1)
                attributes["horizontalalign"] = "Center";
            else if (cell->GetHoriAlign() == 2)
                attributes["horizontalalign"] = "Right";
            // The alignment codes are read as in WriteHtmlCell, with 4 written out as Middle;
            // other values leave the attribute off.
            if (cell->GetVertAlign() == 4)
                attributes["verticalalign"] = "Middle";
            else if (cell->GetVertAlign() == 8)
                attributes["verticalalign"] = "Bottom";
            // STSong-Light with UniGB-UCS2-H is iText's usual pairing for Simplified Chinese text.
            if (!xml.StartElementWithAttributes("cell", attributes) ||
                !xml.StartElementWithAttributes("paragraph",
                                                {{"encoding", "UniGB-UCS2-H"}, {"font", "STSong-Light"}, {"size", "9"}}))
                return false;
            if (cell->IsStore()) {
                // Relative to the table element the template matched, which xsl:if has already
                // narrowed down to this table's ID.
                const std::string select = "./cell[@field=" + XPathLiteral(CellFieldName(table, r, c)) + "]/@value";
                if (!xml.StartElementWithAttributes("xsl:value-of", {{"select", select}}) ||
                    !xml.EndElement("xsl:value-of"))
                    return false;
            } else if (!xml.Characters(table->GetCellValue(r, c))) {
                return false;
            }
            if (!xml.EndElement("paragraph") || !xml.EndElement("cell"))
                return false;
        }
        if (!xml.EndElement("row"))
            return false;
    }
    return xml.EndElement("table");
}

int CFormTableXSLT::WritePdfXslt(CTable* table, std::ostream& out)
{
    if (!table)
        return 0;
    CXmlWriterHelper xml;
    xml.SetOutput(out);
    // The && chain stops at the first failing step, so later elements are not written after an
    // error. The three EndElement calls close what WriteFrameStart left open.
    const bool ok = xml.startDocument() && WriteFrameStart(xml, table, true) && WritePdfBody(xml, table) &&
                    xml.EndElement("xsl:if") && xml.EndElement("xsl:template") &&
                    xml.EndElement("xsl:stylesheet") && xml.endDocument();
    // Flushing before the test lets a late write error show up in the stream's state.
    out.flush();
    return ok && out ? 1 : 0;
}

int CFormTableXSLT::WriteGnumericXslt(CTable* table, std::ostream& out)
{
    if (!table)
        return 0;
    CXmlWriterHelper xml;
    xml.SetOutput(out);
    // Same sequence as WritePdfXslt, but without the itext wrapper and with the Gnumeric body.
    const bool ok = xml.startDocument() && WriteFrameStart(xml, table, false) && WriteGnumericBody(xml, table) &&
                    xml.EndElement("xsl:if") && xml.EndElement("xsl:template") &&
                    xml.EndElement("xsl:stylesheet") && xml.endDocument();
    out.flush();
    return ok && out ? 1 : 0;
}

void CFormTableXSLT::Install()
{
    // The views become text of the task definition, which is UTF-8 inside
    // the program: the writer's stylesheets come out in their declared GBK.
    ServerTaskXMLWirter::s_pTableViewWriter = [](int type, CTable* table, std::ostream& out) {
        CFormTableXSLT writer;
        // Type 1 goes straight to the caller's stream, so a failure may leave partial output
        // there.
        if (type == 1)
            return writer.WriteHtmlXslt(table, out) == 1;
        // Types 2 and 3 are buffered, since the conversion needs the whole text; on failure
        // nothing reaches out. Any other type yields 0 and is refused.
        std::ostringstream gbk;
        const int written = type == 2 ? writer.WriteGnumericXslt(table, gbk) : type == 3 ? writer.WritePdfXslt(table, gbk) : 0;
        if (written != 1)
            return false;
        out << Text::GbkToUtf8(gbk.str());
        return static_cast<bool>(out);
    };
}
