/*
 * Builds a query window with the catalogue tree on the left and buttons, tabs and result grid on
 * the right, and links them to the document. A chosen tree node goes to the document first; for a
 * query the user is then asked for a condition and the query runs. The document reports back
 * through the callback set with SetViewUpdate, whose hints rebuild the tabs or swap the shown
 * table. OnInitialUpdate fills the tree, and tree events are ignored while m_bReady is false.
 */
#include "asset/query/QueryWindow.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/QueryCatalagTreeBuilder.h"
#include "asset/query/QueryDoc.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/CommandTarget.h"
#include "platform/ui/qt/WindowMessageEvent.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Kestrune {

namespace {

// The query id of a catalogue key: its leading decimal digits, 0 when it
// does not start with one or does not fit.
int QueryIdOfKey(const std::string& key)
{
    // from_chars stops at the first character that is no digit: "12abc" gives 12, "abc" and " 12"
    // give 0. A leading minus is taken, so "-3x" gives -3.
    long long id = 0;
    const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), id);
    if (error != std::errc() || stop == key.data() || id < INT_MIN || id > INT_MAX)
        return 0;
    return static_cast<int>(id);
}

// Each id serves as the button's object name, the command sent on a click and the key for its
// enabled state.
const struct {
    unsigned id;
    const char* text;
} kQueryButtons[] = {
    {CQueryDoc::ID_FILE_OPEN, "打开"},
    {CQueryDoc::ID_FILE_SAVE, "保存"},
    {CQueryDoc::ID_FILE_SAVE_AS, "另存为"},
    {CQueryDoc::ID_QUERY_CONDITION, "条件"},
};

}  // namespace

CQueryWindow::CQueryWindow(CQueryDoc* doc, QMainWindow* mainWindow, QWidget* parent)
    : QWidget(parent),
      m_pDoc(doc),
      m_pMainWindow(mainWindow),
      m_pTree(std::make_unique<Tessilon::CNodeTreeCtrl>()),
      m_pTableWnd(std::make_unique<CTableWnd>()),
      m_pEmptyTable(std::make_unique<CTable>(new ZelkorTable::StyleManager(), "", ""))
{
    m_pEmptyTable->OnNewTable(1, 1, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    if (m_pTree->Create(left, ID_CATALOG_TREE, false)) {
        leftLayout->addWidget(m_pTree->GetWindow());
        QTreeWidget* tree = m_pTree->GetWindow();
        connect(tree, &QTreeWidget::currentItemChanged, this,
                [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnSelChanged(item); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnDblClk(); });
    }

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QToolBar(right);
    for (const auto& button : kQueryButtons) {
        QAction* action = buttons->addAction(QString::fromUtf8(button.text));
        action->setObjectName(QString::number(button.id));
        // The lambda outlives the loop, so it captures a copy of the id.
        const unsigned id = button.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    rightLayout->addWidget(buttons);
    m_pTabs = new QTabBar(right);
    m_pTabs->setObjectName(QString::number(ID_TAB_CONTROL));
    m_pTabs->setExpanding(false);
    m_pTabs->addTab(QStringLiteral("空"));
    connect(m_pTabs, &QTabBar::tabBarClicked, this, [this](int index) {
        // Qt reports -1 for a click beside the tabs.
        if (index < 0)
            return;
        m_pDoc->SelectTable(static_cast<unsigned>(index));
        m_pTabs->setCurrentIndex(index);
        UpdateCommands();
    });
    rightLayout->addWidget(m_pTabs);
    if (m_pTableWnd->Create(right, ID_RESULT_VIEW)) {
        rightLayout->addWidget(m_pTableWnd->GetWindow(), 1);
        m_pTableWnd->SetTable(m_pEmptyTable.get());
        m_pTableWnd->Init();
    }
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});

    // The callback holds this, which is why the destructor clears it before anything else.
    m_pDoc->SetViewUpdate([this](int hint) { OnUpdate(hint); });
}

CQueryWindow::~CQueryWindow()
{
    m_pDoc->SetViewUpdate({});
    // The table window lets go of the table before either goes.
    m_pTableWnd.reset();
    // The tree was initialised with the document's builder, so it goes before m_onClosed, after
    // which m_pDoc is no longer touched.
    m_pTree.reset();
    if (m_onClosed)
        m_onClosed();
    SendWindowMessage(m_pMainWindow, QM_SELECT_TABLE, 0, 0);
}

void CQueryWindow::OnInitialUpdate()
{
    QueryCatalagTreeBuilder* builder = m_pDoc->GetCatalogBuilder();
    // Filling the tree can change its current item; with the flag down OnSelChanged ignores that,
    // so no condition dialog appears while the tree is built.
    m_bReady = false;
    builder->Build();
    m_pTree->Init(builder, nullptr);
    if (QTreeWidget* tree = m_pTree->GetWindow()) {
        tree->setUpdatesEnabled(false);
        m_pTree->BuildTree();
        tree->expandAll();
        tree->setUpdatesEnabled(true);
    }
    m_bReady = true;
    UpdateCommands();
}

