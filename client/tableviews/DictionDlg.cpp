/*
 * Runs the code dictionary window: a list of dictionaries with their properties on the left, the
 * content view on the right and a toolbar that switches the display. The window owns the one
 * shared state, the current dictionary ID and the factory, and both panes read it through their
 * owner pointer. A selection in the list goes to OnItemFocused, on to SetCurrentDictionID and from
 * there through RefreshViews to both panes. The factory has to be set before OnInitDialog, which
 * links the panes to the window and fills them.
 */
#include "client/tableviews/DictionDlg.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DictionContentView.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "table/Cell.h"
#include "table/Diction.h"

namespace Quarne {

namespace {

// Dictionary texts are taken as UTF-8, which is how fromStdString reads the bytes.
QString DictionText(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// --- The list of dictionaries ---------------------------------------------------

CDictNameListView::CDictNameListView(QWidget* parent)
    : QWidget(parent), m_pList(new QTreeWidget(this)), m_pGrid(new PropertyGrid(this))
{
    m_pList->setObjectName(QStringLiteral("1228"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QString::fromUtf8("字典标识"), QString::fromUtf8("代码字典名称")});
    m_pList->setColumnWidth(0, 70);
    m_pList->setColumnWidth(1, 140);
    // Either item can be null: there is no previous one at the first selection and no current one
    // when the list is emptied. The item's position is passed on as its index among the factory's
    // dictionaries.
    QObject::connect(m_pList, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         if (previous)
                             previous->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
                         if (current) {
                             current->setIcon(0, QIcon::fromTheme(QStringLiteral("folder-open")));
                             OnItemFocused(m_pList->indexOfTopLevelItem(current));
                         }
                     });

    m_pGrid->setObjectName(QStringLiteral("291"));
    PropertyGridItem* category = m_pGrid->AddCategory(QString::fromUtf8("属性"));
    // RefreshProperties finds the items again by these ids, so a change here has to be made there
    // too.
    const struct {
        int id;
        PropertyGridItem::Kind kind;
        const char* caption;
    } items[] = {{222, PropertyGridItem::Text, "字典ID"},
                 {223, PropertyGridItem::Text, "字典名称"},
                 {226, PropertyGridItem::Number, "字典长度"},
                 {227, PropertyGridItem::Text, "分级位置"},
                 {230, PropertyGridItem::Bool, "只能选择叶节点"}};
    for (const auto& item : items)
        m_pGrid->AddItem(category, item.id, item.kind, QString::fromUtf8(item.caption))->SetReadOnly(true);
    m_pGrid->expandAll();
}

void CDictNameListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int cx = width();
    const int cy = height();
    // The properties take the lowest 150 pixels: at a height of 400 the list gets 250 and the grid
    // starts at 250. Below 150 the grid is hidden and the list fills the pane.
    if (cy >= 150) {
        m_pList->setGeometry(0, 0, cx, cy - 150);
        m_pGrid->setGeometry(0, cy - 150, cx, 150);
        m_pGrid->show();
    } else {
        m_pList->setGeometry(0, 0, cx, cy);
        m_pGrid->hide();
    }
}

void CDictNameListView::OnInitialUpdate()
{
    if (!m_pOwner)
        return;
    // Clearing the list and setting the current item would otherwise emit currentItemChanged, and
    // its handler would set the ID and refresh both panes while the list is only partly filled.
    const QSignalBlocker quiet(m_pList);
    m_pList->clear();
    ZelkorTable::DictionFactory* factory = m_pOwner->GetDictionFactory();
    if (!factory)
        return;
    // Items are added in the factory's order, which OnItemFocused relies on to turn a position
    // back into a dictionary.
    for (ZelkorTable::Diction* diction : factory->GetAllDictions()) {
        auto* item = new QTreeWidgetItem(m_pList, {DictionText(diction->GetID()), DictionText(diction->GetName())});
        item->setIcon(0, QIcon::fromTheme(QStringLiteral("folder")));
        if (diction->GetID() == m_pOwner->GetCurrentDictionID())
            m_pList->setCurrentItem(item);
    }
}

void CDictNameListView::OnItemFocused(int index)
{
    if (!m_pOwner || !m_pOwner->GetDictionFactory() || index < 0)
        return;
    const std::vector<ZelkorTable::Diction*> all = m_pOwner->GetDictionFactory()->GetAllDictions();
    // The dictionaries are fetched anew on each call, so the index is checked against their
    // present number and not against the list.
    if (index >= static_cast<int>(all.size()))
        return;
    // The ID must be set first, because RefreshProperties reads it back from the owner.
    m_pOwner->SetCurrentDictionID(all[static_cast<std::size_t>(index)]->GetID());
    RefreshProperties();
}

// Writes the levels with commas between them, so 2, 4 and 6 give "2,4,6" and no levels give an
// empty text.
std::string CDictNameListView::JoinLevels(const std::vector<int>& levels)
{
    std::string text;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0)
            text += ",";
        text += std::to_string(levels[i]);
    }
    return text;
}

// Reads the text that JoinLevels writes. A zero or empty last part is dropped, while one further
// forward is kept as 0: "2,4," gives 2 and 4, "2,,4" gives 2, 0 and 4, and an empty text gives no
// levels.
std::vector<int> CDictNameListView::ParseLevels(const std::string& text)
{
    std::vector<int> levels;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const int value = std::atoi(text.substr(start, comma == std::string::npos ? std::string::npos
                                                                                    : comma - start)
                                        .c_str());
        if (comma == std::string::npos) {
            if (value != 0)
                levels.push_back(value);
            return levels;
        }
        levels.push_back(value);
        start = comma + 1;
    }
}

