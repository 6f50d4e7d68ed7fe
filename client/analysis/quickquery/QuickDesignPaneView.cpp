/*
 * Shows the quick query's design table in a grid and turns edits of it into query runs. Menu
 * commands and nodes added from the tree change the table through command objects in RunCommand,
 * while drops and value choices change it by their own paths; these paths meet in OnRunQuery,
 * which has the document write a template and script and passes them to the request handler. The
 * value choice works on the item's own set of chosen values, offered from the unit tree, a code
 * dictionary or a one-cell report run over the units. The grid's focus cell is shared state: the
 * menu sets it and the delete and select commands read it.
 */
#include "client/analysis/quickquery/QuickDesignPaneView.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QWidget>

#include "client/analysis/quickquery/QueryTable.h"
#include "client/analysis/quickquery/QueryTableCommands.h"
#include "client/analysis/quickquery/QuickDesignDoc.h"
#include "client/analysis/quickquery/QuickOleDragDrop.h"
#include "client/analysis/quickquery/QuickProperties.h"
#include "client/analysis/quickquery/QuickQueryRequest.h"
#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/ArrayTreeBuilder.h"
#include "client/tableviews/DictTreeBuilder.h"
#include "client/units/dialogs/DlgScalarSel.h"
#include "platform/gdi/Dc.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "query/ScriptFloatReportDataSource.h"
#include "query/ScriptReportDataSource.h"
#include "report/factory/DBFScriptDataSource.h"
#include "report/script/ScriptFhEngine.h"
#include "report/unit/IUnitManager.h"
#include "reportengine/JsReportEngine.h"
#include "reportengine/ReportEngine.h"
#include "reportengine/ReportTemplate.h"
#include "table/Cell.h"
#include "table/CommandCellsProperty.h"
#include "table/Diction.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TextWidthMemo.h"
#include "table/editor/CellEditor.h"
#include "table/editor/CellEditorFactory.h"
#include "table/grid/TableEditWnd.h"

namespace Quarne {

namespace {

// The numbers under which OnInitialUpdate registers the two editors with the grid's editor
// factory.
constexpr int kDimensionEditor = 5;
constexpr int kMeasureEditor = 6;

// The editors of the design cells open no window: a dimension cell's
// editor opens the value choice when its arrow was pressed, a measure
// cell's does nothing.
class DimCellEditor : public ZelkorTable::CellEditor {
public:
    explicit DimCellEditor(CQuickDesignPaneView* view) : m_pView(view) {}
    bool CreateEditor(QWidget*, unsigned) override { return true; }
    // Runs the modal choice from inside the activation and then returns null, so the grid gets no
    // editor window to place or to read a value from. The arrow test is on, so a press elsewhere
    // in the cell leaves the values alone.
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect) override
    {
        SetCell(table, row, col);
        m_pView->ChooseValues(row, col, true);
        return nullptr;
    }
    std::string GetValue() const override { return {}; }

private:
    CQuickDesignPaneView* m_pView;
};

class MeaCellEditor : public ZelkorTable::CellEditor {
public:
    bool CreateEditor(QWidget*, unsigned) override { return true; }
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect) override
    {
        SetCell(table, row, col);
        return nullptr;
    }
    std::string GetValue() const override { return {}; }
};

// Counts the nodes of every level that the builder reports, and gives 0 for a null builder.
// ChooseValues compares this with the size of the chosen set to recognise a full selection.
int NodeCount(ITreeNodeBuilder* builder)
{
    std::vector<ITreeNodeBuilder::Node*> nodes;
    if (builder != nullptr)
        builder->GetAllNodes(nodes);
    return static_cast<int>(nodes.size());
}

}  // namespace

// The grid of the pane: the blue line under the filter row, the pane's
// menu on a right click.
class CQuickDesignPaneView::CQueryTableWnd : public CTableEditWnd {
public:
    explicit CQueryTableWnd(CQuickDesignPaneView* view) : m_pView(view) {}

