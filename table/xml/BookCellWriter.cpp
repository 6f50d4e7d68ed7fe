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

// A value between two pieces of markup; an empty one needs no call.
bool CellValue(Xml::XmlWriter& w, const std::string& value, bool attribute)
{
    return value.empty() || w.RawValue(value, attribute);
}

}  // namespace

BookCellResult WriteBookCell(const CCell& cell, int column, Xml::XmlWriter& w)
{
    if (cell.GetAttribute(CCell::ATTR_KEY) || !w.Indented())
        return BookCellResult::NotHandled;
    std::size_t indent = 0;
    if (!w.BeginRaw(indent))
        return BookCellResult::Failed;
    const bool crlf = w.CrLf();
    const std::string description = cell.GetDescription();
    const std::string dict = cell.GetDictName();
    const std::string name = cell.GetName();
    const std::string text = cell.GetText();
    const CSize span = cell.IsEffective() ? cell.GetCoveredScale() : CSize(1, 1);
    const ZelkorTable::CellStyle* style = cell.GetStyle();
    const std::uint32_t attributes = cell.GetAttributes();

    // The markup between the values, each piece with room to spare for its
    // numbers (24 bytes each) and the indentation.
    char* o = w.Room(indent + 32);
    o = CellIndent(o, indent);
    o = CellMarkup(o, "<Cell Description=\"");
    w.Commit(o);
    bool ok = CellValue(w, description, true);
    if (ok) {
        o = w.Room(64);
        o = CellMarkup(o, "\" DictDisplayMode=\"");
        o = CellNumber(o, cell.GetDisplayType());
        o = CellMarkup(o, "\" DictName=\"");
        w.Commit(o);
        ok = CellValue(w, dict, true);
    }
    if (ok) {
        o = w.Room(256);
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
        w.Commit(o);
        ok = CellValue(w, name, true);
    }
    if (ok) {
        o = w.Room(indent + 96);
        o = cell.IsReadOnly() ? CellMarkup(o, "\" ReadOnly=\"true\" StyleID=\"")
                              : CellMarkup(o, "\" ReadOnly=\"false\" StyleID=\"");
        o = CellNumber(o, style ? style->GetID() : 0);
        o = CellMarkup(o, "\">");
        o = CellLineEnd(o, crlf);
        o = CellIndent(o, indent + 1);
        o = CellMarkup(o, "<Data>");
        w.Commit(o);
        // Each line feed of the text is written twice (TextCollector.h).
        ok = text.find('\n') == std::string::npos ? CellValue(w, text, false)
                                                  : w.RawValue(TextCollector::DoubleLineFeeds(text), false);
    }
    if (!ok) {
        w.CancelRaw();
        return BookCellResult::Refused;
    }
    o = w.Room(indent + 32);
    o = CellMarkup(o, "</Data>");
    o = CellLineEnd(o, crlf);
    o = CellIndent(o, indent);
    o = CellMarkup(o, "</Cell>");
    o = CellLineEnd(o, crlf);
    w.Commit(o);
    return w.EndRaw() ? BookCellResult::Written : BookCellResult::Failed;
}

}  // namespace nsXMLZelkorBook
