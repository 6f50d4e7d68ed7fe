// The table's clipboard operations and its answer to a dropped data field.
//
// A copy builds all three formats before it touches the clipboard, so a
// refused open or empty leaves the clipboard as it was; a cut clears only
// after its copy reached the clipboard. A paste measures the whole source
// first and changes nothing when it does not fit; it never grows the table.
// Text from other programs is outside input: it ends at its first zero byte
// (as the old text format did), bytes that are no UTF-8 are kept as the
// code points of bytes that are not text, and a line feed alone also ends a
// line while a carriage return alone belongs to its field.

#include "table/Table.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include "platform/text/Format.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/ClipboardFormats.h"
#include "table/CommandCellsProperty.h"
#include "table/CommandCellsSplit.h"
#include "table/CommandCopyCell.h"
#include "table/CommandMacro.h"
#include "table/CommandSetCellValue.h"
#include "table/IProperties.h"
#include "table/Properties.h"
#include "table/rtf/RtfTable.h"
#include "table/xml/BookValues.h"
#include "table/xml/SAXBookTable.h"
#include "table/xml/SAXElementHandlerFactory.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

using namespace ZelkorTable;

namespace {

constexpr const char kClipMergeMessage[] =
    " 选择区域中有些合并单元格未被完全选中.\n\n 请把这些合并单元格全部选中, 然后拷贝!";
constexpr const char kClipOpenMessage[] = "无法打开剪贴板";
constexpr const char kClipEmptyMessage[] = "无法清空剪贴板";
constexpr const char kClipPasteMessage[] = " 区域的右下角(%d,%d)大于表的右下角(%d,%d).\n\n 无法粘贴.";

// The registered formats, once per process.
void ClipRegisterFormats()
{
    static const bool registered = [] {
        RegisterClipboardFormat(CLIPBOARD_FORMAT_TABLE);
        RegisterClipboardFormat(CLIPBOARD_FORMAT_TABLE_OLD);
        RegisterClipboardFormat(CLIPBOARD_FORMAT_RTF);
        return true;
    }();
    (void)registered;
}

// Closes an opened clipboard on every way out.
class ClipOpenGuard {
public:
    explicit ClipOpenGuard(Clipboard& clipboard) : m_clipboard(clipboard) {}
    ~ClipOpenGuard() { m_clipboard.Close(); }
    ClipOpenGuard(const ClipOpenGuard&) = delete;
    ClipOpenGuard& operator=(const ClipOpenGuard&) = delete;

private:
    Clipboard& m_clipboard;
};

int ClipClampInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The text up to its first zero byte, with every byte that starts no valid
// UTF-8 sequence replaced by the code point U+DC00 + byte, so that the
// cells hold valid UTF-8 and the byte survives a later save.
std::string ClipValidUtf8(const std::string& bytes)
{
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::string out;
    out.reserve(end);
    std::size_t i = 0;
    while (i < end) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        if (b < 0x80)
            length = 1;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        bool valid = length > 0 && i + length <= end;
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (valid && length >= 3) {
            const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
            // No overlong forms, nothing beyond U+10FFFF, no surrogates
            // but U+DC80-U+DCFF, which are our own bytes that are not text
            // (a copy of such a cell gives them to the text).
            if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0 && b1 != 0xB2 && b1 != 0xB3) ||
                (b == 0xF0 && b1 < 0x90) || (b == 0xF4 && b1 >= 0x90))
                valid = false;
        }
        if (valid) {
            out.append(bytes, i, length);
            i += length;
            continue;
        }
        const unsigned cp = 0xDC00u + b;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        ++i;
    }
    return out;
}

// The room a paste has right of and below the focus cell, and what the
// book's first table asked for when it did not fit.
struct ClipPasteRoom {
    long long rows = 0;
    long long cols = 0;
    bool tooBig = false;
    int bookRows = 0;
    int bookCols = 0;
    int tables = 0;
};

