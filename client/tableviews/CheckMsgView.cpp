/*
 * Shows audit results as text and ties each message line to the table cells it names.
 * ShowAuditResults takes the results over, writes the lines and records in m_entries which text
 * range belongs to which message. A click selects its line; GoToMessageAt then finds the message
 * by position, makes the results' unit current if need be and sends hint 6 for one cell through
 * the document. The entries, the highlighted message and the current cell all point into
 * m_results, so Unmark has to send hint 5 before those results are deleted.
 */
#include "client/tableviews/CheckMsgView.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "report/unit/IUnitManager.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/Table.h"

void (*CCheckMsgView::s_pPrintLines)(const std::vector<std::string>&) = nullptr;
void (*CCheckMsgView::s_pTextPrinter)(const std::vector<std::string>&) = nullptr;

namespace {

// A COLORREF keeps red in its lowest byte, the reverse of Qt's QRgb, so the channels are taken out
// one by one: RGB(250, 0, 0) is 0x0000FA, which would be blue as a QRgb. A link gets the anchor
// property but no address, because clicks are resolved by text position.
QTextCharFormat CheckMsgFormat(COLORREF color, bool bold, bool link)
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("宋体")});
    format.setFontPointSize(10);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setForeground(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    format.setFontUnderline(link);
    format.setAnchor(link);
    return format;
}

QString CheckMsgText(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

CCheckMsgView::CCheckMsgView(DocumentGetter document, QWidget* parent)
    : QTextEdit(parent), m_document(std::move(document))
{
    setObjectName(QStringLiteral("221"));
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("宋体")});
    base.setFontPointSize(9);
    m_plain = base;
    setCurrentCharFormat(base);
    setReadOnly(true);
    m_link1 = CheckMsgFormat(RGB(0, 128, 128), false, true);
    m_count = CheckMsgFormat(RGB(250, 0, 0), false, false);
    m_link2 = CheckMsgFormat(RGB(0, 0, 200), false, true);
    m_heading = CheckMsgFormat(RGB(0, 0, 0), true, false);

    AddCommand(32916, [this] { selectAll(); });
    AddCommand(32915, [this] { copy(); });
    AddCommand(40243, [this] { clear(); });
    AddCommand(40239, [this] { PrintText(); });
    // Previous and next error: answered, with no behaviour of their own.
    AddCommand(40900, [] {});
    AddCommand(40901, [] {});
    AddCommand(40242, [] {});
}

CCheckMsgView::~CCheckMsgView()
{
    // The red cells go first: telling the views joins the document again.
    ClearResults();
    // Only the document open now is reached; one gone is never touched.
    if (CFhBaseDoc* document = m_document ? m_document() : nullptr)
        document->RemoveView(this);
}

// Gives the open document, or null when there is none. The destructor calls the getter itself
// instead, as joining the views there would undo its leaving.
CFhBaseDoc* CCheckMsgView::Document()
{
    CFhBaseDoc* document = m_document ? m_document() : nullptr;
    // The open document, which may be a new one (even at the address of
    // the last): the pane joins its views once.
    if (document) {
        const auto& views = document->GetViews();
        if (std::find(views.begin(), views.end(), this) == views.end())
            document->AddView(this);
    }
    return document;
}

void CCheckMsgView::ClearResults()
{
    // The cells of the message picked last lose their red before it goes.
    Unmark();
    m_strResultsUnit.clear();
    for (CAuditResult* result : m_results)
        delete result;
    m_results.clear();
    m_entries.clear();
    m_pHighlighted = nullptr;
    m_pCurrentCell = nullptr;
}

// Covers the errors and warnings of every held result, not just the highlighted message. Each
// reference is checked against the open document's tables before its m_pTable is followed, since
// the results can outlive the document they were made for.
void CCheckMsgView::ClearCellAuditFlags()
{
    CFhBaseDoc* document = Document();
    if (!document)
        return;
    for (const CAuditResult* result : m_results)
        for (const auto* list : {&result->getErrors(), &result->getWarnings()})
            for (const CAuditResult::AuditInfo* info : *list)
                for (const auto& ref : info->m_cells)
                    if (IsOpenAuditCell(document->GetTables(), ref.get()))
                        ref->m_pTable->GetCell(ref->m_nRow, ref->m_nCol).SetAuditErrorFlag(0);
}

