/*
 * Writes a book as one ZelkorBook document: parameters, styles, tables, dictionaries and scripts,
 * in that order. Both WriteXML forms end in WriteBook, which takes one CXmlWriterHelper through
 * the sections; a step returns false on failure, and the chains of "ok &&" then stop further
 * output. Row starts and cells first try a direct path through the raw writer and fall back to
 * element-by-element methods when that path does not handle them. The current table and row are
 * remembered meanwhile, so that a refused cell can be named. XMLPrintPageSetup writes the page
 * setup inside a table's element.
 */
#include "table/xml/XMLZelkorBook.h"

#include <charconv>
#include <exception>
#include <ostream>
#include <typeinfo>

#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/xml/XmlWriter.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/CharSetMap.h"
#include "table/Diction.h"
#include "table/Properties.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"
#include "table/print/DrawPoly.h"
#include "table/print/DrawRect.h"
#include "table/print/DrawTable.h"
#include "table/print/DrawText.h"
#include "table/print/PageSetup.h"
#include "table/print/TablePrintSetup.h"
#include "table/print/TablePrinter.h"
#include "table/xml/BookCellWriter.h"
#include "table/xml/TaskScript.h"
#include "table/xml/TextCollector.h"
#include "table/xml/XmlWriterHelper.h"

namespace nsXMLZelkorBook {

namespace {

using BookAttrs = std::map<std::string, std::string>;

std::string BookDec(long long v) { return std::to_string(v); }

// A number for the sorted attribute lists, without a string of its own.
struct BookNumber {
    // to_chars fills digits while size is being initialised. 24 characters are enough for a 64-bit
    // value, whose longest text is 20 with the sign.
    explicit BookNumber(long long v) : size(static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, v).ptr - digits)) {}
    // The view points into this object, so a temporary BookNumber serves only until the end of the
    // full expression it stands in, which is how the attribute lists use it.
    operator std::string_view() const { return std::string_view(digits, size); }
    char digits[24];
    std::size_t size;
};
const char* BookBit(bool on) { return on ? "1" : "0"; }
const char* BookTrue(bool on) { return on ? "true" : "false"; }

// A COLORREF keeps red in its lowest byte, so the channels are taken out one by one to put red
// first: 0x0000ff gives "#ff0000".
std::string BookStyleColor(COLORREF c) { return Format("#%.2x%.2x%.2x", GetRValue(c), GetGValue(c), GetBValue(c)); }

bool BookEmpty(CXmlWriterHelper* w, const char* name, const BookAttrs& attrs)
{
    return w->StartElementWithAttributes(name, attrs) && w->EndElement(name);
}

std::string BookJoin(const std::vector<std::string>& pieces)
{
    std::string out;
    for (const std::string& p : pieces) {
        // The comma depends on the text so far, not on the position: "a", "", "b" gives "a,,b",
        // but an empty piece at the front leaves no comma.
        if (!out.empty())
            out += ',';
        out += p;
    }
    return out;
}

}  // namespace

// The parameter set exists from the start because WriteBook reads it without a null test. The move
// operations keep this rule by giving the source a new set.
XMLZelkorBook::XMLZelkorBook() : m_pParameters(std::make_unique<Properties>()) {}

XMLZelkorBook::~XMLZelkorBook() = default;

// The source stays usable as a book without content: it gets a fresh parameter set and loses its
// dictionary pointer. The last error is not carried over.
XMLZelkorBook::XMLZelkorBook(XMLZelkorBook&& other) noexcept
    : m_tables(std::move(other.m_tables)), m_pParameters(std::move(other.m_pParameters)),
      m_pDictions(other.m_pDictions), m_pScript(std::move(other.m_pScript))
{
    other.m_pParameters = std::make_unique<Properties>();
    other.m_pDictions = nullptr;
}

XMLZelkorBook& XMLZelkorBook::operator=(XMLZelkorBook&& other) noexcept
{
    // Without this test a self-move would clear the dictionary pointer and replace the parameters
    // with an empty set.
    if (this != &other) {
        m_tables = std::move(other.m_tables);
        m_pParameters = std::move(other.m_pParameters);
        other.m_pParameters = std::make_unique<Properties>();
        m_pDictions = other.m_pDictions;
        other.m_pDictions = nullptr;
        m_pScript = std::move(other.m_pScript);
    }
    return *this;
}

