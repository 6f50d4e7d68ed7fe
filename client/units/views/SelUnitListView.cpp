/*
 * Shows the units as a list of rows and keeps its selection and the document's current unit in
 * step. Buttons and the context menu go through OnCommand by id, while pane messages come in
 * through OnPaneMessage. Rebuild fills the rows and restores the selection; a row the user selects
 * goes to OnSelectionChanged, which has the document save, stores the new key and sends 1127 to
 * pane 217. m_bUpdating marks selection changes that the handler must ignore. Sorting and moving
 * change the document's order first and then repaint or rebuild the rows.
 */
#include "client/units/views/SelUnitListView.h"

#include <algorithm>
#include <list>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDocumentHost.h"
#include "client/tableviews/ButtonTaskTime.h"
#include "client/units/AuditErrorUnits.h"
#include "client/units/views/SortDlg.h"
#include "client/units/views/SortUnitList.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/ITreeNodeBuilder.h"

QIcon UnitListButtonIcon(int index)
{
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0x80));
    if (index == 0) {
        // Sort: three bars of growing length.
        for (int i = 0; i < 3; ++i)
            painter.drawRect(2, 3 + 4 * i, 4 + 4 * i, 2);
    } else {
        const bool up = index == 1;
        // Tip, right corner, left corner. Pointing up, the tip is at y 2 and the base at y 9, from
        // where the shaft runs to 14; pointing down, the shaft runs from 2 to the base at 7 and
        // the tip is at 14.
        const QPointF arrow[] = {{8, up ? 2.0 : 14.0}, {14, up ? 9.0 : 7.0}, {2, up ? 9.0 : 7.0}};
        painter.drawPolygon(arrow, 3);
        painter.drawRect(6, up ? 9 : 2, 4, 5);
    }
    return QIcon(image);
}

CSelUnitListView::CSelUnitListView(UnitPaneDocument document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_pList(std::make_unique<CSortUnitList>(this))
{
    QTableView* list = m_pList->GetSafeHwnd();
    list->setObjectName(QStringLiteral("1"));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pCaption = MakeUnitPaneCaption(this);
    m_pPeriodButton = new CButtonTaskTime(this);
    m_pPeriodButton->setObjectName(QStringLiteral("2"));
    m_pPeriodButton->setToolTip(QStringLiteral("选择时间"));
    m_pCountButton = new CButtonTaskTime(this);
    m_pCountButton->setObjectName(QStringLiteral("3"));
    m_pCountButton->setText(QStringLiteral("单位(9999/9999)"));
    m_pCountButton->setToolTip(QStringLiteral("选择单位"));
    const char* tips[] = {"单位排序", "单位上移", "单位下移"};
    // Addresses of the members, so the loop fills them in the order of the tips; i also gives the
    // object names and command ids 4, 5 and 6.
    QPushButton** buttons[] = {&m_pSortButton, &m_pUpButton, &m_pDownButton};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::number(4 + i));
        button->setToolTip(QString::fromUtf8(tips[i]));
        button->setIcon(UnitListButtonIcon(i));
        button->setIconSize(QSize(16, 16));
        button->setFlat(true);
        *buttons[i] = button;
        connect(button, &QPushButton::clicked, this, [this, i] { OnCommand(static_cast<unsigned>(4 + i)); });
    }
    connect(m_pPeriodButton, &QPushButton::clicked, this, [this] { OnCommand(2); });
    connect(m_pCountButton, &QPushButton::clicked, this, [this] { OnCommand(3); });
    OnInitialUpdate();
}

CSelUnitListView::~CSelUnitListView()
{
    // Selection changes while the list is being destroyed must not reach the document.
    m_bUpdating = 1;
}

void CSelUnitListView::OnInitialUpdate()
{
    CQuorbinDoc* doc = m_document();
    // Without a loaded sort file the order starts from InitUnitOrder; without a unit manager
    // neither is tried.
    if (doc && doc->GetUnitManager() && !doc->LoadUnitSortFile())
        doc->InitUnitOrder();
    m_pList->SetDocument(doc);
    m_pList->Init(0);
    // The list's own model replaces the base's, so the selection model is new.
    connect(m_pList->GetSafeHwnd()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection&) { OnSelectionChanged(selected); });
    m_pPeriodButton->SetDocument(doc);
    Layout();
    // Must follow the connection above: when no row matches the current key, Rebuild selects one
    // and counts on OnSelectionChanged to make its unit current.
    Rebuild();
}