    // Paints after the base class so that the line lies over the cells. The position is worked out
    // in window pixels, which lets the line run the full window width past the last column, and is
    // then converted to logical units for the device context; the 4 added on both sides is
    // therefore in logical units.
    void OnDraw(CDC* dc, CRect paint) override
    {
        CTableEditWnd::OnDraw(dc, paint);
        CTable* table = GetTable();
        QWidget* window = GetWindow();
        // A table without rows or columns has no first row to measure, so only the base drawing is
        // done.
        if (table == nullptr || window == nullptr || table->GetRowCount() < 1 || table->GetColumnCount() < 1)
            return;
        const CRect first = table->GetRectOnCells(CRect(0, 0, table->GetColumnCount() - 1, 0));
        const int y = PtToScreen(CPoint(first.left, first.bottom)).y;
        CRect line(0, y, window->width(), y);
        dc->DPtoLP(&line);
        line.top -= 4;
        line.bottom += 4;
        dc->FillSolidRect(line, RGB(0, 0, 255));
    }
    // Builds the menu for the clicked point, which also moves the focus cell there, and runs it
    // modally. The command number travels in the action's data; leaving the menu without a choice
    // gives a null action and nothing happens.
    void OnRButtonDown(unsigned /*flags*/, CPoint point) override
    {
        std::unique_ptr<QMenu> menu = m_pView->CreateContextMenu(point);
        QWidget* window = GetWindow();
        if (!menu || window == nullptr)
            return;
        if (QAction* chosen = menu->exec(window->mapToGlobal(QPoint(point.x, point.y))))
            m_pView->OnMenuCommand(chosen->data().toUInt());
    }
    // Left empty because the right-button press has already shown the menu; passing this event on
    // could bring up a second one.
    void OnContextMenu(CPoint) override {}

private:
    CQuickDesignPaneView* m_pView;
};

// The grid receives this view while the view is still under construction, so the grid's
// constructor may do no more than keep the pointer.
CQuickDesignPaneView::CQuickDesignPaneView(CQuickDesignDoc* document, QWidget* parent)
    : CBaseView(document, std::make_unique<CQueryTableWnd>(this), parent), m_pDesignDoc(document)
{
    setObjectName(QStringLiteral("282"));
    AddCommand(40520, [this] { OnSelectValues(); });
    AddCommand(40521, [this] { OnDeleteItem(); });
}

CQuickDesignPaneView::~CQuickDesignPaneView() = default;

CQueryTable* CQuickDesignPaneView::GetDesignTable() const
{
    return m_pDesignDoc != nullptr ? m_pDesignDoc->GetDesignTable() : nullptr;
}

// Sets up the grid once the base class has done its own part: colours, the two cell editors, then
// drag and drop.
void CQuickDesignPaneView::OnInitialUpdate()
{
    CBaseView::OnInitialUpdate();
    CTableEditWnd* window = GetEditWnd();
    window->EnableDisplayRules(false);
    const QColor shadow = QApplication::palette().color(QPalette::Dark);
    window->SetBackColor(RGB(shadow.red(), shadow.green(), shadow.blue()));
    ZelkorTable::CellEditorFactory* editors = window->GetCellEditorFactory();
    if (editors != nullptr) {
        auto* measure = new MeaCellEditor();
        // The factory takes the editor over only when the registration succeeds; after a refusal
        // it is still owned here and has to be deleted.
        if (!editors->RegisterCellEditor(kMeasureEditor, measure))
            delete measure;
        auto* dimension = new DimCellEditor(this);
        if (!editors->RegisterCellEditor(kDimensionEditor, dimension))
            delete dimension;
    }
    // The null test keeps a second initial update from installing another handler, data source and
    // drop target. The pointer kept in the view is a plain reference to what the window was given.
    if (m_pDragDrop == nullptr) {
        m_pDragDrop = new CQuickOleDragDrop(window);
        // Drops do not pass through RunCommand, so they need this handler to start the query.
        m_pDragDrop->SetChangeHandler([this] { OnRunQuery(); });
        window->SetOleDragDrop(m_pDragDrop);
        window->SetOleDataSource(new COleDataSource());
        window->SetOleDropTarget(new COleDropTargetEx());
        window->EnableOleDrag(true);
        window->EnableOleDrop(true);
    }
}