// The tables and the dictionary factory are kept as plain pointers and must live until the last
// write. Parameters and script are copied, so later changes to the caller's script do not reach
// the file.
void XMLZelkorBook::Init(const std::vector<CTable*>& tables, IProperties* parameters,
                         ZelkorTable::DictionFactory* dictions, IScript* script)
{
    m_tables = tables;
    if (parameters)
        parameters->CopyTo(m_pParameters.get());
    m_pDictions = dictions;
    // A null script leaves one given earlier in place, whereas a null dictionary pointer above
    // replaces the earlier one.
    if (script) {
        auto copy = std::make_unique<CTaskScript>();
        script->copyTo(copy.get());
        m_pScript = std::move(copy);
    }
}

// The first table speaks for the whole book. The StyleID of a cell in a later table therefore
// matches the written Styles only if that table shares the same manager.
ZelkorTable::StyleManager* XMLZelkorBook::GetStyleManager() const
{
    return m_tables.empty() || !m_tables.front() ? nullptr : m_tables.front()->GetStyleManager();
}

bool XMLZelkorBook::WriteXML(const char* path)
{
    if (!path || !*path) {
        m_strLastError = "无法写入文件 ";
        return false;
    }
    // Written straight into the temporary file of the save, in the file
    // form's CR LF line ends; a failed write or save leaves the old file.
    bool wrote = false;
    bool called = false;
    std::string error;
    const bool saved = AtomicFile::Save(path, [&](std::ostream& file) {
        called = true;
        wrote = WriteBook(file, true);
        return wrote;
    }, &error);
    if (saved)
        return true;
    // If the callback never ran, or ran and succeeded, the failure lies in the file handling and
    // the message of Save is used. If WriteBook failed, it has already stored its own message,
    // which must not be overwritten.
    if (!called || wrote)
        m_strLastError = error.empty() ? std::string("无法写入文件 ") + path : error;
    return false;
}

bool XMLZelkorBook::WriteXML(std::ostream* out)
{
    if (!out) {
        m_strLastError = "无法写出XML文本";
        return false;
    }
    return WriteBook(*out, false);
}

bool XMLZelkorBook::WriteBook(std::ostream& stream, bool crlf)
{
    m_strLastError.clear();
    std::ostream* out = &stream;
    CXmlWriterHelper writer;
    writer.SetOutput(*out, crlf);
    bool ok;
    try {
        ok = writer.startDocument() && writer.StartElement("ZelkorBook");
        if (ok && !m_pParameters->IsEmpty()) {
            // The copy into a std::map puts the keys in byte order and gives WriteParameters the
            // type it takes.
            const BookAttrs entries(m_pParameters->begin(), m_pParameters->end());
            ok = WriteParameters(&entries, &writer);
        }
        // The order matters: WriteStyles renumbers the styles, and WriteTables then writes those
        // numbers as the StyleID of the cells.
        ok = ok && WriteStyles(&writer) && WriteTables(&writer) && WriteDictions(&writer) && WriteScripts(&writer);
        ok = ok && writer.EndElement("ZelkorBook") && writer.endDocument();
    } catch (const std::exception& e) {
        // A std::exception thrown while the model is read or written, such as a failed allocation,
        // becomes an ordinary failure, so the caller gets false and a message.
        writer.Fail(e.what());
        ok = false;
    }
    // Both serve CellRefusedMessage only while tables are written. Clearing them after success and
    // failure alike leaves no pointer to a table that may be destroyed later.
    m_pCurrentTable = nullptr;
    m_nCurrentRow = -1;
    out->flush();
    // Tested after the flush, since the stream may refuse buffered text only then.
    if (ok && !*out) {
        writer.Fail("无法写出XML文本");
        ok = false;
    }
    if (!ok)
        m_strLastError = writer.Failed() ? writer.GetLastError() : std::string("无法写出XML文本");
    return ok;
}

bool XMLZelkorBook::WriteParameters(const std::map<std::string, std::string>* entries, CXmlWriterHelper* w)
{
    // An empty set writes no Parameters element at all; the result then only tells whether the
    // writer had failed before.
    if (!entries || entries->empty())
        return !w->Failed();
    bool ok = w->StartElement("Parameters");
    for (const auto& [key, value] : *entries) {
        ok = ok && w->StartElement("Parameter") && w->StartElement("Key") && w->Characters(key) &&
             w->EndElement("Key") && w->StartElement("Value") && w->Characters(value) && w->EndElement("Value") &&
             w->EndElement("Parameter");
    }
    return ok && w->EndElement("Parameters");
}