QSize CSelUnitListView::sizeHint() const
{
    // The layout below: the period and count buttons share the width less
    // the three sort buttons (73 pixels), the count button 20 narrower.
    const int count = UnitPaneButtonWidth(*m_pCountButton, m_pCountButton->GetCaption());
    int caption = count + 72;
    if (UnitPaneShowsPeriod(m_document())) {
        const int period = UnitPaneButtonWidth(*m_pPeriodButton, m_pPeriodButton->GetCaption());
        // The inverse of Layout: with count 100 and period 130 the larger of 110 and 120 gives
        // 313, for which Layout has b 120, a period button of 130 and a count button of 110.
        caption = 2 * std::max(count + 10, period - 10) + 73;
    }
    QTableView* list = m_pList->GetSafeHwnd();
    int rows = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    // The key and name columns as the list lays them out, each at least as
    // wide as its texts.
    const QAbstractItemModel* model = list->model();
    // Measures every row of the model, so the cost grows with the number of units; an empty list
    // keeps the header widths.
    for (int c = 0; c < 2 && c < model->columnCount(); ++c) {
        int column = list->horizontalHeader()->sectionSize(c);
        for (int r = 0; r < model->rowCount(); ++r)
            column = std::max(column, list->sizeHintForIndex(model->index(r, c)).width());
        rows += column;
    }
    return {std::max(caption, rows), QWidget::sizeHint().height()};
}

void CSelUnitListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Layout();
}

void CSelUnitListView::Layout()
{
    const int cx = width();
    const int cy = height();
    m_pCaption->setGeometry(0, 0, cx, kUnitPaneCaptionHeight);
    int x = 0;
    if (UnitPaneShowsPeriod(m_document())) {
        // For cx 273 b is 100: period from 2 to 112, count from 114 to 204, then the three buttons
        // of 22 from 206 to 272.
        const int b = (cx - 73) / 2;
        m_pPeriodButton->setGeometry(2, 2, b + 10, 22);
        m_pCountButton->setGeometry(b + 14, 2, b - 10, 22);
        m_pPeriodButton->show();
        x = 2 * b + 6;
    } else {
        m_pCountButton->setGeometry(2, 2, std::max(0, cx - 72), 22);
        m_pPeriodButton->setGeometry(0, 0, 0, 0);
        m_pPeriodButton->hide();
        x = cx - 68;
    }
    m_pSortButton->setGeometry(x, 2, 22, 22);
    m_pUpButton->setGeometry(x + 22, 2, 22, 22);
    m_pDownButton->setGeometry(x + 44, 2, 22, 22);
    for (QWidget* child : {static_cast<QWidget*>(m_pPeriodButton), static_cast<QWidget*>(m_pCountButton),
                           static_cast<QWidget*>(m_pSortButton), static_cast<QWidget*>(m_pUpButton),
                           static_cast<QWidget*>(m_pDownButton)})
        child->raise();
    m_pList->GetSafeHwnd()->setGeometry(0, kUnitPaneCaptionHeight, cx, std::max(0, cy - kUnitPaneCaptionHeight));
}

long CSelUnitListView::OnPaneMessage(unsigned message, unsigned long wParam, long)
{
    CQuorbinDoc* doc = m_document();
    switch (message) {
    case 1124:
    case 1128:
        ReSortAndRebuild();
        break;
    case 1125:
        m_pList->Repaint();
        break;
    case 1126:
        if (auto* keys = reinterpret_cast<std::list<std::string>*>(wParam)) {
            QModelIndexList rows = m_pList->GetSafeHwnd()->selectionModel()->selectedRows();
            // selectedRows promises no order; sorting gives the keys in list order and makes
            // rows.front() the topmost row.
            std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
            if (doc && doc->IsAllSelectedUnits()) {
                for (const QModelIndex& row : rows)
                    keys->push_back(m_pList->GetItemText(row.row(), 0));
            } else {
                // Exactly one key is added in this mode, an empty string when no row is selected;
                // the tree pane adds nothing in that case.
                keys->push_back(rows.empty() ? std::string() : m_pList->GetItemText(rows.front().row(), 0));
            }
        }
        break;
    case 1127:
        SelectCurrentUnit();
        break;
    case 1129:
        m_pList->BuildRows({});
        break;
    case 1134:
        DeselectAll();
        break;
    default:
        break;
    }
    return 0;
}

int CSelUnitListView::FindRow(const std::string& key) const
{
    if (key.empty())
        return -1;
    for (int row = 0; row < m_pList->GetRowCount(); ++row)
        if (m_pList->GetItemText(row, 0) == key)
            return row;
    return -1;
}