// The design hint is handled completely here and does not reach the base class; other hints go on
// to it unchanged.
void CQuickDesignPaneView::OnUpdate(CDocView* sender, long hint, void* hintObject)
{
    if (hint == CQuickDesignDoc::kRunQueryHint) {
        RepaintView();
        OnRunQuery();
        return;
    }
    CBaseView::OnUpdate(sender, hint, hintObject);
}

// The common way for a menu or tree change: execute, repaint, query again. The design table must
// exist, which the callers check before they create the command. The command object is handed to
// the table.
void CQuickDesignPaneView::RunCommand(ZelkorTable::Command* command)
{
    GetDesignTable()->Execute(command);
    RepaintView();
    OnRunQuery();
}

// Builds a fresh request from the present design and calls the handler synchronously. The request
// borrows the template table, the fitting device and the width memo, so a handler that needs the
// table after it returns must have made its own copy or result by then.
void CQuickDesignPaneView::OnRunQuery()
{
    CQueryTable* design = GetDesignTable();
    if (design == nullptr)
        return;
    QuickQueryRequest request;
    std::set<std::string> floatTables;
    std::map<std::string, int> floatRows;
    CQuickOleDragDrop::CollectFloatTables(design->GetSecondRowItems(), floatTables, floatRows);
    // Two float tables T1 and T2 give the property the text T1,T2. Without one the property stays
    // absent, and since the document's properties are replaced as a whole just below, a list from
    // an earlier run does not linger there.
    if (!floatTables.empty()) {
        std::string joined;
        for (const std::string& id : floatTables)
            joined += (joined.empty() ? "" : ",") + id;
        request.properties.SetString("report.floattables", joined.c_str());
    }
    *m_pDesignDoc->GetProperties() = request.properties;
    // The table belongs to this function and dies at its end, while the request holds only the
    // bare pointer; this declaration must therefore stay outside the block that fills the request.
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "A", "A");
    if (m_pDesignDoc->PrepareQuery(table.get(), &request.script, &request.dimensionColumns, &request.columnTypes) ==
        1) {
        request.templates.push_back(table.get());
        CTableEditWnd* window = GetEditWnd();
        // One fitting device for every run at the window's resolution: the
        // window sets all of its mapping each time, and a fit leaves no font
        // selected in it.
        const int ppi = window->GetDrawInfo().ppiX;
        if (!m_pFitDC || m_pFitDC->GetDeviceCaps(LOGPIXELSX) != ppi)
            m_pFitDC = std::make_unique<CImageDC>(1, 1, ppi);
        window->OnPrepareDC(m_pFitDC.get());
        request.dc = m_pFitDC.get();
        if (!m_pFitWidths)
            m_pFitWidths = std::make_unique<ZelkorTable::TextWidthMemo>();
        request.widths = m_pFitWidths.get();
    }
    // The handler is called even when no template was prepared. An emptied output row thus arrives
    // as a request without templates, and the receiver has to cope with that list being empty.
    if (m_onRequest)
        m_onRequest(request);
}

// Looks for an equal item before adding one, first in the filter row and then in the output row,
// so a node already in the design is shifted and not doubled. A node that fails the float check
// against the present output row changes nothing.
void CQuickDesignPaneView::OnAddNode(ITreeNodeBuilder::Node* node)
{
    CQueryTable* design = GetDesignTable();
    if (node == nullptr || design == nullptr)
        return;
    auto item = std::make_unique<QuickProperties>(node->properties);
    if (!CQuickOleDragDrop::CheckFloat(*item, design->GetSecondRowItems()))
        return;
    // The index just behind the last output item: with three items it is 3, the place a new item
    // takes.
    const int end = static_cast<int>(design->GetSecondRowItems().size());
    const int inFilter = CQuickOleDragDrop::FindEqualItem(design->GetFirstRowItems(), *item);
    const int inOutput = inFilter < 0 ? CQuickOleDragDrop::FindEqualItem(design->GetSecondRowItems(), *item) : -1;
    // Only the last branch gives the new item away with release(). In the other two the design's
    // existing item, with its chosen values, is the one that moves, and the temporary copy is
    // freed on return.
    if (inFilter >= 0)
        RunCommand(new CommandMoveCell(design, 0, inFilter, end));
    else if (inOutput >= 0)
        RunCommand(new CommandSwapCells(design, inOutput, end, 1));
    else
        RunCommand(new CommandSetCell(design, end, item.release()));
}