bool XMLZelkorBook::WriteLogFont(const LOGFONTA& font, CXmlWriterHelper* w)
{
    static const CharSetMap kCharSets;
    // Bold is derived from the weight: 400 (FW_NORMAL) gives "0" and 700 gives "1". Size is
    // lfHeight as stored, so a negative height keeps its sign.
    return BookEmpty(w, "Font",
                     {{"Bold", BookBit(font.lfWeight > FW_NORMAL)},
                      {"CharSet", kCharSets.Lookup(font.lfCharSet)},
                      {"FontName", font.lfFaceName},
                      {"Italic", BookDec(font.lfItalic)},
                      {"Size", BookDec(font.lfHeight)},
                      {"StrikeThrough", BookDec(font.lfStrikeOut)},
                      {"Underline", BookDec(font.lfUnderline)}});
}

bool XMLZelkorBook::WriteStyles(CXmlWriterHelper* w)
{
    ZelkorTable::StyleManager* manager = GetStyleManager();
    if (!manager)
        return true;
    // This changes the styles in memory, so saving is not a read-only operation on the book. It
    // has to run before an ID is written, here or in a cell.
    manager->ReNumber();
    bool ok = w->StartElement("Styles");
    for (const ZelkorTable::CellStyle* s : manager->GetStyles()) {
        ok = ok && w->StartElementWithAttributes("Style", {{"BackColor", BookStyleColor(s->GetBackColor())},
                                                           {"DataType", BookDec(s->GetDataType())},
                                                           {"DecimalDigits", BookDec(s->GetDecimal())},
                                                           {"ForeColor", BookStyleColor(s->GetForeColor())},
                                                           {"ID", BookDec(s->GetID())},
                                                           {"InputType", BookDec(s->GetInputType())},
                                                           {"IsCheckWidth", BookBit(s->IsWidthCheck())},
                                                           {"IsHideFormula", BookBit(s->IsHideFormula())},
                                                           {"IsThousandMark", BookBit(s->IsThousandMark())},
                                                           {"ShowZero", BookBit(s->IsShowZero())},
                                                           {"TextWidth", BookDec(s->GetTextLength())}});
        ok = ok && BookEmpty(w, "Alignment", {{"HoriAlign", BookDec(s->GetHoriAlign())},
                                              {"ShrinkToFit", BookBit(s->IsShrinkToFit())},
                                              {"VertAlign", BookDec(s->GetVertAlign())},
                                              {"WrapText", BookBit(s->IsWrapText())}});
        ok = ok && w->StartElement("Borders");
        // The array order is the numbering used in the file: Position 0 is left, 1 right, 2 top, 3
        // bottom, 4 and 5 the two diagonals. Reordering it would assign borders to other sides.
        const ZelkorTable::CellStyle::Border* borders[] = {&s->GetLeftBorder(),   &s->GetRightBorder(),
                                                           &s->GetTopBorder(),    &s->GetBottomBorder(),
                                                           &s->GetDiagLeftBorder(), &s->GetDiagRightBorder()};
        for (int i = 0; i < 6; ++i) {
            const ZelkorTable::CellStyle::Border& b = *borders[i];
            // LineColor is the number's own hex digits, not split by channel as BookStyleColor
            // does: 0x0000ff gives "#0000ff" here.
            ok = ok && BookEmpty(w, "Border", {{"Display", BookTrue(b.Display)},
                                               {"LineColor", Format("#%.6x", b.LineColor)},
                                               {"LineStyle", BookDec(b.LineStyle)},
                                               {"LineWidth", BookDec(b.LineWidth)},
                                               {"Position", BookDec(i)}});
        }
        ok = ok && w->EndElement("Borders") && WriteLogFont(s->GetFontRef(), w) && w->EndElement("Style");
    }
    return ok && w->EndElement("Styles");
}

bool XMLZelkorBook::WriteTables(CXmlWriterHelper* w)
{
    for (CTable* table : m_tables) {
        // Null tables are skipped, and the first table that fails ends the loop.
        if (table && !WriteTable(table, w))
            return false;
    }
    return !w->Failed();
}