void CCheckMsgView::Append(QTextCursor& cursor, const QString& text, const QTextCharFormat& format)
{
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text, format);
}

void CCheckMsgView::ShowAuditResults(std::vector<CAuditResult*> results)
{
    // The old results are deleted here, so the vector passed in must not hold pointers the pane
    // already owns.
    ClearResults();
    m_results = std::move(results);
    clear();
    CFhBaseDoc* document = Document();
    m_strResultsUnit = document != nullptr ? document->GetCurrentUnitKey() : std::string();
    bool anyMessage = false;
    // One cursor and one edit block: a pane of many thousand lines builds
    // without a layout per line.
    QTextCursor cursor(this->document());
    cursor.beginEditBlock();
    for (const CAuditResult* result : m_results) {
        CTable* table = document ? document->FindTable(result->getTableID()) : nullptr;
        const std::string title =
            table ? table->GetTableName() + "(" + table->GetTableID() + ")" : std::string("表间审核公式");
        const std::string rule(20, '-');
        Append(cursor, CheckMsgText(rule + title + rule + "\n"), m_heading);
        const struct {
            const std::vector<CAuditResult::AuditInfo*>& list;
            const char* countLine;
        } groups[] = {{result->getErrors(), "%d条错误:\n"}, {result->getWarnings(), "%d条警告:\n"}};
        for (const auto& group : groups) {
            if (group.list.empty())
                continue;
            anyMessage = true;
            Append(cursor, CheckMsgText(Format(group.countLine, static_cast<int>(group.list.size()))), m_count);
            for (std::size_t i = 0; i < group.list.size(); ++i) {
                const int number = static_cast<int>(i) + 1;
                cursor.movePosition(QTextCursor::End);
                // The range excludes end and covers the line break. When no table is found, the
                // first heading takes 20 + 6 + 20 + 1 = 47 positions and a count line for 2 errors
                // 6 more, so the first message starts at 53; a text of 10 characters adds 5 + 10 +
                // 1 = 16, which gives end 69.
                const int start = cursor.position();
                Append(cursor, CheckMsgText(Format("->%d. ", number) + group.list[i]->m_strMsg + "\n"),
                       number % 2 ? m_link1 : m_link2);
                m_entries.push_back({start, cursor.position(), group.list[i]});
            }
        }
        if (result->getErrors().empty() && result->getWarnings().empty())
            Append(cursor, QStringLiteral("审核通过\n"), m_plain);
    }
    cursor.endEditBlock();
    viewport()->setCursor(anyMessage ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextCursor start(this->document());
    start.movePosition(QTextCursor::Start);
    setTextCursor(start);
}

void CCheckMsgView::SendHint(long hint, const AuditCellRef* cell)
{
    CFhBaseDoc* document = Document();
    if (!document || !m_pHighlighted)
        return;
    AuditMessage object{m_pHighlighted, cell};
    document->UpdateAllViews(this, hint, &object);
}

// A new message starts at its first cell; the same message moves on by one and wraps, so with
// three cells repeated clicks give 0, 1, 2, 0. After Unmark the walk starts over. Positions
// outside the entries, such as headings and count lines, are ignored.
void CCheckMsgView::GoToMessageAt(int position)
{
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(), [position](const MessageEntry& e) {
        return e.start <= position && position < e.end;
    });
    if (entry == m_entries.end())
        return;
    if (!MakeResultsUnitCurrent())
        return;
    const auto& cells = entry->message->m_cells;
    const AuditCellRef* next = nullptr;
    if (entry->message == m_pHighlighted) {
        const auto current = std::find_if(cells.begin(), cells.end(),
                                          [this](const auto& ref) { return ref.get() == m_pCurrentCell; });
        if (current != cells.end() && current + 1 != cells.end())
            next = (current + 1)->get();
        else if (!cells.empty())
            next = cells.front().get();
    } else {
        // Hint 5 must go out while m_pHighlighted is still the old message, since SendHint puts
        // that pointer in the object.
        if (m_pHighlighted)
            SendHint(5, nullptr);
        m_pHighlighted = entry->message;
        next = cells.empty() ? nullptr : cells.front().get();
    }
    m_pCurrentCell = next;
    if (m_pCurrentCell)
        SendHint(6, m_pCurrentCell);
}

