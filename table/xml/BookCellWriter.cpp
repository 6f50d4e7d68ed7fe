#include "table/xml/BookCellWriter.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/xml/XmlWriter.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/xml/TextCollector.h"

namespace nsXMLZelkorBook {

namespace {

// Appends constant markup; the room was asked for beforehand.
template <std::size_t N>
char* CellMarkup(char* o, const char (&text)[N])
{
    std::memcpy(o, text, N - 1);
    return o + N - 1;
}

char* CellNumber(char* o, long long v) { return std::to_chars(o, o + 24, v).ptr; }

char* CellBit(char* o, bool on)
{
    *o = on ? '1' : '0';
    return o + 1;
}

char* CellLineEnd(char* o, bool crlf)
{
    if (crlf)
        *o++ = '\r';
    *o++ = '\n';
    return o;
}

char* CellIndent(char* o, std::size_t n)
{
    std::memset(o, ' ', n);
    return o + n;
}

}  // namespace

BookCellResult WriteBookCell(const CCell& cell, int column, Xml::XmlWriter& w)
{
    if (cell.GetAttribute(CCell::ATTR_KEY) || !w.RawCapable())
        return BookCellResult::NotHandled;
    std::size_t indent = 0;
    if (!w.BeginRaw(indent))
        return BookCellResult::Failed;
    const bool crlf = w.CrLf();
    const std::string description = cell.GetDescription();
    const std::string dict = cell.GetDictName();
    const std::string name = cell.GetName();
    std::string text = cell.GetText();
    // Each line feed of the text is written twice (TextCollector.h).
    if (text.find('\n') != std::string::npos)
        text = TextCollector::DoubleLineFeeds(text);
    const CSize span = cell.IsEffective() ? cell.GetCoveredScale() : CSize(1, 1);
    const ZelkorTable::CellStyle* style = cell.GetStyle();
    const std::uint32_t attributes = cell.GetAttributes();

    // Room for the whole element at once: the markup with its six numbers
    // (24 bytes each) and indentation, and each value at its longest.
    const std::size_t values = description.size() + dict.size() + name.size() + text.size();
    char* o = w.Room(2 * indent + 512 + 6 * values + 4 * 16);
    o = CellIndent(o, indent);
    o = CellMarkup(o, "<Cell Description=\"");
    o = w.RawValue(o, description, true);
    if (o) {
        o = CellMarkup(o, "\" DictDisplayMode=\"");
        o = CellNumber(o, cell.GetDisplayType());
        o = CellMarkup(o, "\" DictName=\"");
        o = w.RawValue(o, dict, true);
    }
    if (o) {
        o = CellMarkup(o, "\" Flags=\"");
        o = CellNumber(o, attributes >> 16);
        o = CellMarkup(o, "\" Index=\"");
        o = CellNumber(o, column);
        o = CellMarkup(o, "\" IsConvertPrecision=\"");
        o = CellBit(o, attributes & CCell::ATTR_CONVERT);
        o = CellMarkup(o, "\" IsStoreDB=\"");
        o = CellBit(o, attributes & CCell::ATTR_STORE);
        o = CellMarkup(o, "\" IsSum=\"");
        o = CellBit(o, attributes & CCell::ATTR_SUM);
        o = CellMarkup(o, "\" MergeAcross=\"");
        o = CellNumber(o, span.cx);
        o = CellMarkup(o, "\" MergeDown=\"");
        o = CellNumber(o, span.cy);
        o = CellMarkup(o, "\" Name=\"");
        o = w.RawValue(o, name, true);
    }
    if (o) {
        o = cell.IsReadOnly() ? CellMarkup(o, "\" ReadOnly=\"true\" StyleID=\"")
                              : CellMarkup(o, "\" ReadOnly=\"false\" StyleID=\"");
        o = CellNumber(o, style ? style->GetID() : 0);
        o = CellMarkup(o, "\">");
        o = CellLineEnd(o, crlf);
        o = CellIndent(o, indent + 1);
        o = CellMarkup(o, "<Data>");
        o = w.RawValue(o, text, false);
    }
    if (!o) {
        w.CancelRaw();
        return BookCellResult::Refused;
    }
    o = CellMarkup(o, "</Data>");
    o = CellLineEnd(o, crlf);
    o = CellIndent(o, indent);
    o = CellMarkup(o, "</Cell>");
    o = CellLineEnd(o, crlf);
    w.Commit(o);
    return w.EndRaw() ? BookCellResult::Written : BookCellResult::Failed;
}

}  // namespace nsXMLZelkorBook