// The book's Table handler for a paste: only the first table is read, and
// one that does not fit stops the read before its cells are made, so a
// book from another program cannot make the paste build a huge table that
// it then refuses. Sizes beyond the bounds of a book are refused as ever.
class ClipPasteTableHandler : public nsSAXZelkorBook::Table {
public:
    ClipPasteTableHandler(const char* name, ClipPasteRoom* room) : Table(name), m_pRoom(room) {}

    int onStartElement(IProperties& attributes) override
    {
        using namespace nsSAXZelkorBook;
        const int rows = BookValues::Int(attributes, "RowCount", 0);
        const int cols = BookValues::Int(attributes, "ColCount", 0);
        const bool inBounds = rows >= 0 && rows <= kMaxBookRows && cols >= 0 && cols <= kMaxBookCols &&
                              static_cast<long long>(rows) * cols <= kMaxBookCells;
        if (inBounds && dynamic_cast<ZelkorBook*>(getParentHandler())) {
            if (m_pRoom->tables++ > 0)
                return 0;
            if (rows > 0 && cols > 0 && (rows > m_pRoom->rows || cols > m_pRoom->cols)) {
                m_pRoom->tooBig = true;
                m_pRoom->bookRows = rows;
                m_pRoom->bookCols = cols;
                refuse("粘贴的表大于目标区域");
                return 0;
            }
        }
        return Table::onStartElement(attributes);
    }

private:
    ClipPasteRoom* m_pRoom;
};

class ClipPasteTableFactory : public SAXElementHandlerFactory {
public:
    explicit ClipPasteTableFactory(ClipPasteRoom* room) : m_pRoom(room) {}
    SAXElementHandler* createHandler(const char* name) override { return new ClipPasteTableHandler(name, m_pRoom); }

private:
    ClipPasteRoom* m_pRoom;
};

bool ClipIsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool CTable::ClipboardRange(CRect& range) const
{
    range = m_SelectedRange;
    if (range.left > range.right)
        std::swap(range.left, range.right);
    if (range.top > range.bottom)
        std::swap(range.top, range.bottom);
    return range.left >= 0 && range.top >= 0 && range.right < m_nColCount && range.bottom < GetRowCount();
}

