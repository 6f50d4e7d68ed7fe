/*
 * Fills a tree builder from a catalogue and turns a selected node into SQL condition fragments.
 * Build and Rebuild pick the filling method by the builder's type; for dictionaries the
 * "InitValue" queries run first, since their codes must reach the manager before it builds.
 * GetConditions finds nodes through the same builder, so the tree has to be built before
 * conditions are asked for. All templates pass through FillTemplate, which puts the value in as
 * "id".
 */
#include "asset/commonlib/database/tree/CatalogHelper.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/CustomTreeBuilder.h"
#include "asset/commonlib/database/tree/DictionTreeBuilderManager.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"
#include "table/Diction.h"
#include "table/Properties.h"

namespace Tessilon {

namespace {

// Adds a code of an "InitValue" row and, for each level shorter than it
// but the last, its prefix at that level both as it is and padded with
// '0' to the full length, so that the tree shows the path down to it.
void AddFilterCode(const std::string& code, const std::vector<int>& levels, std::set<std::string>& codes)
{
    // With levels 2, 4, 6 the code "120304" adds itself, then "12" and "120000", then "1203" and
    // "120300". The last level serves only as the full length.
    codes.insert(code);
    if (levels.size() < 2)
        return;
    const int full = levels.back();
    for (std::size_t i = 0; i + 1 < levels.size(); ++i) {
        const int level = levels[i];
        // Relies on ascending levels: once one reaches the code's length, the later ones cannot
        // give a shorter prefix either.
        if (level < 0 || static_cast<std::size_t>(level) >= code.size())
            break;
        std::string prefix = code.substr(0, static_cast<std::size_t>(level));
        codes.insert(prefix);
        // A level beyond the full length gets no padding; the second insert then repeats the
        // prefix, and the set keeps one.
        const int zeros = std::clamp(full - level, 0, 11);
        prefix.append(static_cast<std::size_t>(zeros), '0');
        codes.insert(std::move(prefix));
    }
}

}  // namespace

CatalogHelper::CatalogHelper(Catalog* catalog, CatalogTreeBuilder* builder, ZelkorTable::DictionFactory* dictions,
                             IUnit* units, mysqlpp::Connection* connection)
    : m_pCatalog(catalog),
      m_pBuilder(builder),
      m_pDictions(dictions),
      m_pUnits(units),
      m_pConnection(connection)
{
}

CatalogHelper::~CatalogHelper() = default;

void CatalogHelper::Build()
{
    Rebuild();
}

void CatalogHelper::Rebuild()
{
    if (!m_pBuilder)
        return;
    // Each method called here also checks the builder's class with dynamic_cast, so a builder
    // whose type number does not match its class is left as it is.
    switch (m_pBuilder->GetBuilderType()) {
    case 0:
        BuildUnitBuilder(m_pCatalog, m_pBuilder, m_pUnits);
        break;
    case 1:
        BuildDictionBuilder(m_pCatalog, m_pBuilder, m_pDictions);
        break;
    case 2:
        BuildCustomBuilder(m_pCatalog, m_pBuilder);
        break;
    default:
        break;
    }
}

void CatalogHelper::BuildUnitBuilder(Catalog* catalog, CatalogTreeBuilder* builder, IUnit* units)
{
    if (auto* unitBuilder = dynamic_cast<UnitTreeBuilder*>(builder)) {
        unitBuilder->Init(units, catalog, nullptr, false);
        unitBuilder->Build();
    }
}

void CatalogHelper::BuildCustomBuilder(Catalog* catalog, CatalogTreeBuilder* builder)
{
    if (auto* customBuilder = dynamic_cast<CustomTreeBuilder*>(builder)) {
        customBuilder->Init(catalog, nullptr);
        customBuilder->Build();
    }
}

void CatalogHelper::BuildDictionBuilder(Catalog* catalog, CatalogTreeBuilder* builder,
                                        ZelkorTable::DictionFactory* dictions)
{
    auto* manager = dynamic_cast<DictionTreeBuilderManager*>(builder);
    if (!manager)
        return;
    const std::string name = catalog ? catalog->parameters.GetString("dictname", "") : std::string();
    ZelkorTable::Diction* diction = dictions && !name.empty() ? dictions->GetDiction(name.c_str()) : nullptr;
    manager->Init(catalog, diction, nullptr);
    // Asked after Init, so a manager already built still gets this catalogue and dictionary, but
    // the queries and the build below are skipped.
    if (manager->IsInit())
        return;
    auto filter = std::make_unique<FilterCodes>();
    // Without a dictionary there are no levels to expand codes by, so no query runs and the filter
    // stays empty.
    if (diction)
        GetFilterCodes(catalog, *filter, diction->GetLevels());
    // The helper gives up ownership here. Until this point the unique_ptr frees the filter if a
    // query throws.
    manager->SetFilterCodes(filter.release());
    manager->Build();
}

void CatalogHelper::GetFilterCodes(Catalog* catalog, FilterCodes& filter, const std::vector<int>& levels)
{
    if (!m_pConnection || !catalog)
        return;
    // Only items of type above 0 have their query run, but the walk below goes into the children
    // of every item.
    const std::string sql = catalog->type > 0 ? catalog->parameters.GetString("InitValue", "") : std::string();
    if (!sql.empty()) {
        mysqlpp::Query query = m_pConnection->query();
        // Makes a failed statement throw instead of passing for an empty result.
        query.enable_exceptions();
        std::set<std::string> codes;
        mysqlpp::StoreQueryResult rows = query.store(sql.data(), sql.size());
        for (const mysqlpp::Row& row : rows) {
            // Only the first column counts as a code; NULL gives none.
            if (row.size() == 0 || row[0].is_null())
                continue;
            AddFilterCode(std::string(row[0].data(), row[0].length()), levels, codes);
        }
        // A procedure's CALL leaves a status result after its rows: every
        // result must be read, or each later statement on the connection
        // fails out of sync.
        while (query.more_results())
            query.store_next();
        // A query without rows still files an empty set, which differs from having no entry. Of
        // two items with the same name, the one visited later replaces the other's codes.
        filter[catalog->name] = std::move(codes);
    }
    for (const auto& item : catalog->items)
        GetFilterCodes(item.get(), filter, levels);
}

std::string CatalogHelper::FillTemplate(const std::string& text, const std::string& id) const
{
    // A missing condition stays empty and never reaches FillStatement.
    if (text.empty())
        return {};
    Properties bag;
    bag.SetString("id", id.c_str());
    return FillStatement(m_pConnection, text, &bag);
}

void CatalogHelper::GetConditions(const std::string& id, Properties& out)
{
    if (!m_pBuilder)
        return;
    ITreeNodeBuilder::Node* node = m_pBuilder->GetNode(id.c_str());
    if (!node)
        return;
    std::string include = node->props.GetString("Include", "");
    std::string equal = node->props.GetString("Equal", "");
    // One missing template is enough to look upwards, and the pair is then taken from a single
    // ancestor, not mixed with the node's own. If a node has only "Equal" and its parent has
    // neither inherited template, a grandparent with both supplies both.
    if ((include.empty() || equal.empty()) && !node->parentId.empty()) {
        // An ancestor the builder does not know ends the walk, and so does
        // one seen before: parents that run in a circle lead nowhere new.
        std::set<std::string> seen{node->id};
        for (ITreeNodeBuilder::Node* ancestor = m_pBuilder->GetNode(node->parentId.c_str());
             ancestor && seen.insert(ancestor->id).second;
             ancestor = ancestor->parentId.empty() ? nullptr : m_pBuilder->GetNode(ancestor->parentId.c_str())) {
            include = ancestor->props.GetString("InheritInclude", "");
            equal = ancestor->props.GetString("InheritEqual", "");
            if (!include.empty() && !equal.empty())
                break;
        }
    }
    const int type = m_pBuilder->GetBuilderType();
    // Dictionary nodes are selected by their code, which is kept apart from the node's id in the
    // tree.
    const std::string value = type == 1 ? node->props.GetString("DictID", "") : id;
    out.SetString("Equal", FillTemplate(equal, value).c_str());
    if (include.empty()) {
        // Written even when empty, so that a bag used before does not keep an old "Include"; the
        // walk over the children is spared too.
        out.SetString("Include", "");
        return;
    }
    std::string ids = value;
    // For units "Include" covers the whole subtree: unit 1 with children 2 and 3 fills in "1,2,3".
    // "Equal" above got the single id.
    if (type == 0) {
        std::vector<std::string> list;
        GetChildIDs(id, list);
        ids.clear();
        for (const std::string& each : list) {
            if (!ids.empty())
                ids += ',';
            ids += each;
        }
    }
    out.SetString("Include", FillTemplate(include, ids).c_str());
}

void CatalogHelper::GetChildIDs(const std::string& id, std::vector<std::string>& ids)
{
    // Depth first without recursion: a deep dictionary cannot exhaust the
    // stack. A node met again (a unit listed below its own descendant) is
    // walked once.
    const bool dictionary = m_pBuilder->GetBuilderType() == 1;
    std::vector<std::string> pending{id};
    std::set<std::string> seen;
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        if (!seen.insert(current).second)
            continue;
        ITreeNodeBuilder::NodeList children;
        m_pBuilder->GetChildren(current.c_str(), children);
        if (dictionary) {
            ITreeNodeBuilder::Node* node = m_pBuilder->GetNode(current.c_str());
            // Nodes of type 0 or below give no code of their own, but their children are still
            // walked.
            if (node && NodeType(*node) > 0)
                ids.push_back(node->props.GetString("DictID", ""));
        } else {
            ids.push_back(current);
        }
        // Pushed in reverse because the stack hands back the last one first: of children A and B,
        // A and everything below it come before B.
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back((*child)->id);
    }
}

void CatalogHelper::GetDictionCondition(const std::string& code, Properties& out)
{
    Properties parameters;
    // Without a catalogue the bag stays empty, and both conditions come out empty.
    if (m_pCatalog)
        m_pCatalog->parameters.CopyTo(&parameters);
    out.SetString("Include", FillTemplate(parameters.GetString("Include", ""), code).c_str());
    // The "Equal" template is delivered under the key "Equip", unlike in GetConditions.
    out.SetString("Equip", FillTemplate(parameters.GetString("Equal", ""), code).c_str());
}

void CatalogHelper::GetCustomCondition(const std::string& id, Properties& out)
{
    ITreeNodeBuilder::Node* node = m_pBuilder ? m_pBuilder->GetNode(id.c_str()) : nullptr;
    if (!node)
        return;
    // Copied without filling in an id and without looking at ancestors.
    out.SetString("Include", node->props.GetString("Include", "").c_str());
    out.SetString("Equip", node->props.GetString("Equip", "").c_str());
}

// Leaves the bag untouched; the fragments for units come from GetConditions.
void CatalogHelper::GetUnitCondition(const std::string&, Properties&) {}

}  // namespace Tessilon
