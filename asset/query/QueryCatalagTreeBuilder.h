#pragma once

// The catalogue of a query window: one root "统计表" and under it one node
// per query that the module's query-setting type offers (query_setting.ids,
// each query's name in query_template). Nodes carry "type" (0 root, 1 query)
// and, for a query, "queryid": the id as it stands in the list.

#include <map>
#include <string>

#include "asset/commonlib/database/tree/TreeNodeBuilder.h"
#include "asset/query/KestruneExport.h"

namespace mysqlpp {
class Connection;
}

namespace Kestrune {

class KESTRUNE_API QueryCatalagTreeBuilder : public Tessilon::ITreeNodeBuilder {
public:
    QueryCatalagTreeBuilder() = default;
    QueryCatalagTreeBuilder(const QueryCatalagTreeBuilder&) = delete;
    QueryCatalagTreeBuilder& operator=(const QueryCatalagTreeBuilder&) = delete;
    ~QueryCatalagTreeBuilder() override;

    // Rebuilds the tree on the shared connection. A database error ends the
    // build with a message; the nodes made before it stay.
    void Build() override;
    void GetRootNodes(NodeList& out) override;
    Node* GetNode(const char* id) override;
    // Appends every node in ascending order of the id text.
    void GetAllNodes(NodeVector& out) override;
    void SetSelUnits(std::set<std::string>* units) override;
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    int GetChildrenCount(const char* id) override;

    void Clear();
    void AddQueryNodes(mysqlpp::Connection* connection);

private:
    std::map<std::string, Node*> m_mapNodes;
    NodeList m_listRoots;
    int m_nCounter = 0;
};

}  // namespace Kestrune