int CSelUnitListView::FirstSelectedRow() const
{
    // Looks for the smallest row because the selection model gives no order; -1 means nothing is
    // selected.
    int first = -1;
    for (const QModelIndex& index : m_pList->GetSafeHwnd()->selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}

void CSelUnitListView::DeselectAll()
{
    // The flag is a switch and not a counter: it is 0 after this call even if the caller had set
    // it, so call this outside a section that holds it at 1.
    m_bUpdating = 1;
    m_pList->GetSafeHwnd()->clearSelection();
    m_bUpdating = 0;
}

void CSelUnitListView::SelectRow(int row, bool quietly)
{
    QTableView* list = m_pList->GetSafeHwnd();
    const QModelIndex index = list->model()->index(row, 0);
    if (quietly)
        m_bUpdating = 1;
    // Replaces the selection with this one row. When not quiet, OnSelectionChanged runs inside
    // this call, so the document's current unit may have changed once it returns.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->scrollTo(index);
    if (quietly)
        m_bUpdating = 0;
}

void CSelUnitListView::ReSortAndRebuild()
{
    CQuorbinDoc* doc = m_document();
    if (doc && doc->GetUnitManager()) {
        if (!doc->LoadUnitSortFile())
            doc->InitUnitOrder();
        doc->SetOrderField(doc->GetSortField(), doc->GetSortAscend());
        (void)doc->SortUnitOrder(2);
    }
    Rebuild();
    m_pPeriodButton->update();
    m_pCountButton->update();
}

void CSelUnitListView::Rebuild()
{
    CQuorbinDoc* doc = m_document();
    if (!doc)
        return;
    std::vector<ITreeNodeBuilder::Node*> nodes;
    IUnitTreeBuilder* builder = doc->GetUnitManager() ? doc->GetUnitTreeBuilder() : nullptr;
    if (builder)
        builder->GetAllNodes(nodes);
    // Taken before BuildRows, which replaces the rows this number refers to.
    const int selected = FirstSelectedRow();
    m_bUpdating = 1;
    m_pList->BuildRows(nodes);
    m_bUpdating = 0;
    // selectionChanged reports only differences, so the old selection goes first; choosing a row
    // that is still selected would report nothing.
    DeselectAll();
    const int rows = m_pList->GetRowCount();
    const int pos = FindRow(doc->GetCurrentUnitKey());
    if (pos >= 0) {
        SelectRow(pos, true);
    } else {
        doc->SetCurrentUnitKey("");
        // Stays as near as possible to the old place: with 5 rows left, an old row 7 gives row 4,
        // and no old selection gives row 0.
        if (rows > 0) {
            // Through the choosing of a unit: that row's unit becomes current.
            SelectRow(selected < 0 ? 0 : selected < rows ? selected : rows - 1, false);
        } else {
            m_pList->Repaint();
            // With no row to select, OnSelectionChanged will not run, so the views hear of the
            // empty key from here.
            doc->UpdateAllViews(nullptr, 1);
        }
    }
    m_pCountButton->setText(UnitCountText(*doc));
}

void CSelUnitListView::SelectCurrentUnit()
{
    // Deselects first, so a current unit without a row leaves the list with no selection.
    DeselectAll();
    CQuorbinDoc* doc = m_document();
    if (!doc || doc->GetCurrentUnitKey().empty())
        return;
    const int row = FindRow(doc->GetCurrentUnitKey());
    if (row >= 0)
        SelectRow(row, true);
    m_pList->Repaint();
}

void CSelUnitListView::OnSelectionChanged(const QItemSelection& selected)
{
    CQuorbinDoc* doc = m_document();
    if (m_bUpdating || !doc)
        return;
    int row = -1;
    // selected holds just the newly selected cells. With several new rows at once the topmost one
    // counts; a pure deselection leaves row at -1 and goes on to the focus step.
    for (const QModelIndex& index : selected.indexes())
        if (row < 0 || index.row() < row)
            row = index.row();
    if (row >= 0) {
        // Comes before the key is changed, since the edits belong to the unit being left.
        if (!doc->SaveModifiedUnit()) {
            // The old unit stays current: so does its row.
            SelectCurrentUnit();
            return;
        }
        const std::string key = m_pList->GetItemText(row, 0);
        const bool changed = key != doc->GetCurrentUnitKey();
        if (doc->IsAddingUnit() == 1) {
            doc->SetAddingUnit(0);
            doc->SetCurrentUnitKey(key);
        } else if (changed) {
            doc->SetCurrentUnitKey(key);
        }
        if (changed) {
            // The key is already stored, which the tree pane needs to find its item; it then sees
            // an unchanged key and sends nothing back.
            if (doc->GetHost())
                (void)doc->GetHost()->SendPaneMessage(217, 1127, 0, 1);
            doc->UpdateAllViews(nullptr, 1);
        }
    }
    // focusWidget is null while the program has no keyboard focus, and then the list does not ask
    // for it.
    if (QApplication::focusWidget())
        m_pList->GetSafeHwnd()->setFocus();
}

void CSelUnitListView::MoveSelected(int direction)
{
    CQuorbinDoc* doc = m_document();
    const int s = FirstSelectedRow();
    if (s < 0) {
        (void)MessageBox(direction == 1 ? "请选择一个要下移的单位！" : "请选择一个要上移的单位！");
        return;
    }
    // Direction 1 is down and 0 is up: row 3 goes to 4 or to 2. Of several selected rows the
    // topmost moves; at either end of the list nothing happens.
    const int target = direction == 1 ? s + 1 : s - 1;
    if (!doc || target < 0 || target >= m_pList->GetRowCount())
        return;
    DeselectAll();
    if (!doc->MoveUnitOrder(s, direction))
        return;
    // The moved unit stays current: its new row is selected quietly.
    SelectRow(target, true);
    m_pList->Repaint();
}

void CSelUnitListView::SortByDocumentChoice()
{
    CQuorbinDoc* doc = m_document();
    if (!doc)
        return;
    doc->SetOrderField(doc->GetSortField(), doc->IsListAscending());
    // Holds for the length of the sort and is cleared on the last line; every case breaks to get
    // there, and a return in between would leave it set.
    doc->SetSortCurrentOrder(1);
    switch (doc->GetListSortKind()) {
    case 0:
        (void)doc->SortUnitOrder(0);
        break;
    case 1:
        (void)doc->SortUnitOrder(1);
        break;
    default:
        (void)MessageBox("本功能还未实现");
        break;
    }
    m_pList->Repaint();
    // The sort may have put the current unit in another row, so its row is looked up again by key.
    SelectCurrentUnit();
    doc->SetSortCurrentOrder(0);
}

void CSelUnitListView::ShowAuditErrorUnits()
{
    CQuorbinDoc* doc = m_document();
    if (!doc)
        return;
    std::set<std::string> keys;
    if (CFhDBFDatabase* database = doc->GetCurrentDatabase())
        keys = ReadAuditErrorUnits(database->GetDBRootPath());
    doc->SetSelUnits(keys);
}

void CSelUnitListView::OnCommand(unsigned id)
{
    CQuorbinDoc* doc = m_document();
    QTableView* list = m_pList->GetSafeHwnd();
    switch (id) {
    case 2:
        if (doc)
            doc->OnSetTaskTime();
        break;
    case 3:
    case 1156:
        if (doc && doc->GetHost())
            doc->GetHost()->SendFrameCommand(1156);
        break;
    case 4: {
        CSortDlg dialog(doc, doc ? doc->GetTables() : std::vector<CTable*>());
        if (dialog.DoModal() == IDOK)
            SortByDocumentChoice();
        break;
    }
    case 5:
        MoveSelected(0);
        break;
    case 6:
        MoveSelected(1);
        break;
    case 40707:
        // With the flag up, selecting everything does not make the topmost row's unit current. The
        // handler then skips its focus step too, so the focus is set here by hand.
        m_bUpdating = 1;
        list->selectAll();
        m_bUpdating = 0;
        list->setFocus();
        break;
    case 40708:
        DeselectAll();
        list->setFocus();
        break;
    case 40596:
        ShowAuditErrorUnits();
        break;
    case 40598: {
        if (doc) {
            std::set<std::string> all;
            doc->SetSelUnits(all);
        }
        break;
    }
    default:
        break;
    }
}

void CSelUnitListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The first popup of menu 310 "平面视图快捷菜单".
    QMenu menu(this);
    const struct {
        unsigned id;
        const char* text;
    } items[] = {{40707, "选中所有单位(A)"},
                 {40708, "清除所有单位的选中状态(&C)"},
                 {1156, "选择显示单位(&S)"},
                 {40596, "显示批量审核有错的单位(&D)"},
                 {40598, "显示所有单位(&U)"}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::number(item.id));
        const unsigned id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    // exec returns once the menu has closed, and a chosen command runs before that, while the
    // local menu still exists.
    menu.exec(event->globalPos());
}
