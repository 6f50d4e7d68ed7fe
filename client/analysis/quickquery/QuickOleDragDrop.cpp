/*
 * Turns drag events on the quick query's two-row design table into commands on that table.
 * OnBeginDrag writes the item and its position into the data source and RunDrag runs the loop,
 * during which OnDragEnter and OnDragOver answer with an effect and OnDrop picks the command. The
 * flag m_bInternalDrag tells a drag begun in the table from one coming from elsewhere, and doubles
 * as the outcome: a drop or a cancel clears it, so if it is still set after the loop, RunDrag
 * tries OnDragEndedOutside. Row 0 holds the filter items and row 1 the output items.
 */
#include "client/analysis/quickquery/QuickOleDragDrop.h"

#include <memory>

#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTableCommands.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"
#include "table/grid/TableWnd.h"

namespace Quarne {

namespace {

constexpr const char* kTextFormat = "text/plain";

// Escape or the right button while the drag loop runs cancels the drag.
class DragCancelFilter : public QObject {
public:
    // Installed on the application object, the filter sees the key or button whichever widget
    // receives it. It lasts as long as this object, which RunDrag keeps in scope just for the drag
    // loop.
    explicit DragCancelFilter(CQuickOleDragDrop* handler) : m_pHandler(handler) { qApp->installEventFilter(this); }
    ~DragCancelFilter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool escape = event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        const bool right = event->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
        if (escape || right) {
            // Clears the internal flag before the loop ends. Were it still set, RunDrag would take
            // the cancel for a release outside the rows and could move or delete the output item.
            m_pHandler->CancelDrag();
            QDrag::cancel();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    CQuickOleDragDrop* m_pHandler;
};

}  // namespace

std::string QueryNodePayload(const Properties& node)
{
    return Text::GbkToUtf8(node.SaveBytes());
}

// The node is loaded before it is checked, so it may hold foreign settings when the result is
// false. Callers must test the result before using it.
bool ReadQueryNodePayload(const QMimeData* data, Properties& node)
{
    if (data == nullptr || !data->hasFormat(QString::fromLatin1(kTextFormat)))
        return false;
    const QByteArray bytes = data->data(QString::fromLatin1(kTextFormat));
    node.LoadBytes(Text::Utf8ToGbk(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    return node.Contains("nodeType") && node.Contains("expression");
}

CQuickOleDragDrop::CQuickOleDragDrop(CTableWnd* window) : m_pWindow(window)
{
    m_pWindow->SetOleDropSource(new COleDropSource());
}

CQuickOleDragDrop::~CQuickOleDragDrop() = default;

// Null when there is no window or when the window shows a table of another class; the drag methods
// then refuse.
CQueryTable* CQuickOleDragDrop::Table() const
{
    return m_pWindow != nullptr ? dynamic_cast<CQueryTable*>(m_pWindow->GetTable()) : nullptr;
}

bool CQuickOleDragDrop::InRows(CPoint point, int firstRow, int lastRow) const
{
    CQueryTable* table = Table();
    // The last row must exist: with a single-row table, the output zone (rows 1 to 1) gives 1 <= 1
    // and is refused.
    if (table == nullptr || table->GetColumnCount() <= 0 || table->GetRowCount() <= lastRow)
        return false;
    // The rectangle is first given in cells, as left column, top row, right column and bottom row,
    // and the result is compared in logical coordinates, hence the conversion of the point.
    const CRect zone = table->GetRectOnCells(CRect(0, firstRow, table->GetColumnCount() - 1, lastRow));
    return zone.PtInRect(m_pWindow->PtToLogic(point));
}

DROPEFFECT CQuickOleDragDrop::OnDragEnter(COleDataObject* data, std::uint32_t /*keyState*/, CPoint point)
{
    CQueryTable* table = Table();
    Properties node;
    if (table == nullptr || table->IsReadOnly() || !ReadQueryNodePayload(data, node))
        return DROPEFFECT_NONE;
    m_ptLast = point;
    if (!m_bInternalDrag)
        return InOutputZone(point) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return InWholeZone(point) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

DROPEFFECT CQuickOleDragDrop::OnDragOver(COleDataObject* data, std::uint32_t /*keyState*/, CPoint point)
{
    // Recorded before any refusal, since OnDragEndedOutside judges by the last point seen here and
    // not by the place of release.
    m_ptLast = point;
    CQueryTable* table = Table();
    Properties node;
    if (table == nullptr || table->IsReadOnly() || !ReadQueryNodePayload(data, node))
        return DROPEFFECT_NONE;
    if (!m_bInternalDrag)
        return InOutputZone(point) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    // An item from the filter row may go to either row. From the output row a dimension may too,
    // but an indicator (nodeType 0) may only be moved within the output row.
    if (m_nSourceRow == 0)
        return InWholeZone(point) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    const bool dimension = node.GetInt("nodeType", 0) != 0;
    return (dimension ? InWholeZone(point) : InOutputZone(point)) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
}

bool CQuickOleDragDrop::OnDrop(COleDataObject* data, DROPEFFECT /*dropEffect*/, CPoint point)
{
    CQueryTable* table = Table();
    Properties node;
    if (table == nullptr || table->IsReadOnly() || !ReadQueryNodePayload(data, node))
        return false;
    std::vector<QuickProperties*>& filter = table->GetFirstRowItems();
    std::vector<QuickProperties*>& output = table->GetSecondRowItems();
    if (!CheckFloat(node, output))
        return false;
    // Only a drop on a cell of the two rows does something.
    if (!InWholeZone(point))
        return false;
    // The zone test covers the two rows as a whole; this finds the single cell, with x as the
    // column and y as the row.
    const CPoint cell = table->CellAtPoint(m_pWindow->PtToLogic(point));
    const int row = cell.y;
    const int col = cell.x;
    if (row < 0 || row > 1 || col < 0)
        return false;

    ZelkorTable::Command* command = nullptr;
    // Within one row the items swap, across rows the item moves. From row 1, column 2, a drop on
    // row 1, column 0 gives CommandSwapCells(table, 2, 0, 1), and a drop on row 0, column 3 gives
    // CommandMoveCell(table, 1, 2, 3).
    if (m_bInternalDrag) {
        const int sourceRow = node.GetInt("row", -1);
        const int sourceCol = node.GetInt("col", -1);
        if (sourceRow != 0)
            command = row == 1 ? static_cast<ZelkorTable::Command*>(new CommandSwapCells(table, sourceCol, col, 1))
                               : new CommandMoveCell(table, 1, sourceCol, col);
        else
            command = row != 0 ? static_cast<ZelkorTable::Command*>(new CommandMoveCell(table, 0, sourceCol, col))
                               : new CommandSwapCells(table, sourceCol, col, 0);
        // Marks the drop as taken, so RunDrag does not go on to treat the item as dragged out.
        m_bInternalDrag = false;
    } else if (node.GetInt("nodeType", 0) != 0) {
        // The filter row is searched first, and the output row only when that finds nothing. A
        // match in the filter row moves to the output row, a match in the output row swaps with
        // the target column.
        const int inFilter = FindEqualItem(filter, node);
        const int inOutput = inFilter < 0 ? FindEqualItem(output, node) : -1;
        if (inFilter >= 0)
            command = new CommandMoveCell(table, 0, inFilter, col);
        else if (inOutput >= 0)
            command = new CommandSwapCells(table, inOutput, col, 1);
        // A dimension neither row holds is no node of this design.
    } else {
        const int inOutput = FindEqualItem(output, node);
        command = inOutput >= 0 ? static_cast<ZelkorTable::Command*>(new CommandSwapCells(table, inOutput, col, 1))
                                : new CommandSetCell(table, col, new QuickProperties(node));
    }
    if (command == nullptr)
        return false;
    table->Execute(command);
    Changed();
    return true;
}

int CQuickOleDragDrop::OnBeginDrag(int row, int col, int /*a*/, int /*b*/)
{
    CQueryTable* table = Table();
    COleDataSource* source = m_pWindow != nullptr ? m_pWindow->GetOleDataSource() : nullptr;
    if (table == nullptr || source == nullptr || row < 0 || row > 1 || col < 0)
        return 0;
    std::vector<QuickProperties*>& items = table->GetRowItems(row == 1);
    if (static_cast<std::size_t>(col) >= items.size() || items[static_cast<std::size_t>(col)]->IsEmpty())
        return 0;
    QuickProperties* item = items[static_cast<std::size_t>(col)];
    // The position travels inside the payload, and OnDrop reads it back as the source cell. It
    // must be set before QueryNodePayload turns the item into text.
    item->SetInt("row", row);
    item->SetInt("col", col);
    m_nSourceRow = row;
    m_nSourceCol = col;
    // Drops what an earlier drag left in the source before the new text is cached.
    source->Empty();
    source->CacheData(kTextFormat, QueryNodePayload(*item));
    RunDrag();
    return 1;
}

void CQuickOleDragDrop::RunDrag()
{
    // Must be set before the loop starts, because OnDragOver and OnDrop choose their rules by it
    // while the loop runs.
    m_bInternalDrag = true;
    if (m_runDrag) {
        m_runDrag();
    } else if (QWidget* window = m_pWindow->GetWindow()) {
        DragCancelFilter cancel(this);
        (void)m_pWindow->GetOleDataSource()->DoDragDrop(window, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }
    // Released where the table took no drop: the item may leave its row.
    if (m_bInternalDrag)
        (void)OnDragEndedOutside();
    m_bInternalDrag = false;
    m_nSourceRow = -1;
    m_nSourceCol = -1;
}

// Applies to items from the output row only; a filter item released elsewhere stays where it is.
bool CQuickOleDragDrop::OnDragEndedOutside()
{
    CQueryTable* table = Table();
    if (table == nullptr || m_nSourceRow != 1 || InOutputZone(m_ptLast))
        return false;
    std::vector<QuickProperties*>& output = table->GetSecondRowItems();
    if (output.empty() || m_nSourceCol < 0 || static_cast<std::size_t>(m_nSourceCol) >= output.size())
        return false;
    m_bInternalDrag = false;
    // A dimension goes to the column of the last filter item: with 3 items that is column 2, and
    // with none it is held at 0 instead of -1.
    const std::size_t filterCount = table->GetFirstRowItems().size();
    ZelkorTable::Command* command = nullptr;
    if (output[static_cast<std::size_t>(m_nSourceCol)]->GetInt("nodeType", 0) != 0)
        command = new CommandMoveCell(table, 1, m_nSourceCol, std::max<int>(static_cast<int>(filterCount) - 1, 0));
    else
        command = new CommandDeleteCell(table, 1, m_nSourceCol);
    table->Execute(command);
    Changed();
    return true;
}

void CQuickOleDragDrop::Changed()
{
    if (m_pWindow != nullptr)
        if (QWidget* window = m_pWindow->GetWindow())
            window->update();
    if (m_onChange)
        m_onChange();
}

int CQuickOleDragDrop::FindEqualItem(const std::vector<QuickProperties*>& items, const Properties& node)
{
    // The defaults differ from those used for the items below, so a setting missing on both sides
    // does not count as equal.
    const std::string label = node.GetString("label", "a");
    const int type = node.GetInt("nodeType", -1);
    const std::string expression = node.GetString("expression", "a");
    for (std::size_t i = 0; i < items.size(); ++i) {
        const QuickProperties* item = items[i];
        if (item->GetString("label", "") == label && item->GetInt("nodeType", 0) == type &&
            item->GetString("expression", "") == expression)
            return static_cast<int>(i);
    }
    return -1;
}

bool CQuickOleDragDrop::CheckFloat(const Properties& node, const std::vector<QuickProperties*>& output)
{
    if (!node.GetBool("isfloat", false))
        return true;
    // The defaults for the node and the items differ on purpose of the comparison: if both lack a
    // tableid, "_a" meets "_b" and the user is asked. The first float item that differs settles
    // the answer, so the question appears at most once.
    const std::string table = node.GetString("tableid", "_a");
    const std::string row = node.GetString("floatrow", "-1");
    for (const QuickProperties* item : output) {
        if (!item->GetBool("isfloat", false))
            continue;
        if (item->GetString("tableid", "_b") != table || item->GetString("floatrow", "-2") != row)
            return MessageBox("警告: 系统检测到您所要查询的浮动指标不在同一浮动区域,\t\t\t\t\t\t因此系统将不能保证查询结果"
                              "正确性! 请问继续吗?",
                              "", MB_ICONWARNING | MB_YESNO) == IDYES;
    }
    return true;
}

// Adds to both containers without clearing them. A table with a negative or missing floatrow
// enters the set but not the map, and with several items the last row wins: rows 3 and then 5
// leave 5.
void CQuickOleDragDrop::CollectFloatTables(const std::vector<QuickProperties*>& items, std::set<std::string>& tables,
                                           std::map<std::string, int>& rows)
{
    for (const QuickProperties* item : items) {
        const std::string table = item->GetString("tableid", "");
        if (!item->GetBool("isfloat", false) || table.empty())
            continue;
        tables.insert(table);
        const int row = item->GetInt("floatrow", -1);
        if (row >= 0)
            rows[table] = row;
    }
}

}  // namespace Quarne