bool CTable::EditCopy()
{
    ClipRegisterFormats();
    CRect range;
    if (!ClipboardRange(range))
        return false;
    const int rows = range.bottom - range.top + 1;
    const int cols = range.right - range.left + 1;

    // A table of this class keeps the cells of a row side by side, so each
    // row is found once; a derived table is asked cell by cell, and for its
    // values (GetCellValue), as ever.
    const bool plain = typeid(*this) == typeid(CTable);
    auto rowCells = [this, &range, plain](int row) { return plain ? GetCellPtr(row, range.left) : nullptr; };
    auto cellAt = [this, &range, plain](const CCell* cells, int row, int col) {
        return plain ? (cells ? cells + (col - range.left) : nullptr) : GetCellPtr(row, col);
    };

    // Only whole merged areas can travel. A cell that owns itself (nearly
    // every one) is its own owner; the others are looked up.
    for (int row = range.top; row <= range.bottom; ++row) {
        const CCell* cells = rowCells(row);
        for (int col = range.left; col <= range.right; ++col) {
            const CCell* here = cellAt(cells, row, col);
            CPoint owner(col, row);
            CSize size(1, 1);
            if (here && here->IsEffective()) {
                size = here->GetCoveredScale();
            } else {
                owner = GetMappingBox(CPoint(col, row));
                const CCell* cell = GetCellPtr(owner.y, owner.x);
                if (cell && cell->IsEffective())
                    size = cell->GetCoveredScale();
            }
            if (owner.x < range.left || owner.y < range.top || owner.x + size.cx - 1 > range.right ||
                owner.y + size.cy - 1 > range.bottom) {
                MessageBox(kClipMergeMessage, "", MB_OK);
                return false;
            }
        }
    }

    // An effective cell of a table of its own shows its text unless the
    // display asks for another content of a stored cell (GetCellValue).
    const bool ownTexts = plain && !IsBound();
    std::vector<std::string> fields(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    std::size_t fieldBytes = 0;
    for (int r = 0; r < rows; ++r) {
        const CCell* cells = rowCells(range.top + r);
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = cellAt(cells, range.top + r, range.left + c);
            if (!cell || !cell->IsEffective())
                continue;
            std::string& field = fields[static_cast<std::size_t>(r) * cols + c];
            if (ownTexts && (!cell->IsStore() || CCell::m_nDispContent == 0))
                field = cell->GetTextRef();
            else
                field = GetCellValue(range.top + r, range.left + c);
            fieldBytes += field.size();
        }
    }

    std::string text;
    text.reserve(fieldBytes + static_cast<std::size_t>(rows) * (static_cast<std::size_t>(cols) + 1));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c)
                text += '\t';
            text += fields[static_cast<std::size_t>(r) * cols + c];
        }
        text += "\r\n";
    }

    // Room for the whole document at once (pages never written cost
    // nothing): each row's definitions, each cell's markup, and a text
    // outside ASCII at most six times its length.
    CRtfTable rtf;
    rtf.Reserve(4096 + static_cast<std::size_t>(rows) * (256 + static_cast<std::size_t>(cols) * 128) +
                6 * fieldBytes);
    rtf.BeginTable();
    std::vector<unsigned> widths;
    for (int col = range.left; col <= range.right; ++col)
        widths.push_back(static_cast<unsigned>(GetColWidth(col, 0)) * 1440 / 360);
    for (int r = 0; r < rows; ++r) {
        rtf.BeginRow(static_cast<unsigned>(GetRowHeight(range.top + r, 0)) * 1440 / 360, &widths);
        rtf.AddCells(fields.data() + static_cast<std::ptrdiff_t>(r) * cols, static_cast<std::size_t>(cols));
        rtf.EndRow();
    }
    rtf.EndTable();
    std::string rtfBytes = rtf.TakeText();
    rtfBytes += '\0';

    // The table format: a one-table book of the range over this table's
    // styles. A book that cannot carry a text leaves RTF and text alone.
    std::string book;
    bool haveBook = false;
    {
        // Each cell made once as a copy of its source holding its field
        // (over the same styles a cell assignment is the whole copy).
        CTable copy(m_pStyleManager, "A", "");
        {
            NewCellWriter copyCells(copy, rows, cols, 0, 0);
            for (int r = 0; r < rows; ++r) {
                const CCell* cells = rowCells(range.top + r);
                for (int c = 0; c < cols; ++c) {
                    const CCell& source = cells ? cells[c] : GetCell(range.top + r, range.left + c);
                    copyCells.Write(r, c, source, std::move(fields[static_cast<std::size_t>(r) * cols + c]));
                }
            }
            copyCells.Finish();
        }
        nsXMLZelkorBook::XMLZelkorBook writer;
        writer.Init({&copy}, nullptr, nullptr, nullptr);
        std::ostringstream out;
        haveBook = writer.WriteXML(&out);
        if (haveBook) {
            out.put('\0');
            book = std::move(out).str();
        }
    }

    Clipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        MessageBox(kClipOpenMessage, "", MB_OK);
        return false;
    }
    if (!clipboard.Empty()) {
        clipboard.Close();
        MessageBox(kClipEmptyMessage, "", MB_OK);
        return false;
    }
    bool placed = true;
    if (haveBook)
        placed = clipboard.SetData(CLIPBOARD_FORMAT_TABLE, std::move(book)) && placed;
    placed = clipboard.SetData(CLIPBOARD_FORMAT_RTF, rtfBytes) && placed;
    placed = clipboard.SetData(CLIPBOARD_FORMAT_RTF_MIME, std::move(rtfBytes)) && placed;
    placed = clipboard.SetData(CLIPBOARD_FORMAT_TEXT, std::move(text)) && placed;
    clipboard.Close();
    return placed;
}

