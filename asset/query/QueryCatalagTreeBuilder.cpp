#include "asset/query/QueryCatalagTreeBuilder.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/MessageSink.h"

namespace Kestrune {

namespace {

void ShowCatalogError(const std::exception* error)
{
    if (error && (dynamic_cast<const mysqlpp::BadQuery*>(error) || dynamic_cast<const mysqlpp::BadConversion*>(error) ||
                  dynamic_cast<const mysqlpp::BadIndex*>(error)))
        MessageBox(error->what(), {}, MB_OK | MB_ICONERROR);
    else
        MessageBox("未知错误.", {}, MB_OK | MB_ICONERROR);
}

std::string CatalogFieldText(const mysqlpp::String& field)
{
    return field.is_null() ? std::string() : std::string(field.data(), field.length());
}

// The id as the integer the statement binds. Plain digits are read here;
// anything else goes through mysql++'s conversion, whose error for a piece
// that is no number is the one the catalogue shows (its stream costs more
// than the statement's own text for the ids of a long list).
long long CatalogIdNumber(const std::string& id)
{
    long long number = 0;
    const char* end = id.data() + id.size();
    if (!id.empty() && id.size() <= 18 &&
        std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        std::from_chars(id.data(), end, number).ptr == end)
        return number;
    return mysqlpp::String(id).conv<long long>(0LL);
}

}  // namespace

QueryCatalagTreeBuilder::~QueryCatalagTreeBuilder()
{
    Clear();
}

void QueryCatalagTreeBuilder::Clear()
{
    for (auto& [id, node] : m_mapNodes)
        delete node;
    m_mapNodes.clear();
    m_listRoots.clear();
    m_nCounter = 0;
}

void QueryCatalagTreeBuilder::Build()
{
    Clear();
    m_nCounter = 1;
    auto* root = new Node;
    root->id = "1";
    root->text = "统计表";
    root->props.SetString("type", "0");
    m_mapNodes[root->id] = root;
    m_listRoots.push_back(root);
    AddQueryNodes(MysqlppConnectionManager::GetInstance()->GetConnection());
}

void QueryCatalagTreeBuilder::AddQueryNodes(mysqlpp::Connection* connection)
{
    Node* root = GetNode("1");
    if (!connection || !root)
        return;
    try {
        mysqlpp::Query setting = connection->query("SELECT ids FROM query_setting WHERE type = %0q");
        setting.parse();
        mysqlpp::StoreQueryResult rows = setting.store(mysqlpp::SQLTypeAdapter(QueryCatalogType()));
        if (rows.num_rows() == 0)
            return;
        // The whole list: a cut id would be looked up as another query.
        const std::string ids = CatalogFieldText(rows[0][0]);
        // One statement object for every id of the list, each statement's
        // text made directly (what the template "... WHERE id = %0" gave
        // for the integer).
        mysqlpp::Query name = connection->query();
        std::string statement;
        std::size_t start = 0;
        while (start <= ids.size()) {
            std::size_t comma = ids.find(',', start);
            if (comma == std::string::npos)
                comma = ids.size();
            const std::string id = ids.substr(start, comma - start);
            start = comma + 1;
            if (id.empty())
                continue;
            // Bound as an integer: a piece that is no number is a conversion error.
            const long long number = CatalogIdNumber(id);
            statement = "SELECT name FROM query_template WHERE id = ";
            statement += std::to_string(number);
            mysqlpp::StoreQueryResult found = name.store(statement.data(), statement.size());
            if (found.num_rows() == 0)
                throw mysqlpp::BadIndex("query_template", 0, 0);
            auto* node = new Node;
            node->text = CatalogFieldText(found[0][0]);
            node->parentId = "1";
            node->props.SetString("type", "1");
            node->props.SetString("queryid", id.c_str());
            node->id = std::to_string(++m_nCounter);
            root->children.push_back(node);
            m_mapNodes[node->id] = node;
        }
    } catch (const std::exception& error) {
        ShowCatalogError(&error);
    } catch (...) {
        ShowCatalogError(nullptr);
    }
}

void QueryCatalagTreeBuilder::GetRootNodes(NodeList& out)
{
    out = m_listRoots;
}

Tessilon::ITreeNodeBuilder::Node* QueryCatalagTreeBuilder::GetNode(const char* id)
{
    if (!id)
        return nullptr;
    const auto it = m_mapNodes.find(id);
    return it == m_mapNodes.end() ? nullptr : it->second;
}

void QueryCatalagTreeBuilder::GetAllNodes(NodeVector& out)
{
    for (const auto& [id, node] : m_mapNodes)
        out.push_back(node);
}

void QueryCatalagTreeBuilder::SetSelUnits(std::set<std::string>*) {}

int QueryCatalagTreeBuilder::GetBuilderType()
{
    return 0;
}

void QueryCatalagTreeBuilder::GetChildren(const char* id, NodeList& out)
{
    if (Node* node = GetNode(id))
        out = node->children;
}

int QueryCatalagTreeBuilder::GetChildrenCount(const char* id)
{
    const Node* node = GetNode(id);
    return node ? static_cast<int>(node->children.size()) : 0;
}

}  // namespace Kestrune