bool XMLZelkorBook::WriteTable(CTable* t, CXmlWriterHelper* w)
{
    const int rows = t->GetRowCount();
    const int cols = t->GetColumnCount();
    bool ok = w->StartElementWithAttributes("Table", {{"ColCount", BookDec(cols)},
                                                      {"DefaultColWidth", "270"},
                                                      {"DefaultRowHeight", "85"},
                                                      {"Protected", BookBit(t->IsReadOnly())},
                                                      {"RowCount", BookDec(rows)},
                                                      {"TableID", t->GetTableID()},
                                                      {"TableName", t->GetTableName()},
                                                      {"ZoomScale", Format("%.2f", t->GetWndXScale())}});
    // Columns and rows give their attributes in byte order, without a map.
    const char* flag[4];
    // Points the four entries at string literals, so nothing is allocated per column. It has to
    // run before the attribute list of the same column is built.
    auto flags = [&flag](const ZmRC& rc) {
        flag[0] = BookTrue(rc.GetAttribute(ZmRC::RC_FLAG1));
        flag[1] = BookTrue(rc.GetAttribute(ZmRC::RC_FLAG2));
        flag[2] = BookTrue(rc.GetAttribute(ZmRC::RC_FLAG3));
        flag[3] = BookTrue(rc.GetAttribute(ZmRC::RC_FLAG4));
    };
    for (int c = 0; ok && c < cols; ++c) {
        flags(t->GetColArray().GetAt(c));
        // The names are given in byte order already, so a new attribute belongs in its sorted
        // place and not at the end of the list.
        ok = w->StartElementWithSortedAttributes("Col", {{"Empty", BookBit(t->IsEmptyCol(c))},
                                                         {"Flag1", flag[0]},
                                                         {"Flag2", flag[1]},
                                                         {"Flag3", flag[2]},
                                                         {"Flag4", flag[3]},
                                                         {"Hidden", BookBit(t->IsColHidden(c))},
                                                         {"Index", BookNumber(c)},
                                                         {"JoinPage", BookBit(t->IsColJoinPage(c))},
                                                         {"SplitPage", BookBit(t->IsColSplitPage(c))},
                                                         {"Width", BookNumber(t->GetColWidth(c, 1))}}) &&
             w->EndElement("Col");
    }
    m_pCurrentTable = t;
    // A table of this class keeps a row's cells side by side: each row is
    // found once. A derived one is asked for every cell.
    const bool plain = typeid(*t) == typeid(CTable);
    for (int r = 0; ok && r < rows; ++r) {
        ok = WriteRowStart(t, r, w);
        // Row parameters come before the cells and only for such a row; other rows get no
        // Parameters element.
        if (ok && t->IsFloatTemplRow(r)) {
            const BookAttrs p{{"IsFloatTemplateRow", "true"}};
            ok = WriteParameters(&p, w);
        }
        // Together with m_pCurrentTable this gives CellRefusedMessage the position, since
        // WriteCell is passed only the column.
        m_nCurrentRow = r;
        const CCell* rowCells = plain ? t->GetCellPtr(r, 0) : nullptr;
        for (int c = 0; ok && c < cols; ++c) {
            const CCell& cell = rowCells ? rowCells[c] : t->GetCell(r, c);
            // Cells that are not effective are left out, so a row may have gaps. The Index
            // attribute tells which column a written cell belongs to.
            if (cell.IsEffective())
                ok = WriteCell(&cell, c, w);
        }
        ok = ok && w->EndElement("Row");
    }
    if (ok && t->GetPrintSetup())
        ok = WritePrintPageSetup(t->GetPrintSetup(), t->GetTablePrinter(), w);
    if (ok && t->IsHeadFreezed()) {
        const CPoint frozen = t->GetFreezedCell();
        // Both points hold the column in x and the row in y.
        ok = BookEmpty(w, "FreezePane", {{"Col", BookDec(frozen.x)},
                                         {"Row", BookDec(frozen.y)},
                                         {"toCol", BookDec(t->m_ScrollOrigin.x)},
                                         {"toRow", BookDec(t->m_ScrollOrigin.y)}});
    }
    if (ok) {
        // Works on a copy, so the table's own properties stay as they are. The three entries set
        // next replace stored ones of the same name, so the table's present state wins. The set is
        // thus never empty, and a Parameters element is written even for a table without
        // properties.
        BookAttrs p(t->GetProperties()->begin(), t->GetProperties()->end());
        p["NeedFill"] = BookBit(t->IsMustFillTable());
        p["SumTable"] = BookBit(t->GetAttribute(0x8));
        p["AutoCalc"] = BookBit(t->GetAttribute(0x800));
        ok = WriteParameters(&p, w);
    }
    return ok && w->EndElement("Table");
}

