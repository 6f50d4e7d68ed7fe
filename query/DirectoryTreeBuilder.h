#pragma once

// The template folder as a tree of nodes: groups are the folders, templates
// the ".template" files. Each node carries "file" ("true" for a template,
// "false" for a group), "path" (its file or folder), "rootpath" (the folder
// that holds it, ending in "/") and, when its name holds a dot, "ext" (the
// name from its first dot on).
//
// The scan takes the entries of a folder in ascending byte order of their
// names (a Linux folder has no order of its own) and numbers the nodes in
// that order, depth first; hidden entries (a leading ".") and symbolic links
// to folders are left out, so a link loop cannot make the scan endless nor
// a delete reach outside the template folder.
//
// Rename, move and delete change the disk first and the nodes only when the
// disk changed; a refusal is shown and leaves the nodes as they were. After
// a rename or move the "path" and "rootpath" of the node and of every node
// below it name the new place, so a later save or delete finds the file.

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "query/QueryExport.h"
#include "report/unit/ITreeNodeBuilder.h"

namespace Query {

class QUERY_API CDirectoryTreeBuilder : public ITreeNodeBuilder {
public:
    explicit CDirectoryTreeBuilder(const char* rootFolder);
    ~CDirectoryTreeBuilder() override;
    CDirectoryTreeBuilder(const CDirectoryTreeBuilder&) = delete;
    CDirectoryTreeBuilder& operator=(const CDirectoryTreeBuilder&) = delete;

    // Forgets every node (and the current one) and scans the root folder.
    void Build() override;
    // Nodes without a parent, in ascending text order of their keys ("10"
    // before "2").
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* key) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>*) override {}
    int GetBuilderType() override { return 0; }

    // Renames the file or folder; "更改名称已存在" when the new name is
    // taken, "名称不合法!" for a name that would leave its folder.
    virtual void RenameNode(const char* key, const char* newName);
    // Deletes the template file, or the group folder with everything in it;
    // the node and those below it go. The caller resets its current node.
    virtual void DeleteNode(const char* key);
    // Moves the entry into a group, or to the root folder for an empty key.
    virtual void MoveNode(const char* key, const char* newParentKey);
    // A node for a folder or file the caller has made, placed by the
    // reference: empty for the root, a template for its sibling, a group
    // for its child. Null for an unknown reference or an unusable name.
    virtual Node* NewGroupNode(const char* name, const char* referenceKey);
    virtual Node* NewTemplateNode(const char* name, const char* referenceKey);

    void SetCurrentNode(Node* node) { m_pCurrentNode = node; }
    Node* GetCurrentNode() const { return m_pCurrentNode; }
    const std::string& GetRootFolder() const { return m_strRootFolder; }

    static bool IsTemplate(const Node* node);

private:
    void Clear();
    // Makes a node for each group and template of the folder below the
    // parent (none: at the root), numbered on in the order made.
    void Scan(const std::string& folder, Node* parent, std::vector<std::unique_ptr<Node>>& made);
    // The next key's node, a child of the parent when there is one.
    std::unique_ptr<Node> MakeNode(const std::string& name, const std::string& parentKey, Node* parent);
    Node* AddNode(const std::string& name, const std::string& parentKey);
    Node* NewNode(const char* name, const char* referenceKey, bool group);
    // Takes the node and those below it out of the map and frees them.
    void Forget(Node* node);
    void Unlink(Node* node);
    // The node and every node below it now live at newPath in newRoot.
    void Relocate(Node* node, const std::string& newPath, const std::string& newRoot);
    bool IsBelow(const Node* node, const Node* ancestor);

    std::string m_strRootFolder;  // with its trailing "/"
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
    int m_nKeyCounter = 0;
    Node* m_pCurrentNode = nullptr;
};

// The template folder tree of the design window opened last; the design
// document replaces it, and the module frees the last one when it unloads.
QUERY_API CDirectoryTreeBuilder* GetTemplateTree();
// Replaces the process-wide tree (the previous one is freed).
QUERY_API void SetTemplateTree(std::unique_ptr<CDirectoryTreeBuilder> tree);
// Makes a tree that its design document owns the process-wide one (a tree
// owned by the module is freed); null describes none.
QUERY_API void DescribeTemplateTree(CDirectoryTreeBuilder* tree);

}  // namespace Query