// Works on the output row alone. The focus cell may lie on a column that holds no item, so the
// column is tested against the item list before it is used.
void CQuickDesignPaneView::OnDeleteItem()
{
    CQueryTable* design = GetDesignTable();
    if (design == nullptr || design->m_FocusCell.y != 1)
        return;
    const std::vector<QuickProperties*>& output = design->GetSecondRowItems();
    const int col = design->m_FocusCell.x;
    if (col < 0 || static_cast<std::size_t>(col) >= output.size())
        return;
    const int filterCount = static_cast<int>(design->GetFirstRowItems().size());
    // A dimension goes back to the filter row and keeps its place in the design, whereas a measure
    // is removed. The target index is the last filter item: 2 when the filter row has three items,
    // and 0 when it has one or none.
    if (output[static_cast<std::size_t>(col)]->GetInt("nodeType", 0) != 0)
        RunCommand(new CommandMoveCell(design, 1, col, std::max(filterCount - 1, 0)));
    else
        RunCommand(new CommandDeleteCell(design, 1, col));
}

// The menu form of the value choice. The attribute test turns away measure cells and empty places,
// and the arrow test is off because the command did not come from a press on the arrow.
void CQuickDesignPaneView::OnSelectValues()
{
    CQueryTable* design = GetDesignTable();
    if (design == nullptr)
        return;
    const CPoint focus = design->m_FocusCell;
    const CCell* cell = design->GetCellPtr(focus.y, focus.x);
    if (cell == nullptr || !cell->GetAttribute(CQueryTable::kDimensionBit))
        return;
    ChooseValues(focus.y, focus.x, false);
}

// Finds the item of the cell, offers its possible values in a dialog and stores the selection back
// into the item. Leaving the dialog without OK changes nothing and starts no query.
void CQuickDesignPaneView::ChooseValues(int row, int col, bool arrowTest)
{
    CQueryTable* design = GetDesignTable();
    CTableEditWnd* window = GetEditWnd();
    if (design == nullptr || row < 0 || row > 1 || col < 0)
        return;
    const CRect box = design->GetRectOnBox(CPoint(col, row));
    const CPoint topLeft = window->PtToScreen(CPoint(box.left, box.top));
    const CPoint bottomRight = window->PtToScreen(CPoint(box.right, box.bottom));
    if (arrowTest) {
        // The arrow: the rightmost strip, a scroll bar wide, in the middle
        // band of the cell.
        const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        CRect arrow(bottomRight.x - barWidth - 1, topLeft.y, bottomRight.x, bottomRight.y);
        // In a tall cell the arrow is a square in the middle: with a bar width of 16 and a cell
        // from 0 to 40, the middle is 20 and the band runs from 12 to 28. A cell no higher than
        // the bar keeps its full height as the target.
        if (arrow.Height() > barWidth) {
            const int middle = (arrow.top + arrow.bottom) / 2;
            arrow.top = middle - barWidth / 2;
            arrow.bottom = arrow.top + barWidth;
        }
        if (!arrow.PtInRect(window->GetLButtonDownPoint()))
            return;
    }
    std::vector<QuickProperties*>& items = design->GetRowItems(row == 1);
    if (static_cast<std::size_t>(col) >= items.size())
        return;
    QuickProperties* item = items[static_cast<std::size_t>(col)];
    CQuorbinDoc* task = m_pDesignDoc->GetTaskDocument();
    if (task == nullptr)
        return;

    // The dialog is placed at the lower left corner of the cell, in global screen coordinates; the
    // cell corners so far were relative to the grid's window.
    const QPoint below = window->GetWindow()->mapToGlobal(QPoint(topLeft.x, bottomRight.y));
    CDlgScalarSel dialog(this);
    dialog.m_ptPos = CPoint(below.x(), below.y());
    dialog.m_setSelected = item->GetValues();
    const std::string expression = item->GetString("expression", "");
    const std::string name = item->GetString("dictname", "");
    // Holds a builder made here and has to outlive the dialog, which uses it through the plain
    // pointer. The unit tree builder comes from the task and is not owned, so it is never put in
    // here.
    std::unique_ptr<ITreeNodeBuilder> own;
    ITreeNodeBuilder* builder = nullptr;
    bool allMeansNone = true;
    {
        // The block ends the wait cursor before the dialog opens; only the gathering of the values
        // is the slow part.
        CWaitCursor wait;
        if (Text::EqualsNoCase(expression, "FM.UNITID")) {
            builder = task->GetUnitTreeBuilder();
        } else if (name.empty()) {
            std::set<std::string> values;
            const std::string floatTable = item->GetBool("isfloat", false) ? item->GetString("tableid", "") : "";
            // Either a refused run or an expression without a non-empty value ends the choice
            // before a dialog is shown.
            if (!CollectDistinctValues(expression, values, floatTable) || values.empty())
                return;
            own = std::make_unique<CArrayTreeBuilder>(std::vector<std::string>(values.begin(), values.end()));
            builder = own.get();
            // A full selection of found values stays a restriction. The list leaves out empty
            // values and knows only the data of this run, so clearing it would also let in records
            // with an empty or a later value.
            allMeansNone = false;
        } else {
            ZelkorTable::DictionFactory* dictions = task->GetDictionFactory();
            ZelkorTable::Diction* diction = dictions != nullptr ? dictions->GetDictionByID(name.c_str()) : nullptr;
            if (diction == nullptr) {
                MessageBox("指定的代码字典\"" + name + "\"不存在!", "", MB_ICONSTOP);
                return;
            }
            own = std::make_unique<CDictTreeBuilder>(diction);
            own->Build();
            builder = own.get();
        }
    }
    if (builder == nullptr)
        return;
    dialog.m_pNodeBuilder = builder;
    if (dialog.DoModal() != IDOK)
        return;
    item->GetValues() = dialog.m_setSelected;
    // Every member chosen is no restriction at all.
    if (allMeansNone && static_cast<int>(item->GetValues().size()) == NodeCount(builder))
        item->GetValues().clear();
    RepaintView();
    OnRunQuery();
}