bool XMLZelkorBook::WriteRowStart(CTable* t, int r, CXmlWriterHelper* w)
{
    Xml::XmlWriter* raw = w->RawWriter();
    const BookCellResult written = raw ? WriteBookRowStart(*t, r, *raw) : BookCellResult::NotHandled;
    // NotHandled has to mean that nothing was written yet, because the fallback starts the Row
    // element from the beginning. A null raw writer takes the same path.
    if (written != BookCellResult::NotHandled)
        return w->RawResult(written == BookCellResult::Written);
    return WriteRowStartByElements(t, r, w);
}

bool XMLZelkorBook::WriteRowStartByElements(CTable* t, int r, CXmlWriterHelper* w)
{
    const ZmRC& rc = t->GetRowArray().GetAt(r);
    // A hidden row is stored as "2", while WriteTable stores a hidden column as "1". The names
    // must stay in byte order here too.
    return w->StartElementWithSortedAttributes("Row", {{"Empty", BookBit(t->IsEmptyRow(r))},
                                                       {"Flag1", BookTrue(rc.GetAttribute(ZmRC::RC_FLAG1))},
                                                       {"Flag2", BookTrue(rc.GetAttribute(ZmRC::RC_FLAG2))},
                                                       {"Flag3", BookTrue(rc.GetAttribute(ZmRC::RC_FLAG3))},
                                                       {"Flag4", BookTrue(rc.GetAttribute(ZmRC::RC_FLAG4))},
                                                       {"Height", BookNumber(t->GetRowHeight(r, 1))},
                                                       {"Hidden", t->IsRowHidden(r) ? "2" : "0"},
                                                       {"Index", BookNumber(r)},
                                                       {"JoinPage", BookBit(t->IsRowJoinPage(r))},
                                                       {"SplitPage", BookBit(t->IsRowSplitPage(r))}});
}

bool XMLZelkorBook::WriteCell(const CCell* cell, int column, CXmlWriterHelper* w)
{
    Xml::XmlWriter* raw = w->RawWriter();
    if (!raw)
        return false;
    // Refused concerns the content of the cell and gets a message naming its position. Failed
    // leaves the switch and is passed to RawResult as a failure of the raw writer. NotHandled
    // starts the element anew, so the direct path must not have written any of it.
    switch (WriteBookCell(*cell, column, *raw)) {
    case BookCellResult::Written:
        return true;
    case BookCellResult::NotHandled:
        return WriteCellByElements(cell, column, w);
    case BookCellResult::Refused:
        w->Fail(CellRefusedMessage(column));
        return false;
    case BookCellResult::Failed:
        break;
    }
    return w->RawResult(false);
}

std::string XMLZelkorBook::CellRefusedMessage(int column) const
{
    // Rows and columns count from 0 in the code and from 1 in the message: row 0, column 2 shows
    // as (1,3). The table ID is empty when no table is being written.
    return Format("表%s单元格(%d,%d)含有不能保存的字符", m_pCurrentTable ? m_pCurrentTable->GetTableID().c_str() : "",
                  m_nCurrentRow + 1, column + 1);
}