void CTable::ClearRange(const CRect& range, const char* name)
{
    auto macro = std::make_unique<CommandMacro>(name);
    std::vector<bool> seen(static_cast<std::size_t>(GetRowCount()) * static_cast<std::size_t>(m_nColCount));
    bool any = false;
    for (int row = range.top; row <= range.bottom; ++row) {
        for (int col = range.left; col <= range.right; ++col) {
            const CPoint owner = GetMappingBox(CPoint(col, row));
            const std::size_t at = static_cast<std::size_t>(owner.y) * m_nColCount + owner.x;
            if (at >= seen.size() || seen[at])
                continue;
            seen[at] = true;
            const CCell* cell = GetCellPtr(owner.y, owner.x);
            if (!cell || !(m_bDesignMode || cell->IsStore()))
                continue;
            macro->Add(new CommandSetCellValue(this, owner.y, owner.x, ""));
            any = true;
        }
    }
    if (any)
        Execute(macro.release());
}

void CTable::EditCut()
{
    if (EditCopy()) {
        CRect range;
        if (ClipboardRange(range))
            ClearRange(range, "剪切");
    }
}

void CTable::EditClear()
{
    CRect range;
    if (ClipboardRange(range))
        ClearRange(range, "清除数据");
}

void CTable::EditPaste()
{
    ClipRegisterFormats();
    Clipboard& clipboard = GetClipboard();
    if (!clipboard.Open()) {
        MessageBox(kClipOpenMessage, "", MB_OK);
        return;
    }
    ClipOpenGuard guard(clipboard);
    if (EditPasteFromInnerFormat() == 0)
        EditPasteFromTextFormat();
}

bool CTable::PasteTarget(long long rows, long long cols, CRect& target) const
{
    const long long left = m_FocusCell.x;
    const long long top = m_FocusCell.y;
    const long long right = left + cols - 1;
    const long long bottom = top + rows - 1;
    if (left < 0 || top < 0 || right >= m_nColCount || bottom >= GetRowCount()) {
        MessageBox(Format(kClipPasteMessage, ClipClampInt(bottom + 1), ClipClampInt(right + 1), GetRowCount(),
                          m_nColCount),
                   "", MB_OK);
        return false;
    }
    target = CRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom));
    return true;
}

int CTable::EditPasteFromInnerFormat()
{
    std::string bytes;
    if (!GetClipboard().GetData(CLIPBOARD_FORMAT_TABLE, bytes))
        return 0;
    bytes.resize(std::min(bytes.find('\0'), bytes.size()));

    ClipPasteRoom room;
    room.rows = m_FocusCell.y < 0 ? 0 : static_cast<long long>(GetRowCount()) - m_FocusCell.y;
    room.cols = m_FocusCell.x < 0 ? 0 : static_cast<long long>(m_nColCount) - m_FocusCell.x;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    handlers->registerHandler("Table", new ClipPasteTableFactory(&room));
    // Declared after the register: the tables, which hold the book's style
    // manager, go before the root that the register frees.
    std::vector<std::unique_ptr<CTable>> tables;
    {
        SAXHelper helper(handlers.get());
        std::istringstream in(std::move(bytes));
        // A book the reader refuses pastes nothing; the text is tried next.
        if (!helper.parse(in)) {
            CRect target;
            if (room.tooBig && !PasteTarget(room.bookRows, room.bookCols, target))
                return 1;
            return 0;
        }
        for (CTable* table : root->GetTables())
            tables.emplace_back(table);
    }
    if (tables.empty())
        return 1;

    CTable& source = *tables.front();
    const int rows = source.GetInnerRowCount();
    const int cols = source.GetColumnCount();
    if (rows == 0 || cols == 0)
        return 1;
    CRect target;
    if (!PasteTarget(rows, cols, target))
        return 1;

    auto macro = std::make_unique<CommandMacro>("粘贴");
    if (m_bDesignMode) {
        macro->Add(new CommandCellsSplit(this, target, CommandCellsSplit::SPLIT));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c)
                macro->Add(new CommandCopyCell(this, target.top + r, target.left + c, source.PhyCell(r, c)));
        }
    } else {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const CCell& from = source.PhyCell(r, c);
                const CCell* to = GetCellPtr(target.top + r, target.left + c);
                if (to && to->IsStore() && to->GetDataType() == from.GetDataType())
                    macro->Add(new CommandSetCellValue(this, target.top + r, target.left + c, from.GetText().c_str()));
            }
        }
    }
    m_SelectedRange = target;
    Execute(macro.release());
    return 1;
}