// Lets the report engine do the search: a template of one cell holding the expression is filled
// over the units, and each non-empty result row yields a value. Found values are added to the set
// without clearing it first. True means that the run took place, not that it found anything.
bool CQuickDesignPaneView::CollectDistinctValues(const std::string& expression, std::set<std::string>& values,
                                                 const std::string& floatTable)
{
    CQuorbinDoc* task = m_pDesignDoc->GetTaskDocument();
    if (task == nullptr || task->GetScriptEngine() == nullptr)
        return false;
    // Must be constructed before the engine loads any unit and must live until the end of the
    // function, because its destructor comes after the last use of the loaded data.
    CUnitDataGuard guard(task);
    if (!guard.IsAllowed())
        return false;
    CTable cell(new ZelkorTable::StyleManager(), "temp", "temp");
    cell.OnNewTable(1, 1, 0, 0);
    cell.CreateRefTable();
    cell.SetDesignMode(true);
    Properties keys;
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_dataType, "text");
    keys.SetString(ZelkorTable::CommandCellsProperty::PROP_length, "512");
    cell.SetCellsProperties(CRect(0, 0, 0, 0), keys);
    cell.SetCellValue(0, 0, expression.c_str());
    // The same fill mode that the template writers give to dimension cells, so the expression is
    // repeated down the rows as it would be in the query.
    ReportEngine::SetCellFill(&cell.GetCell(0, 0), 2);

    // As the query's run: a float table's rows are the records.
    Properties properties;
    if (!floatTable.empty())
        properties.SetString("report.floattables", floatTable.c_str());
    ReportTemplate report;
    report.SetCommonScript("");
    report.SetTemplates({&cell});
    report.SetProperties(&properties);
    report.SetCommonCalcScript("");
    std::vector<std::string> units;
    if (IUnitManager* manager = task->GetUnitManager())
        manager->GetAllUnits(units);
    // A float table's rows are read through the float source, as the run
    // of the query reads them.
    std::list<CTable*> floatTables;
    // When no name was given or the task has no such table, the list stays empty and the ordinary
    // data source is used below.
    if (CTable* table = floatTable.empty() ? nullptr : task->FindTable(floatTable))
        floatTables.push_back(table);
    const std::map<CTable*, std::vector<int>> allRows;
    // The float source is handed pointers to the unit list, the table list and the row map. They
    // are declared before it so that they are destroyed after it.
    std::unique_ptr<ReportDataSource> source;
    if (!floatTables.empty())
        source = std::make_unique<ScriptFloatReportDataSource>(task->GetScriptEngine(), task->GetScriptDataSource(),
                                                               &units, &floatTables, &allRows);
    else
        source = std::make_unique<ScriptReportDataSource>(task->GetScriptDataSource(), std::move(units));
    std::vector<CTable*> results;
    {
        JsReportEngine engine(task->GetScriptEngine());
        // The results are owned by the caller and outlive the engine; they are read first and
        // deleted at the end, null entries included.
        results = engine.FillReport(&report, source.get());
    }
    if (!results.empty() && results.front() != nullptr) {
        const CTable* result = results.front();
        const CRect area = result->GetDataAreaRect();
        // The data area is bounded by the row count as well, so an area that reaches beyond the
        // table reads no missing row.
        for (int r = area.top; r <= area.bottom && r < result->GetRowCount(); ++r) {
            const std::string text = result->GetCellValue(r, area.left);
            if (!text.empty())
                values.insert(text);
        }
    }
    for (CTable* table : results)
        delete table;
    return true;
}