bool XMLZelkorBook::WriteCellByElements(const CCell* cell, int column, CXmlWriterHelper* w)
{
    const std::string text = cell->GetText();
    const std::string name = cell->GetName();
    const std::string description = cell->GetDescription();
    const std::string dict = cell->GetDictName();
    // The four texts are tested before the element is started, so a refusal names the cell instead
    // of surfacing as a general writer error halfway through it.
    if (!Xml::IsXmlText(text) || !Xml::IsXmlText(name) || !Xml::IsXmlText(description) || !Xml::IsXmlText(dict)) {
        w->Fail(CellRefusedMessage(column));
        return false;
    }
    // WriteTable passes only effective cells; the span of 1 by 1 covers a call with another cell.
    const CSize span = cell->IsEffective() ? cell->GetCoveredScale() : CSize(1, 1);
    const ZelkorTable::CellStyle* style = cell->GetStyle();
    // The one element of every cell: its attributes go without a map, in
    // the order a map would give them.
    bool ok = w->StartElementWithSortedAttributes("Cell", {{"Description", description},
                                                           {"DictDisplayMode", BookNumber(cell->GetDisplayType())},
                                                           {"DictName", dict},
                                                           {"Flags", BookNumber(cell->GetAttributes() >> 16)},
                                                           {"Index", BookNumber(column)},
                                                           {"IsConvertPrecision", BookBit(cell->IsConvert())},
                                                           {"IsStoreDB", BookBit(cell->IsStore())},
                                                           {"IsSum", BookBit(cell->IsSum())},
                                                           {"MergeAcross", BookNumber(span.cx)},
                                                           {"MergeDown", BookNumber(span.cy)},
                                                           {"Name", name},
                                                           {"ReadOnly", BookTrue(cell->IsReadOnly())},
                                                           {"StyleID", BookNumber(style ? style->GetID() : 0)}});
    ok = ok && w->StartElement("Data");
    // Only a text with a line feed needs the doubled copy; the others go out as they are, which
    // spares building a second string for them.
    if (ok)
        ok = text.find('\n') == std::string::npos ? w->Characters(text)
                                                  : w->Characters(TextCollector::DoubleLineFeeds(text));
    ok = ok && w->EndElement("Data");
    // Parameters follow Data inside the element and are written only for a cell with the key
    // attribute.
    if (ok && cell->GetAttribute(CCell::ATTR_KEY)) {
        const BookAttrs p{{"KeyCell", "1"}, {"KeyOrder", BookDec(cell->GetKeyOrder())}};
        ok = WriteParameters(&p, w);
    }
    return ok && w->EndElement("Cell");
}

bool XMLZelkorBook::WritePrintPageSetup(CTablePrintSetup* setup, CTablePrinter* printer, CXmlWriterHelper* w)
{
    // The printer may be null; the page setup then writes default device parameters.
    XMLPrintPageSetup page(setup, printer);
    return page.WriteXML(w);
}

// --- PageSetup ---------------------------------------------------------------------

namespace {

// Returns the attributes common to the drawn objects as a map, so that the callers can add their
// own and still get byte order, in which "bindPage" comes after the capitalised names.
BookAttrs BookDrawAttrs(const CDrawBase* o)
{
    const CRect& p = o->GetPosition();
    const LOGPEN& pen = o->GetLogPen();
    // The edges are widened before subtracting, as the difference may not fit 32 bits: 2000000000
    // - (-2000000000) = 4000000000.
    return {{"Height", BookDec(static_cast<long long>(p.bottom) - p.top)},
            {"IsBindTable", BookTrue(o->IsBindToTable())},
            {"LineColor", BookDec(pen.lopnColor)},
            {"LineStyle", BookDec(pen.lopnStyle)},
            {"LineWidth", BookDec(pen.lopnWidth.x)},
            {"Page", BookDec(o->m_nPage)},
            {"Width", BookDec(static_cast<long long>(p.right) - p.left)},
            {"X", BookDec(p.left)},
            {"XBindTable", BookDec(o->GetDistanceToTable().x)},
            {"Y", BookDec(p.top)},
            {"YBindTable", BookDec(o->GetDistanceToTable().y)},
            {"bindPage", BookDec(o->GetBindPage())},
            {"bindState", o->GetBindState()}};
}

void BookShapeAttrs(const CDrawBase* o, BookAttrs& a)
{
    a["IsShape"] = BookBit(o->IsAreaGraph());
    // The brush colour is written only when IsShape is "1"; otherwise the attribute is absent, not
    // zero.
    if (o->IsAreaGraph())
        a["ShapeColor"] = BookDec(o->GetLogBrush().lbColor);
}

}  // namespace

