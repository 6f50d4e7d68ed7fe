#pragma once

// The asset line's tree-node builders: a builder turns one source (the unit
// hierarchy, a code dictionary, a catalogue's custom items) into nodes that
// a tree control shows, asking the source for more only as the tree opens
// nodes. A builder creates and deletes all of its nodes; the pointers it
// hands out stay valid until it builds again, is cleared or is destroyed.
//
// Kept apart from the client's unit-tree builder of the same name, so that
// both libraries can live in one process.

#include <list>
#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "table/Properties.h"

namespace Tessilon {

class TESSILON_API ITreeNodeBuilder {
public:
    // A plain record; its children list links nodes the builder owns.
    struct Node {
        std::string id;
        std::string text;
        std::string parentId;  // empty for a top-level node
        Properties props;      // "Type", "attr", "DictID", "Catalog", "Expand", catalogue parameters
        std::list<Node*> children;
    };
    using NodeList = std::list<Node*>;
    using NodeVector = std::vector<Node*>;

    virtual ~ITreeNodeBuilder();

    virtual void Build() = 0;
    // Puts the top-level nodes into the list (see each builder).
    virtual void GetRootNodes(NodeList& out) = 0;
    virtual Node* GetNode(const char* id) = 0;
    // Appends every node.
    virtual void GetAllNodes(NodeVector& out) = 0;
    // A selection handed over by tree controls; no builder here uses it.
    virtual void SetSelUnits(std::set<std::string>* units) = 0;
    // 0 unit tree, 1 dictionary tree, 2 custom or common dictionary tree.
    virtual int GetBuilderType() = 0;
    // Replaces the list by the node's children (made first where the builder
    // loads lazily); an unknown id leaves the list as it was.
    virtual void GetChildren(const char* id, NodeList& out) = 0;
    // The children the node has or will have when opened; 0 for an unknown id.
    virtual int GetChildrenCount(const char* id) = 0;

protected:
    ITreeNodeBuilder() = default;
    ITreeNodeBuilder(const ITreeNodeBuilder&) = default;
    ITreeNodeBuilder& operator=(const ITreeNodeBuilder&) = default;
};

// Builders type their nodes by the "Type" property.
inline int NodeType(const ITreeNodeBuilder::Node& node)
{
    return node.props.GetInt("Type", -1);
}

}  // namespace Tessilon