// Copies the current dictionary's data into the property items. Without a chosen dictionary it
// returns early, and the items keep their previous values.
void CDictNameListView::RefreshProperties()
{
    if (!m_pOwner || m_pOwner->GetCurrentDictionID().empty() || !m_pOwner->GetDictionFactory())
        return;
    ZelkorTable::Diction* diction =
        m_pOwner->GetDictionFactory()->GetDictionByID(m_pOwner->GetCurrentDictionID().c_str());
    if (!diction)
        return;
    if (PropertyGridItem* item = m_pGrid->FindItem(222))
        item->SetValue(DictionText(diction->GetID()));
    if (PropertyGridItem* item = m_pGrid->FindItem(223))
        item->SetValue(DictionText(diction->GetName()));
    if (PropertyGridItem* item = m_pGrid->FindItem(226))
        item->SetNumber(diction->GetLength());
    if (PropertyGridItem* item = m_pGrid->FindItem(227))
        item->SetValue(DictionText(JoinLevels(diction->GetLevels())));
    if (PropertyGridItem* item = m_pGrid->FindItem(230))
        item->SetBool(diction->IsOnlyLeafSelectable() != 0);
}

// --- The window -------------------------------------------------------------------

CDictionDlg::CDictionDlg(QWidget* parent)
    : CKeepOpenDialog(parent), m_pToolBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("163"));
    setWindowTitle(QString::fromUtf8("字典编辑"));
    m_pToolBar->setObjectName(QStringLiteral("132"));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The id serves both as the action's object name and as the command that OnCommand receives.
    const auto add = [this](unsigned id, const char* text, const char* icon) {
        QAction* action = m_pToolBar->addAction(QIcon::fromTheme(QString::fromLatin1(icon)), QString::fromUtf8(text));
        action->setObjectName(QString::number(id));
        action->setToolTip(QString::fromUtf8(text));
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return action;
    };
    m_pTableAction = add(32954, "列表显示", "view-list-details");
    m_pTableAction->setCheckable(true);
    m_pTreeAction = add(32955, "树形显示", "view-list-tree");
    m_pTreeAction->setCheckable(true);
    m_pToolBar->addSeparator();
    add(32963, "关闭", "window-close");

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    m_pListView = new CDictNameListView(splitter);
    m_pContentView = new CDictionContentView(splitter);
    splitter->addWidget(m_pListView);
    splitter->addWidget(m_pContentView);
    splitter->setSizes({250, 750});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addWidget(splitter, 1);
    UpdateCommands();
}

CDictionDlg::~CDictionDlg() = default;

// Qt flips a checkable action before it reports the click, so a click on the active mode would
// uncheck it. Setting both marks from m_nDisplayMode restores it and keeps exactly one checked in
// modes 0 and 1. setChecked does not emit triggered, so OnCommand is not entered again.
void CDictionDlg::UpdateCommands()
{
    m_pTableAction->setChecked(m_nDisplayMode == 0);
    m_pTreeAction->setChecked(m_nDisplayMode == 1);
}

void CDictionDlg::OnCommand(unsigned id)
{
    switch (id) {
    case 32954:
        m_nDisplayMode = 0;
        m_pContentView->SetDisplayMode(0);
        // SetDisplayMode fills only the tree, so the table needs this call to show a dictionary
        // chosen while the tree was up. The tree command below does without it.
        m_pContentView->OnUpdate();
        break;
    case 32955:
        m_nDisplayMode = 1;
        m_pContentView->SetDisplayMode(1);
        break;
    case 32963:
        // Ends the exec loop with result 0 and skips UpdateCommands, as the window is closing.
        done(0);
        return;
    default:
        return;
    }
    UpdateCommands();
}

// The ID is stored before the refresh because the panes fetch it from here. A repeated ID is not
// filtered out, so each call refreshes both panes.
void CDictionDlg::SetCurrentDictionID(const std::string& id)
{
    m_strCurrentID = id;
    RefreshViews();
}

void CDictionDlg::RefreshViews()
{
    m_pListView->OnUpdate();
    m_pContentView->OnUpdate();
}

bool CDictionDlg::OnInitDialog()
{
    setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-dictionary")));
    // Each pane needs its owner before its first update, since without one OnInitialUpdate and the
    // content view's OnUpdate return at once.
    m_pListView->SetOwner(this);
    m_pListView->OnInitialUpdate();
    m_pContentView->SetOwner(this);
    RefreshViews();
    return true;
}

namespace {

int RunDictionDialog(CQuorbinDoc& document)
{
    CDictionDlg dialog;
    // Set ahead of OnInitDialog, which builds the list from the factory and leaves it empty if
    // there is none.
    dialog.SetDictionFactory(document.GetDictionFactory());
    (void)dialog.OnInitDialog();
    dialog.setWindowState(Qt::WindowMaximized);
    (void)dialog.exec();
    // The result of exec is ignored: the caller gets IDOK however the window was closed.
    return IDOK;
}

}  // namespace

// Stores the function in a static pointer of the document class, so that the dialog can be started
// through the document without the caller naming CDictionDlg. It has to run before that pointer is
// used to open the window.
void InstallDictionDialog()
{
    CQuorbinDoc::s_pDictionDialog = RunDictionDialog;
}

}  // namespace Quarne