void CCheckMsgView::OnUpdate(CDocView* /*sender*/, long hint, void* object)
{
    // A hint 5 without an object names no message, so the pane sends it again with its own. The
    // resent hint carries an object, which keeps this branch from answering itself.
    if (hint == 5 && !object && m_pHighlighted)
        SendHint(5, nullptr);
    // Another unit's figures in the tables: no red cell of these results.
    if ((hint == 1 || hint == 3) && m_pHighlighted) {
        CFhBaseDoc* document = Document();
        if (document != nullptr && document->GetCurrentUnitKey() != m_strResultsUnit)
            Unmark();
    }
}

void CCheckMsgView::Unmark()
{
    if (m_pHighlighted != nullptr)
        SendHint(5, nullptr);
    m_pHighlighted = nullptr;
    m_pCurrentCell = nullptr;
}

bool CCheckMsgView::MakeResultsUnitCurrent()
{
    auto* document = dynamic_cast<CQuorbinDoc*>(Document());
    if (document == nullptr || m_strResultsUnit.empty() || document->GetCurrentUnitKey() == m_strResultsUnit)
        return true;
    IUnitManager* units = document->GetUnitManager();
    if (units == nullptr || !units->IsUnitExisted(m_strResultsUnit.c_str()))
        return false;
    // Saving comes first, while the other unit's key and figures are still in place. If it fails,
    // the method leaves before it changes the key or clears the tables.
    if (!document->SaveModifiedUnit())
        return false;
    // The key changes before hints 1 and 3 go out, so OnUpdate finds the results' unit current and
    // keeps the highlight.
    document->SetCurrentUnitKey(m_strResultsUnit);
    document->ClearAllTables();
    (void)document->LoadUnitData();
    document->UpdateAllViews(nullptr, 1);
    document->UpdateAllViews(nullptr, 3);
    if (CTaskDocumentHost* host = document->GetHost())
        (void)host->SendToUnitPanes(1127, 0, 0);
    return true;
}

long CCheckMsgView::OnPaneMessage(unsigned message, unsigned long /*wParam*/, long /*lParam*/)
{
    if (message == 0x469)
        clear();
    return 0;
}

void CCheckMsgView::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first because it moves the text cursor to the click, and the line is
    // read from that cursor.
    QTextEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QTextBlock line = textCursor().block();
    if (!line.isValid())
        return;
    QTextCursor selection(line);
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(selection);
    // The line's start is passed, so the column clicked does not matter. A message with a line
    // break in its text is still found, as its later lines begin inside the same range.
    GoToMessageAt(line.position());
}

void CCheckMsgView::mouseDoubleClickEvent(QMouseEvent* /*event*/)
{
    // The press before it has selected the line, so this counts as one more click on that line.
    // The base class is not called, so its word selection does not replace the line's.
    GoToMessageAt(textCursor().selectionStart());
}

void CCheckMsgView::contextMenuEvent(QContextMenuEvent* event)
{
    // Menu 343, "RichEdit_Print".
    QMenu menu(this);
    const struct {
        unsigned id;
        const char* text;
    } items[] = {{32916, "全部选择(&S)"}, {32915, "拷贝(&C)"}, {40243, "清空错误信息(&D)"}, {0, nullptr},
                 {40239, "打印审核信息(&P)"}};
    for (const auto& item : items) {
        if (!item.text) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::number(item.id));
        const unsigned id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { (void)OnCommand(id); });
    }
    menu.exec(event->globalPos());
}

void CCheckMsgView::PrintText()
{
    // Every line break ends a line; text after the last one is not printed.
    const std::string text = toPlainText().toStdString();
    std::vector<std::string> lines;
    std::size_t from = 0;
    // For "a\n\nb\nc" the lines are "a", an empty one and "b"; from ends at 5, where "c" is left
    // out. The lines ShowAuditResults writes all end in a break, so they are all printed.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    if (s_pPrintLines)
        s_pPrintLines(lines);
    else if (s_pTextPrinter)
        s_pTextPrinter(lines);
}
