/*
 * Reads a query's parameters from the database, keeps them per host and shows them as grid items
 * whose edits go back into the kept objects. The window's LoadParameters asks the host's cache,
 * which runs the SQL only on a miss, and AddParameter then makes the items, with a tree companion
 * for types 4 to 6. Edits return through the grid's callbacks to OnGridNotify, which stores the
 * text and then tells the main window. The window holds a raw pointer into the cache, so a host's
 * cache must be released only after its grids are finished with it.
 */
#include "asset/query/ParameterGrid.h"

#include <algorithm>
#include <cstdint>

#include <QMainWindow>
#include <QVBoxLayout>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"
#include "asset/commonlib/grid/WindowThemeManager.h"
#include "asset/query/KestruneHost.h"
#include "asset/query/ParameterTrees.h"
#include "asset/query/PropertyGridItemTree.h"
#include "asset/query/QueryErrors.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/qt/PropertyGrid.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace Kestrune {

namespace {

using Tessilon::SqlFieldText;

}  // namespace

ParameterItem::~ParameterItem() = default;

namespace {

// The key is the host's address, which is compared but never dereferenced here, so null is a
// usable key too. An entry stays until Release, even when the host object is already gone.
std::map<const MysqlKestruneParam*, std::unique_ptr<QueryParameterCache>>& HostCaches()
{
    static std::map<const MysqlKestruneParam*, std::unique_ptr<QueryParameterCache>> caches;
    return caches;
}

}  // namespace

QueryParameterCache& QueryParameterCache::ForHost(const MysqlKestruneParam* host)
{
    // A reference to the map's slot, so that filling it below stores the new cache in the map.
    std::unique_ptr<QueryParameterCache>& cache = HostCaches()[host];
    if (!cache)
        cache = std::make_unique<QueryParameterCache>();
    return *cache;
}

// Destroys the host's lists, so pointers from GetParameters dangle afterwards. A host without an
// entry is ignored.
void QueryParameterCache::Release(const MysqlKestruneParam* host)
{
    HostCaches().erase(host);
}

QueryParameterCache::QueryParameterCache() = default;
QueryParameterCache::~QueryParameterCache() = default;

ParameterList* QueryParameterCache::GetParameters(int queryId)
{
    if (auto found = m_lists.find(queryId); found != m_lists.end())
        return found->second.get();
    std::unique_ptr<ParameterList> list;
    // A failed read enters nothing in the map, so the next choice of the query reads again. A
    // query without parameters gives an empty list, which is kept like any other.
    if (!Guarded([&] { list = LoadParameters(queryId); }) || !list)
        return nullptr;
    return m_lists.emplace(queryId, std::move(list)).first->second.get();
}

std::unique_ptr<ParameterList> QueryParameterCache::LoadParameters(int queryId)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->GetConnection();
    // The columns are taken by position below, so their order in query_param matters. The
    // statement sets no row order; the order received becomes the position that item ids and
    // messages use.
    mysqlpp::Query query = connection->query(
        "select * from query_param where id in (select distinct ParamID from query_param_members where queryid = %0)");
    // Without parse the %0 would not be recognised as the place for the query id given to store.
    query.parse();
    const mysqlpp::StoreQueryResult rows = query.store(queryId);
    auto list = std::make_unique<ParameterList>();
    // Option trees are registered once the whole list has read, so that a
    // failed read leaves no trace.
    std::vector<std::pair<std::string, std::vector<std::string>>> options;
    for (const mysqlpp::Row& row : rows) {
        // Column 5 is read below, so a narrower row fails the whole list rather than being read
        // past its end.
        if (row.size() < 6)
            throw mysqlpp::BadQuery("query_param");
        auto parameter = std::make_unique<ParameterItem>();
        parameter->name = SqlFieldText(row[1]);
        parameter->caption = SqlFieldText(row[2]);
        parameter->type = KestruneParameterType(SqlFieldText(row[3]));
        parameter->definition = SqlFieldText(row[4]);
        const std::string multi = row[5].is_null() ? "0" : SqlFieldText(row[5]);
        parameter->multiselect = std::strtol(multi.c_str(), nullptr, 10) != 0;
        if (parameter->type == 0 || parameter->type == 2 || parameter->type == 3)
            parameter->value = parameter->definition;
        if (parameter->type == 5 || parameter->type == 6) {
            // The entry is made before its options load, so a failed statement still registers an
            // empty tree under the name and AddParameter finds no older tree there.
            options.emplace_back(parameter->name, std::vector<std::string>());
            // The other parameters stay usable when one statement fails.
            std::vector<std::string>& texts = options.back().second;
            if (!Guarded([&] { LoadOptions(parameter->type, parameter->definition, texts); }))
                texts.clear();
        }
        list->push_back(std::move(parameter));
    }
    for (auto& [name, texts] : options) {
        auto builder = std::make_unique<ListTreeBuilder>();
        builder->SetItems(texts);
        ListTreeBuilderRegistry::GetInstance().Register(name, std::move(builder));
    }
    return list;
}