void CQueryWindow::OnUpdate(int hint)
{
    if (hint == 2)
        ShowTableNames();
    else if (hint == 1)
        ShowCurrentTable();
    UpdateCommands();
}

void CQueryWindow::ShowTableNames()
{
    std::vector<CTable*> tables;
    m_pDoc->GetCatalogNodeTables(tables);
    const QSignalBlocker quiet(m_pTabs);
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    for (CTable* table : tables)
        m_pTabs->addTab(QString::fromStdString(table->GetTableName()));
    if (tables.empty())
        m_pTabs->addTab(QStringLiteral("空"));
    // The first tab is a default; when hint 1 brings another table, ShowCurrentTable moves the
    // mark to the document's index.
    m_pTabs->setCurrentIndex(0);
}

void CQueryWindow::ShowCurrentTable()
{
    if (!m_pTableWnd->GetWindow())
        return;
    CTable* table = m_pDoc->GetCurrentTable();
    if (!table)
        table = m_pEmptyTable.get();
    // For the same table the grid is not set up again, and the tab mark stays.
    if (table == m_pTableWnd->GetTable())
        return;
    if (MysqlKestruneParam* host = m_pDoc->GetHost())
        table->SetDictionFactory(host->m_pDictionFactory);
    m_pTableWnd->SetTable(table);
    m_pTableWnd->Init();
    m_pTableWnd->GetWindow()->update();
    // An index below 0 or past the last tab leaves the mark where it is: index 2 with the single
    // "空" tab changes nothing.
    if (m_pDoc->GetCurrentIndex() >= 0 && m_pDoc->GetCurrentIndex() < m_pTabs->count()) {
        const QSignalBlocker quiet(m_pTabs);
        m_pTabs->setCurrentIndex(m_pDoc->GetCurrentIndex());
    }
}

QAction* CQueryWindow::GetAction(unsigned id) const
{
    return findChild<QAction*>(QString::number(id));
}

void CQueryWindow::RunCommand(unsigned id)
{
    m_pDoc->OnCommand(id);
    UpdateCommands();
}

void CQueryWindow::UpdateCommands()
{
    for (const auto& button : kQueryButtons) {
        // A fresh state per button keeps one button's answer from showing on the next.
        CommandState state;
        state.id = button.id;
        m_pDoc->OnUpdateCommand(state);
        if (QAction* action = GetAction(button.id))
            action->setEnabled(state.enabled);
    }
    // The buttons are done by now; the status panes below need a main window.
    if (!m_pMainWindow)
        return;
    for (unsigned pane : {CQueryDoc::ID_STATUS_CONDITION, CQueryDoc::ID_STATUS_SECOND}) {
        auto* label = m_pMainWindow->statusBar()->findChild<QLabel*>(QString::number(pane));
        if (!label)
            continue;
        CommandState state;
        state.id = pane;
        m_pDoc->OnUpdateCommand(state);
        // A pane without a text is emptied, so nothing stays from an earlier query.
        label->setText(QString::fromStdString(state.text.value_or(std::string())));
    }
}

void CQueryWindow::OnSelChanged(QTreeWidgetItem* item)
{
    if (!m_bReady || !item)
        return;
    Tessilon::ITreeNodeBuilder::Node* node = Tessilon::CNodeTreeCtrl::ItemNode(item);
    if (!node || !m_pDoc->SelectCatalogNode(node))
        return;
    AskAgain(node);
}

// Asks again for the current node, which currentItemChanged does not report when the selection
// stays; the node is not selected in the document a second time.
void CQueryWindow::OnDblClk()
{
    if (!m_bReady || !m_pTree->GetWindow())
        return;
    QTreeWidgetItem* item = m_pTree->GetWindow()->currentItem();
    Tessilon::ITreeNodeBuilder::Node* node = item ? Tessilon::CNodeTreeCtrl::ItemNode(item) : nullptr;
    if (node)
        AskAgain(node);
}

void CQueryWindow::AskAgain(Tessilon::ITreeNodeBuilder::Node* node)
{
    // A node of another type runs nothing and sets the current query id to 0, so that no earlier
    // query stays current.
    if (node->props.GetString("type", "") != "1") {
        m_pDoc->SetCurrentQueryId(0);
        UpdateCommands();
        return;
    }
    SendWindowMessage(m_pMainWindow, QM_SHOW_PARAMETERS, reinterpret_cast<std::uintptr_t>(node), 0);
    AskConditionAndRun(node);
}

void CQueryWindow::AskConditionAndRun(Tessilon::ITreeNodeBuilder::Node* node)
{
    const std::string key = node->props.GetString("queryid", "");
    // Both forms go on: the number finds and asks for the condition, while the run also gets the
    // whole key.
    const int queryId = QueryIdOfKey(key);
    // The dialog starts from the condition the document gives for this id; any answer but IDOK
    // runs nothing.
    std::string condition = m_pDoc->GetCondition(queryId);
    if (m_pDoc->AskCondition(queryId, condition) == IDOK)
        m_pDoc->RunWithCondition(queryId, key, condition);
    UpdateCommands();
}

}  // namespace Kestrune
