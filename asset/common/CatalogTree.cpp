/*
 * Fills a drop-down from a parsed catalogue file, builds a node tree for the chosen entry and
 * passes two kinds of event to registered listeners. A change in the drop-down leads to
 * OnCatalogSelChange, which rebuilds the tree and fires the catalogue event. A change of the
 * tree's current item leads to OnItemSelChanged, which turns the node id into conditions and fires
 * the item event. The drop-down is filled in the order of m_pRoot->items, so an index in one
 * serves for the other. m_bStarted and m_bFilling hold events back before the first show and
 * during a rebuild.
 */
#include "asset/common/CatalogTree.h"

#include <algorithm>

#include <QComboBox>
#include <QFont>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTreeWidget>
#include <mysql++/mysql++.h>

#include "asset/common/AppManager.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/CatalogHelper.h"
#include "asset/commonlib/database/tree/CatalogTreeBuilder.h"
#include "asset/commonlib/database/tree/ContentHandlerCatalogImpl.h"
#include "asset/commonlib/database/tree/TreeBuilderFactory.h"
#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"

COMMON::ICatalogListener::~ICatalogListener() = default;

namespace {

// Clears the filling flag and turns redrawing back on however the
// rebuild ends.
class FillingScope {
public:
    // The flag is held by reference and must outlive the scope; with a null tree only the flag is
    // handled.
    FillingScope(bool& flag, QWidget* tree) : m_flag(flag), m_pTree(tree)
    {
        m_flag = true;
        if (m_pTree)
            m_pTree->setUpdatesEnabled(false);
    }
    ~FillingScope()
    {
        m_flag = false;
        if (m_pTree) {
            m_pTree->setUpdatesEnabled(true);
            m_pTree->update();
        }
    }
    FillingScope(const FillingScope&) = delete;
    FillingScope& operator=(const FillingScope&) = delete;

private:
    bool& m_flag;
    QWidget* m_pTree;
};

// Ends an exception from body in a message box. The caller gets no result, so body sets a flag of
// the caller's as its last step to show that it finished.
template <typename Body>
void ShowingDatabaseErrors(Body body)
{
    try {
        body();
    } catch (const mysqlpp::BadQuery& error) {
        ::MessageBox(error.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (const mysqlpp::BadConversion& error) {
        ::MessageBox(error.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (...) {
        ::MessageBox("未知错误.", {}, MB_OK | MB_ICONSTOP);
    }
}

}  // namespace

CCatalogTree::CCatalogTree(QWidget* parent)
    : QWidget(parent), m_pRoot(std::make_unique<Tessilon::Catalog>()),
      m_pTree(std::make_unique<Tessilon::CNodeTreeCtrl>())
{
    m_pList = new QComboBox(this);
    m_pList->setObjectName(QString::number(ID_CATALOG_LIST));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    m_pList->setFont(font);
    static_cast<void>(m_pTree->Create(this, ID_TREE, false));
    if (QTreeWidget* tree = m_pTree->GetWindow()) {
        tree->setHeaderHidden(true);
        connect(tree, &QTreeWidget::currentItemChanged, this, [this] { OnItemSelChanged(); });
    }

    CAppManager* app = CAppManager::GetInstance();
    std::string file = app->GetString("CatalogTree");
    // The settings may spell the path with backslashes: "a\b.xml" becomes "a/b.xml" before it is
    // joined to the program folder.
    std::replace(file.begin(), file.end(), '\\', '/');
    ReadCatalogs(app->GetAppPath() + file);
    for (const auto& catalog : m_pRoot->items)
        m_pList->addItem(QString::fromStdString(catalog->name));
    // Qt selects the first item added to an empty combo box. Connecting after the filling,
    // together with the m_bStarted test, keeps such early selections from building a tree.
    connect(m_pList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bStarted)
            OnCatalogSelChange();
    });
}

void CCatalogTree::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first catalogue is built and announced when the pane first
    // shows, as a window's creation would do it: by then its owner has
    // added its listeners, which a constructor could never tell.
    if (m_bStarted)
        return;
    m_bStarted = true;
    if (m_pList->count() > 0) {
        // Entry 0 is usually current already and Qt sends no signal for an unchanged index, so the
        // handler is called directly.
        m_pList->setCurrentIndex(0);
        OnCatalogSelChange();
    }
}

CCatalogTree::~CCatalogTree()
{
    // The listeners go first, so a selection change during the tree's removal reaches nobody. They
    // are not owned and not deleted.
    m_listeners.clear();
    m_pTree.reset();
}

void CCatalogTree::AddCatalogListener(COMMON::ICatalogListener* listener)
{
    m_listeners.remove(listener);
    m_listeners.push_back(listener);
}

void CCatalogTree::RemoveCatalogListener(COMMON::ICatalogListener* listener)
{
    m_listeners.remove(listener);
}

void CCatalogTree::FireOnItemChanged(IProperties* settings)
{
    // Looping over a copy lets a listener add or remove itself during the call. One removed by
    // another listener is still called in this round, so it must live until the round ends.
    const auto listeners = m_listeners;
    for (COMMON::ICatalogListener* listener : listeners)
        listener->OnItemChanged(settings);
}

void CCatalogTree::FireCatalogChanged(IProperties* settings)
{
    const auto listeners = m_listeners;
    for (COMMON::ICatalogListener* listener : listeners)
        listener->OnCatalogChanged(settings);
}

void CCatalogTree::ReadCatalogs(const std::string& path)
{
    // A missing or unreadable file leaves the list empty.
    auto root = std::make_unique<Tessilon::Catalog>();
    // Parsing goes into a fresh root that is taken over only on success, so a failed parse leaves
    // no half-read entries behind.
    if (Tessilon::ContentHandlerCatalogImpl::ParseFile(path, root.get()))
        m_pRoot = std::move(root);
}

Tessilon::Catalog* CCatalogTree::SelectedCatalog() const
{
    const int index = m_pList->currentIndex();
    // Qt gives -1 when nothing is selected.
    if (index < 0 || index >= static_cast<int>(m_pRoot->items.size()))
        return nullptr;
    return m_pRoot->items[static_cast<std::size_t>(index)].get();
}

void CCatalogTree::OnCatalogSelChange()
{
    Tessilon::Catalog* catalog = SelectedCatalog();
    if (!catalog)
        return;
    // A null from the registry and a builder of another class both come out of the cast as null.
    auto* builder = dynamic_cast<Tessilon::CatalogTreeBuilder*>(
        Tessilon::TreeBuilderFactory::getInstance()->getTreeBuilder(catalog->type));
    if (!builder)
        return;  // the previous tree stays
    // Set before the build: if that fails while the tree still holds another builder, the mismatch
    // makes OnItemSelChanged ignore the old nodes.
    m_pBuilder = builder;
    bool built = false;
    ShowingDatabaseErrors([&] {
        COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
        Tessilon::CatalogHelper helper(catalog, builder, core->GetDictFactory(), core->GetUnitManager(),
                                       core->GetConnection());
        helper.Build();
        // Opened only after helper.Build, so the old tree keeps redrawing until then. If BuildTree
        // throws, the scope ends before the message box appears.
        FillingScope filling(m_bFilling, m_pTree->GetWindow());
        m_pTree->Init(builder, nullptr);
        m_pTree->BuildTree();
        built = true;
    });
    if (!built)
        return;
    Properties settings;
    settings.SetInt("index", m_pList->currentIndex());
    FireCatalogChanged(&settings);
}

void CCatalogTree::OnItemSelChanged()
{
    if (m_bFilling || !m_pBuilder)
        return;
    QTreeWidget* tree = m_pTree->GetWindow();
    const Tessilon::CNodeTreeCtrl::Node* node =
        tree ? Tessilon::CNodeTreeCtrl::ItemNode(tree->currentItem()) : nullptr;
    Tessilon::Catalog* catalog = SelectedCatalog();
    // The last test drops nodes left from an earlier catalogue whose successor could not be built.
    if (!node || node->id.empty() || !catalog || m_pTree->GetTreeBuilder() != m_pBuilder)
        return;
    Properties conditions;
    bool done = false;
    ShowingDatabaseErrors([&] {
        COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
        Tessilon::CatalogHelper helper(catalog, m_pBuilder, core->GetDictFactory(), core->GetUnitManager(), nullptr);
        helper.GetConditions(node->id, conditions);
        done = true;
    });
    if (done)
        FireOnItemChanged(&conditions);
}

void CCatalogTree::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = event->size().width();
    const int height = event->size().height();
    m_pList->setGeometry(0, 0, width, 20);
    // The list takes the top 20 pixels: a pane 300 high leaves the tree 280, and one 15 high
    // leaves 0 instead of -5.
    if (QTreeWidget* tree = m_pTree->GetWindow())
        tree->setGeometry(0, 20, width, std::max(0, height - 20));
}