void QueryParameterCache::LoadOptions(int type, const std::string& definition, std::vector<std::string>& options)
{
    if (type == 6) {
        std::size_t start = 0;
        // For "a||b" the pieces start at 0, 2 and 3: "a" is kept, the empty one skipped, "b" runs
        // to the end, and start becomes 5, past the size of 4, which ends the loop.
        while (start <= definition.size()) {
            const std::size_t stop = std::min(definition.find('|', start), definition.size());
            if (stop > start)
                options.push_back(definition.substr(start, stop - start));
            start = stop + 1;
        }
    } else if (type == 5) {
        // The definition is a statement by intent, as an administrator
        // stored it.
        mysqlpp::Query query = MysqlppConnectionManager::GetInstance()->GetConnection()->query(definition);
        // Repeated texts are kept here; ListTreeBuilder::SetItems drops them later.
        const mysqlpp::StoreQueryResult rows = query.store();
        for (const mysqlpp::Row& row : rows)
            options.push_back(row.size() > 0 ? SqlFieldText(row[0]) : std::string());
    }
}

CPropertyGridWnd::CPropertyGridWnd(QWidget* parent) : QWidget(parent), m_pGrid(new PropertyGrid(this))
{
    m_pGrid->setObjectName(QString::number(ID_GRID));
    m_pGrid->SetPaintTheme(
        PropertyGrid::PaintThemeOfPaneSetting(Tessilon::CWindowThemeManager::GetInstance()->GetPaneSetting()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pGrid);
}

CPropertyGridWnd::~CPropertyGridWnd() = default;

ParameterGridWnd::ParameterGridWnd(QWidget* parent, MysqlKestruneParam* host) : CPropertyGridWnd(parent), m_pHost(host)
{
    // Both callbacks run from grid events, so Guarded handles errors here instead of letting them
    // pass into the event code.
    m_pGrid->onValueChanged = [this](PropertyGridItem& item) { Guarded([&] { OnGridNotify(3, &item); }); };
    m_pGrid->onButton = [this](PropertyGridItem& item) {
        Guarded([&] {
            if (CXTPPropertyGridItemTree* tree = GetTreeItem(item.GetID()))
                tree->OnInplaceButtonDown();
        });
    };
}

ParameterGridWnd::~ParameterGridWnd()
{
    // The companions were given the grid and its items, so they go first; the grid is a child
    // widget and is deleted later, by the QWidget destructor.
    m_trees.clear();
}

// Looked up at each call rather than stored; callers still check for null.
MysqlKestruneParam* ParameterGridWnd::Host() const
{
    return m_pHost ? m_pHost : HostParam();
}

CXTPPropertyGridItemTree* ParameterGridWnd::GetTreeItem(int id) const
{
    const auto found = m_trees.find(id);
    return found == m_trees.end() ? nullptr : found->second.get();
}

void ParameterGridWnd::LoadParameters(Tessilon::ITreeNodeBuilder::Node* node)
{
    // Companions refer to grid items, so they go before the grid is emptied. The list pointer is
    // cleared before the early return, so that a late notification finds no list and is ignored.
    m_trees.clear();
    m_pGrid->ResetContent();
    m_pParameters = nullptr;
    if (!node || node->props.GetString("type", "") != "1")
        return;
    PropertyGridItem* category = m_pGrid->AddCategory(QStringLiteral("参数集合"));
    const std::string key = node->props.GetString("queryid", "");
    const int queryId = static_cast<int>(std::strtol(key.c_str(), nullptr, 10));
    m_pParameters = QueryParameterCache::ForHost(Host()).GetParameters(queryId);
    if (!m_pParameters) {
        m_pGrid->collapseAll();
        return;
    }
    // The id encodes the position in the list, and OnGridNotify subtracts the same base to get it
    // back.
    for (std::size_t i = 0; i < m_pParameters->size(); ++i)
        AddParameter(category, ID_FIRST_PARAMETER + static_cast<int>(i), *(*m_pParameters)[i]);
    m_pGrid->expandAll();
}

void ParameterGridWnd::AddParameter(PropertyGridItem* category, int id, ParameterItem& parameter)
{
    static const PropertyGridItem::Kind kinds[] = {
        PropertyGridItem::Text, PropertyGridItem::Date, PropertyGridItem::Number, PropertyGridItem::Decimal,
        PropertyGridItem::Tree, PropertyGridItem::Tree, PropertyGridItem::Tree,
    };
    // A skipped parameter still uses up its id: types 0, -1 and 2 give items 40631 and 40633. The
    // check also keeps the index into kinds in range.
    if (parameter.type < 0 || parameter.type > 6)
        return;
    // Only the item gets the formatted text, such as "2.50" for a type 3 value of "2.5"; the
    // parameter keeps its own until an edit.
    const QString shown = QString::fromStdString(KestruneParameterShownValue(parameter.type, parameter.GetValue()));
    PropertyGridItem* item = m_pGrid->AddItem(category, id, kinds[parameter.type],
                                              QString::fromStdString(parameter.caption), shown);
    if (parameter.type < 4)
        return;
    auto tree = std::make_unique<CXTPPropertyGridItemTree>(m_pGrid, item);
    Tessilon::ITreeNodeBuilder* builder = nullptr;
    if (parameter.type == 4) {
        MysqlKestruneParam* host = Host();
        builder = DictionTreeBuilderCache::GetInstance().GetBuilder(parameter.definition,
                                                                    host ? host->m_pDictionFactory : nullptr);
    } else {
        builder = ListTreeBuilderRegistry::GetInstance().Find(parameter.name);
    }
    tree->SetTreeBuilder(builder, parameter.multiselect);
    m_trees.emplace(id, std::move(tree));
}

long ParameterGridWnd::OnGridNotify(int code, PropertyGridItem* item)
{
    if (code != 3 || !item || !m_pParameters)
        return 0;
    // Item 40633 gives index 2. Ids outside the list, below the base or past its end, are ignored.
    const int index = item->GetID() - ID_FIRST_PARAMETER;
    if (index < 0 || index >= static_cast<int>(m_pParameters->size()))
        return 0;
    // Must come before the value is read, so that whatever the companion does to the item is
    // included.
    if (CXTPPropertyGridItemTree* tree = GetTreeItem(item->GetID()))
        tree->TakeTypedValue();
    const std::string value = item->GetValue().toStdString();
    (*m_pParameters)[static_cast<std::size_t>(index)]->SetValue(value);
    MysqlKestruneParam* host = Host();
    // The value is already stored when the message goes out, so a receiver reading the cache sees
    // the new one. The text pointer refers to a local string, so a receiver that needs it later
    // must copy it.
    SendWindowMessage(host ? host->m_pMainWindow : nullptr, QM_PARAMETER_CHANGED, static_cast<std::uintptr_t>(index),
                      reinterpret_cast<std::intptr_t>(value.c_str()));
    return 0;
}

}  // namespace Kestrune