int CTable::EditPasteFromTextFormat()
{
    std::string raw;
    if (!GetClipboard().GetData(CLIPBOARD_FORMAT_TEXT, raw))
        return 0;
    std::string text = ClipValidUtf8(raw);
    raw.clear();
    std::size_t end = text.size();
    while (end > 0 && ClipIsSpace(text[end - 1]))
        --end;
    if (end == 0)
        return 1;
    text.resize(end);
    text += "\r\n";

    // A line ends at "\r\n" or at a line feed alone; a carriage return alone
    // belongs to its field.
    long long cols = 1;
    long long rows = 0;
    bool firstLine = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t' && firstLine)
            ++cols;
        else if (text[i] == '\n') {
            ++rows;
            firstLine = false;
        }
    }
    CRect target;
    if (!PasteTarget(rows, cols, target))
        return 1;

    auto macro = std::make_unique<CommandMacro>("粘贴");
    if (m_bDesignMode)
        macro->Add(new CommandCellsSplit(this, target, CommandCellsSplit::SPLIT));
    int row = target.top;
    int col = target.left;
    std::size_t fieldStart = 0;
    auto endField = [&](std::size_t fieldEnd) {
        if (col <= target.right) {
            const CCell* cell = GetCellPtr(row, col);
            if (cell && (m_bDesignMode || cell->IsStore()))
                macro->Add(new CommandSetCellValue(this, row, col,
                                                   text.substr(fieldStart, fieldEnd - fieldStart).c_str()));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            endField(i);
            ++col;
            fieldStart = i + 1;
        } else if (c == '\n') {
            endField(i > fieldStart && text[i - 1] == '\r' ? i - 1 : i);
            ++row;
            col = target.left;
            fieldStart = i + 1;
        }
    }
    m_SelectedRange = target;
    Execute(macro.release());
    return 1;
}

void CTable::OnDrop(int row, int col, IProperties* field)
{
    if (!field || row < 0 || col < 0 || row >= GetRowCount() || col >= m_nColCount)
        return;
    m_FocusCell = CPoint(col, row);
    m_SelectedRange = CellsOfCell(m_FocusCell);

    auto macro = std::make_unique<CommandMacro>("Drop");
    const CCell* cell = GetCellPtr(row, col);
    if (cell && cell->IsStore() && cell->IsEffective()) {
        macro->Add(new CommandSetCellValue(this, row, col, field->GetString("expression", "").c_str()));
        Properties keys;
        const int type = field->GetInt("dataType", 0);
        keys.SetString(CommandCellsProperty::PROP_dataType, type == 0 ? "text" : type == 1 ? "numeric" : "date");
        if (type == 1)
            keys.SetString(CommandCellsProperty::PROP_floatCount,
                           std::to_string(field->GetInt("decimal", 2)).c_str());
        keys.SetString(CommandCellsProperty::PROP_length, std::to_string(field->GetInt("textLen", 10)).c_str());
        macro->Add(new CommandCellsProperty(this, m_SelectedRange, keys, nullptr));
    } else {
        macro->Add(new CommandSetCellValue(this, row, col, field->GetString("label", "").c_str()));
    }
    Execute(macro.release());
    SetTableDataModified(true);
}