bool XMLPrintPageSetup::WriteXML(CXmlWriterHelper* w)
{
    // Without a setup no element is written, and the result only passes on an earlier failure.
    if (!m_pSetup)
        return !w->Failed();
    const CTablePrintSetup& s = *m_pSetup;
    unsigned rowHead = 0, colHead = 0;
    s.GetTableHead(rowHead, colHead);
    const CDrawTable* table = s.GetTableDrawObj();
    BookAttrs a{{"HoriScale", Format("%.2f", static_cast<double>(s.HoriScale))},
                {"HoriTableHead", BookDec(rowHead)},
                {"IsShowTable", BookTrue(s.m_bUserDefine)},
                {"MonoChrome", "1"},
                {"PageType", BookDec(s.PageType)},
                {"Paper", ""},
                {"VertScale", Format("%.2f", static_cast<double>(s.VertScale))},
                {"VertTableHead", BookDec(colHead)},
                {"tableXPos", BookDec(table ? table->GetPosition().left : 0)},
                {"tableYPos", BookDec(table ? table->GetPosition().top : 0)}};
    // PageType decides which pair is present: 1 adds the row and column counts, 2 adds the column
    // width and row height, and other values add neither.
    if (s.PageType == 1) {
        a["RowCount"] = BookDec(s.RowCount);
        a["ColCount"] = BookDec(s.ColCount);
    } else if (s.PageType == 2) {
        a["ColWidth"] = BookDec(s.ColWidth);
        a["RowHeight"] = BookDec(s.RowHeight);
    }
    bool ok = w->StartElementWithAttributes("PageSetup", a);
    // Both bands are written with fixed content and nothing from the setup, Footer first.
    for (const char* band : {"Footer", "Header"}) {
        ok = ok && w->StartElementWithAttributes(band, {{"Margin", "0"}}) && w->StartElement("ExcelData") &&
             w->EndElement("ExcelData") && w->EndElement(band);
    }
    ok = ok && BookEmpty(w, "Margins", {{"Bottom", BookDec(s.Bottom)},
                                        {"Left", BookDec(s.Left)},
                                        {"Right", BookDec(s.Right)},
                                        {"Top", BookDec(s.Top)}});
    ok = ok && BookEmpty(w, "Layout", {{"CenterHorizontal", BookBit(s.CenterHorizontal)},
                                       {"CenterVertical", BookBit(s.CenterVertical)},
                                       {"Orientation", "0"},
                                       {"StartPageNumber", BookDec(s.StartPageNumber)}});
    const std::list<CDrawBase*>* objects = m_pSetup->GetObjects();
    // A null or empty list gives no Objects element at all.
    if (ok && objects && !objects->empty()) {
        ok = w->StartElement("Objects");
        for (CDrawBase* o : *objects) {
            if (!ok || !o)
                continue;
            // The type ID picks the method, which then checks the class again with dynamic_cast.
            // An object whose class does not match its ID is left out without failing the save.
            const std::string type = o->GetTypeID();
            if (type == CDrawRect::_typeID)
                ok = WriteRectangle(o, w);
            else if (type == CDrawPoly::_typeID)
                ok = WritePolygon(o, w);
            else if (type == CDrawText::_typeID)
                ok = WriteTextArea(o, w);
            else
                ok = WriteOtherObject(o, w);
        }
        ok = ok && w->EndElement("Objects");
    }
    if (ok) {
        // These values stand when there is no printer. With one, the whole map is replaced, and
        // orientation 1 becomes "portrait" while other values become "landscape".
        BookAttrs p{{"DeviceName", ""}, {"Orientation", "portrait"}, {"PageSize", "12"}};
        if (m_pPrinter) {
            const CPageSetup& page = m_pPrinter->GetPageSetup();
            p = {{"DeviceName", page.m_strDevice},
                 {"Orientation", page.m_nOrientation == 1 ? "portrait" : "landscape"},
                 {"PageSize", BookDec(page.m_nPaperSize)}};
        }
        ok = XMLZelkorBook::WriteParameters(&p, w);
    }
    return ok && w->EndElement("PageSetup");
}

bool XMLPrintPageSetup::WriteRectangle(CDrawBase* object, CXmlWriterHelper* w)
{
    auto* rect = dynamic_cast<CDrawRect*>(object);
    if (!rect)
        return !w->Failed();
    static const char* const kNames[] = {"Rectangle", "RoundRectangle", "Ellipse", "Line"};
    const int shape = static_cast<int>(rect->GetShape());
    BookAttrs a = BookDrawAttrs(rect);
    BookShapeAttrs(rect, a);
    // A shape outside 0 to 3 is written as "Rectangle", which also keeps the index within kNames.
    return BookEmpty(w, kNames[shape >= 0 && shape <= 3 ? shape : 0], a);
}

bool XMLPrintPageSetup::WriteOtherObject(CDrawBase*, CXmlWriterHelper* w)
{
    // An object of another type is left out and the save goes on; false comes back only if the
    // writer had already failed.
    return !w->Failed();
}

