#pragma once

// The node storage of the builders over a catalogue: the node table by id,
// in the byte order of the ids ("_10" before "_2"), and the initialised
// flag that the derived builders set. The builder owns every node it made,
// also one whose id a later node took over in the table (the same unit hung
// under two catalogue items): each is freed once, on Clear, on the next
// build and on destruction.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"

namespace Tessilon {

class TESSILON_API CatalogTreeBuilder : public ITreeNodeBuilder {
public:
    ~CatalogTreeBuilder() override;
    CatalogTreeBuilder(const CatalogTreeBuilder&) = delete;
    CatalogTreeBuilder& operator=(const CatalogTreeBuilder&) = delete;

    // Appends the nodes without parent, in id order.
    void GetRootNodes(NodeList& out) override;
    Node* GetNode(const char* id) override;
    void GetAllNodes(NodeVector& out) override;
    void SetSelUnits(std::set<std::string>* units) override;

    virtual void Clear();
    virtual bool IsInit();

protected:
    CatalogTreeBuilder();

    // A new node, owned by the builder and filed under its id (taking the
    // entry from an earlier node of that id); appended to the children of
    // its parent when the parent is in the table.
    Node* AddNode(std::string id, std::string text, std::string parentId);
    Node* FindNode(const std::string& id) const;

    std::map<std::string, Node*> m_mapNodes;
    bool m_bInit = false;

private:
    std::vector<std::unique_ptr<Node>> m_ownedNodes;
};

// The list becomes the node's child list, unless it is that list.
void AssignChildren(const ITreeNodeBuilder::Node& node, ITreeNodeBuilder::NodeList& out);

}  // namespace Tessilon
