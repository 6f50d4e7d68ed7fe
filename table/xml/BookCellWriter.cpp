#include "table/xml/BookCellWriter.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/xml/XmlWriter.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace nsXMLZelkorBook {

namespace {

// Appends constant markup; the room was asked for beforehand.
template <std::size_t N>
char* CellMarkup(char* o, const char (&text)[N])
{
    std::memcpy(o, text, N - 1);
    return o + N - 1;
}

[[gnu::noinline]] char* CellNumberAny(char* o, long long v)
{
    return std::to_chars(o, o + 24, v).ptr;
}

// Most of a cell's numbers (spans, flags, modes) are one digit, and its
// column two at most: those are written in place.
inline char* CellNumber(char* o, long long v)
{
    if (static_cast<unsigned long long>(v) < 10) {
        *o = static_cast<char>('0' + v);
        return o + 1;
    }
    if (static_cast<unsigned long long>(v) < 100) {
        o[0] = static_cast<char>('0' + v / 10);
        o[1] = static_cast<char>('0' + v % 10);
        return o + 2;
    }
    return CellNumberAny(o, v);
}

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

// Indentation: a book's cells sit three or four levels deep, so a fixed
// run of spaces goes in one store (the room asked for covers it) and a
// deeper one is filled as it is.
constexpr std::size_t kCellSpaces = 32;

char* CellIndent(char* o, std::size_t n)
{
    if (n <= kCellSpaces)
        std::memcpy(o, "                                ", kCellSpaces);
    else
        std::memset(o, ' ', n);
    return o + n;
}

// A value of the element: an empty one (most descriptions, names and
// dictionary names) writes nothing.
char* CellValue(Xml::XmlWriter& w, char* o, const std::string& value, bool attribute)
{
    return value.empty() ? o : w.RawValue(o, value, attribute);
}

}  // namespace

BookCellResult WriteBookCell(const CCell& cell, int column, Xml::XmlWriter& w)
{
    if (cell.GetAttribute(CCell::ATTR_KEY))
        return BookCellResult::NotHandled;
    const std::string& description = cell.GetDescriptionRef();
    const std::string& dict = cell.GetDictNameRef();
    const std::string& name = cell.GetNameRef();
    // Each line feed of the text is written twice (TextCollector.h), as the
    // writer encodes it.
    const std::string& text = cell.GetTextRef();
    const CSize span = cell.IsEffective() ? cell.GetCoveredScale() : CSize(1, 1);
    const ZelkorTable::CellStyle* style = cell.GetStyle();
    const std::uint32_t attributes = cell.GetAttributes();

    // Room for the whole element at once: the markup with its six numbers
    // (24 bytes each) and indentation, and each value at its longest; the
    // last indentation may store kCellSpaces bytes.
    const std::size_t values = description.size() + dict.size() + name.size() + text.size();
    std::size_t indent = 0;
    bool crlf = false;
    char* o = w.BeginRawRoom(indent, crlf, 512 + kCellSpaces + 6 * values + 4 * 16);
    if (!o)
        return w.Failed() ? BookCellResult::Failed : BookCellResult::NotHandled;
    o = CellIndent(o, indent);
    o = CellMarkup(o, "<Cell Description=\"");
    o = CellValue(w, o, description, true);
    if (o) {
        o = CellMarkup(o, "\" DictDisplayMode=\"");
        o = CellNumber(o, cell.GetDisplayType());
        o = CellMarkup(o, "\" DictName=\"");
        o = CellValue(w, o, dict, true);
    }
    if (o) {
        o = CellMarkup(o, "\" Flags=\"");
        o = CellNumber(o, attributes >> 16);
        o = CellMarkup(o, "\" Index=\"");
        o = CellNumber(o, column);
        // The three bits in one piece of markup, each set in its place.
        constexpr char kBits[] = "\" IsConvertPrecision=\"0\" IsStoreDB=\"0\" IsSum=\"0\" MergeAcross=\"";
        constexpr std::size_t kConvert = sizeof "\" IsConvertPrecision=\"" - 1;
        constexpr std::size_t kStore = kConvert + sizeof "0\" IsStoreDB=\"" - 1;
        constexpr std::size_t kSum = kStore + sizeof "0\" IsSum=\"" - 1;
        CellMarkup(o, kBits);
        CellBit(o + kConvert, attributes & CCell::ATTR_CONVERT);
        CellBit(o + kStore, attributes & CCell::ATTR_STORE);
        CellBit(o + kSum, attributes & CCell::ATTR_SUM);
        o += sizeof kBits - 1;
        o = CellNumber(o, span.cx);
        o = CellMarkup(o, "\" MergeDown=\"");
        o = CellNumber(o, span.cy);
        o = CellMarkup(o, "\" Name=\"");
        o = CellValue(w, o, name, true);
    }
    if (o) {
        o = cell.IsReadOnly() ? CellMarkup(o, "\" ReadOnly=\"true\" StyleID=\"")
                              : CellMarkup(o, "\" ReadOnly=\"false\" StyleID=\"");
        o = CellNumber(o, style ? style->GetID() : 0);
        o = CellMarkup(o, "\">");
        o = CellLineEnd(o, crlf);
        o = CellIndent(o, indent + 1);
        o = CellMarkup(o, "<Data>");
        o = text.empty() ? o : w.RawTextDoubled(o, text);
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
    return w.EndRawAt(o) ? BookCellResult::Written : BookCellResult::Failed;
}

namespace {

char* RowFlag(char* o, const ZmRC& rc, std::uint32_t mask)
{
    return rc.GetAttribute(mask) ? CellMarkup(o, "true") : CellMarkup(o, "false");
}

}  // namespace

BookCellResult WriteBookRowStart(const CTable& t, int row, Xml::XmlWriter& w)
{
    if (!w.RawCapable())
        return BookCellResult::NotHandled;
    if (!w.BeginRawStart("Row"))
        return BookCellResult::Failed;
    const ZmRC& rc = t.GetRowArray().GetAt(row);
    // The markup, four flags of five bytes and two numbers of 24.
    char* o = w.Room(256);
    o = CellMarkup(o, " Empty=\"");
    o = CellBit(o, t.IsEmptyRow(row));
    o = CellMarkup(o, "\" Flag1=\"");
    o = RowFlag(o, rc, ZmRC::RC_FLAG1);
    o = CellMarkup(o, "\" Flag2=\"");
    o = RowFlag(o, rc, ZmRC::RC_FLAG2);
    o = CellMarkup(o, "\" Flag3=\"");
    o = RowFlag(o, rc, ZmRC::RC_FLAG3);
    o = CellMarkup(o, "\" Flag4=\"");
    o = RowFlag(o, rc, ZmRC::RC_FLAG4);
    o = CellMarkup(o, "\" Height=\"");
    o = CellNumber(o, t.GetRowHeight(row, 1));
    o = CellMarkup(o, "\" Hidden=\"");
    *o++ = t.IsRowHidden(row) ? '2' : '0';
    o = CellMarkup(o, "\" Index=\"");
    o = CellNumber(o, row);
    o = CellMarkup(o, "\" JoinPage=\"");
    o = CellBit(o, t.IsRowJoinPage(row));
    o = CellMarkup(o, "\" SplitPage=\"");
    o = CellBit(o, t.IsRowSplitPage(row));
    *o++ = '"';
    w.Commit(o);
    return w.EndRaw() ? BookCellResult::Written : BookCellResult::Failed;
}

}  // namespace nsXMLZelkorBook