bool XMLPrintPageSetup::WritePolygon(CDrawBase* object, CXmlWriterHelper* w)
{
    auto* poly = dynamic_cast<CDrawPoly*>(object);
    if (!poly)
        return !w->Failed();
    BookAttrs a = BookDrawAttrs(poly);
    BookShapeAttrs(poly, a);
    std::string points;
    // Points (1,2) and (3,4) give "1 2 3 4 ", and the loop below takes off the last space. Without
    // points the attribute is an empty string.
    for (int i = 0; i < poly->GetPointCount(); ++i)
        points += Format("%d %d ", poly->GetPoints()[i].x, poly->GetPoints()[i].y);
    while (!points.empty() && points.back() == ' ')
        points.pop_back();
    a["points"] = points;
    return BookEmpty(w, poly->m_bOpen ? "PolyLine" : "Polygon", a);
}

bool XMLPrintPageSetup::WriteTextArea(CDrawBase* object, CXmlWriterHelper* w)
{
    auto* text = dynamic_cast<CDrawText*>(object);
    if (!text)
        return !w->Failed();
    BookAttrs a = BookDrawAttrs(text);
    // FontColor is a fixed "0" and is not read from the object.
    a["FontColor"] = "0";
    return w->StartElementWithAttributes("TextArea", a) && XMLZelkorBook::WriteLogFont(text->GetLogFont(), w) &&
           w->StartElement("Data") && w->Characters(TextCollector::DoubleLineFeeds(text->GetText())) &&
           w->EndElement("Data") && w->EndElement("TextArea");
}

bool XMLZelkorBook::WriteDictions(CXmlWriterHelper* w)
{
    if (!m_pDictions)
        return true;
    bool ok = true;
    for (ZelkorTable::Diction* d : m_pDictions->GetAllDictions()) {
        if (!d)
            continue;
        std::vector<std::string> levels;
        // The levels become one comma-separated attribute: 2 and 4 give "2,4", and no levels give
        // an empty string.
        for (int level : d->GetLevels())
            levels.push_back(BookDec(level));
        ok = ok && w->StartElementWithAttributes("Dictionary", {{"ID", d->GetID()},
                                                                {"IsLeaf", BookBit(d->IsOnlyLeafSelectable())},
                                                                {"Length", BookDec(d->GetLength())},
                                                                {"Levels", BookJoin(levels)},
                                                                {"Name", d->GetName()}});
        // A new set for each dictionary, so that items do not carry over from the one before.
        Properties items;
        d->GetAllItems(&items);
        for (const auto& [code, mean] : items)
            ok = ok && BookEmpty(w, "Item", {{"Code", code}, {"Mean", mean}});
        ok = ok && w->EndElement("Dictionary");
    }
    return ok;
}

bool XMLZelkorBook::WriteScripts(CXmlWriterHelper* w)
{
    if (!m_pScript)
        return true;
    CTaskScript& s = *m_pScript;
    bool ok = w->StartElementWithAttributes("Scripts", {{"CalcSequence", BookJoin(s.getCalcSequence())}});
    // The numbers are the script's Type in the file: 4 common, 2 and 3 cross-table calculation and
    // audit, 0 and 1 the same pair for a single table. The first three are written even when their
    // text is empty.
    ok = ok && WriteScript(w, s.getCommonScript(), 4, "", 0);
    // The empty ID selects the cross-table script and, unlike an unknown table ID, adds no entry
    // to the map walked below.
    ok = ok && WriteScript(w, s.getCalcScript(""), 2, "", 0);
    ok = ok && WriteScript(w, s.getAuditScript(""), 3, "", 0);
    for (const auto& [table, text] : s.getCalcScripts())
        ok = ok && WriteScript(w, text, 0, table, 0);
    for (const auto& [table, text] : s.getAuditScripts())
        ok = ok && WriteScript(w, text, 1, table, 0);
    return ok && w->EndElement("Scripts");
}

bool XMLZelkorBook::WriteScript(CXmlWriterHelper* w, const std::string& text, int type, const std::string& tableID,
                                int language)
{
    // TextCollector turns k line feeds into (k + 1) / 2, so doubling here restores the count on
    // reading: 3 are written as 6, and 7 / 2 gives 3 again.
    return w->StartElementWithAttributes("Script", {{"Language", BookDec(language)},
                                                    {"TableID", tableID},
                                                    {"Type", BookDec(type)}}) &&
           w->Characters(TextCollector::DoubleLineFeeds(text)) && w->EndElement("Script");
}

}  // namespace nsXMLZelkorBook