// The point is tested against the two design rows. Inside them the focus cell moves to the click,
// because the delete and select commands act on the focus cell; outside, the cell stays at -1,
// both item flags are false and the focus is left as it was.
std::unique_ptr<QMenu> CQuickDesignPaneView::CreateContextMenu(CPoint point)
{
    CQueryTable* design = GetDesignTable();
    CTableEditWnd* window = GetEditWnd();
    if (design == nullptr)
        return nullptr;
    const CPoint logical = window->PtToLogic(point);
    const CRect rows = design->GetRectOnCells(CRect(0, 0, design->GetColumnCount() - 1, 1));
    const bool inside = rows.PtInRect(logical);
    const CPoint cell = inside ? design->CellAtPoint(logical) : CPoint(-1, -1);
    if (inside)
        window->SetFocusCell(cell);
    const auto& filter = design->GetFirstRowItems();
    const auto& output = design->GetSecondRowItems();
    // A cell inside the grid may still hold no item, since the two rows can differ in length; the
    // flags therefore compare the column with the item list of the row concerned.
    const bool onOutputItem = cell.y == 1 && cell.x >= 0 && static_cast<std::size_t>(cell.x) < output.size();
    const bool onFilterItem = cell.y == 0 && cell.x >= 0 && static_cast<std::size_t>(cell.x) < filter.size();

    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("282"));
    const auto add = [&menu](unsigned id, const char* text, bool enabled) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        action->setData(id);
        action->setEnabled(enabled);
    };
    bool canDelete = false;
    bool canSelect = false;
    // An output item can always be deleted but has values to choose only as a dimension. A filter
    // item offers the choice and no deletion.
    if (onOutputItem) {
        canDelete = true;
        canSelect = output[static_cast<std::size_t>(cell.x)]->GetInt("nodeType", 0) != 0;
    } else if (onFilterItem) {
        canSelect = true;
    }
    add(40521, "删除(&D)", canDelete);
    add(40520, "选择(&S)...", canSelect);
    menu->addSeparator();
    add(40517, "条件(&C)...", true);
    // Saving needs at least one output column.
    add(40485, "保存(&S)...", !output.empty());
    return menu;
}

// The two commands on the focus cell belong to the view; the other numbers, such as the condition
// and saving, are passed to the document.
void CQuickDesignPaneView::OnMenuCommand(unsigned id)
{
    if (id == 40520 || id == 40521)
        (void)OnCommand(id);
    else if (m_pDesignDoc != nullptr)
        (void)m_pDesignDoc->OnCommand(id);
}

}  // namespace Quarne
