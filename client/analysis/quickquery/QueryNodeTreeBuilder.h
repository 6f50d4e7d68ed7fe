#pragma once

// The quick query's tree of catalogs (nodeType -1), indicators (0) and
// dimensions (1), built from the task's tables or read from the task
// folder's "QuickQuery.config", and written back there. Every node the
// builder made belongs to it; the registered ones (identifier -> node) are
// those the tree-builder interface hands out. Nodes below the float
// catalogs of a dimension tree are reached through their parents only,
// until the tree has been saved and read again.
//
// A file that does not read keeps the nodes read before the error; the
// builder then refuses to save over that file (until it reads, or the tree
// is built from the tables again), so that the part that was read never
// replaces the whole.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "report/unit/ITreeNodeBuilder.h"

class CTable;

namespace Quarne {

class CQueryNodeTreeBuilder : public ITreeNodeBuilder {
public:
    CQueryNodeTreeBuilder();
    ~CQueryNodeTreeBuilder() override;
    CQueryNodeTreeBuilder(const CQueryNodeTreeBuilder&) = delete;
    CQueryNodeTreeBuilder& operator=(const CQueryNodeTreeBuilder&) = delete;

    void Build() override {}
    // Registered nodes without a parent, in text order of their identifiers.
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* code) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* /*units*/) override {}
    int GetBuilderType() override { return 3; }

    // Clears and reads the file; false on a parse error (the nodes read
    // before it stay, GetLastError tells where).
    virtual bool Load(const std::string& path);
    // Clears and builds the plain tree (0) or the dimension tree.
    virtual void BuildFromTables(const std::vector<CTable*>& tables, int dimensionTree);
    // False when the file cannot be written, or when it is the file whose
    // last read failed; otherwise the tree replaces the file.
    virtual bool Save(const std::string& path);
    void ClearNodes();

    const std::string& GetFilePath() const { return m_strFilePath; }
    const std::string& GetLastError() const { return m_strLastError; }

    // Used by the reader: a new node owned by the builder, registered or not.
    Node* NewNode(const std::string& code, bool registered);

private:
    void BuildPlainTree(const std::vector<CTable*>& tables);
    void BuildDimensionTree(const std::vector<CTable*>& tables);
    Node* NewCatalog(const std::string& code, const std::string& label, Node* parent, bool registered);
    Node* NewUnitNode(const std::string& code, const CTable* table, Node* parent);
    Node* NewCellNode(const std::string& code, const CTable* table, int row, int col, int floatRow, Node* parent);
    void Register(Node* node);
    // Sorts the index by code text; of nodes registered under one code the
    // last one stays, as a map assignment would leave it.
    const std::vector<Node*>& Index();

    // Nodes are made in blocks: a tree of many thousand nodes is otherwise
    // as many separate allocations, and as many frees when it goes.
    static constexpr std::size_t kNodeBlock = 256;
    std::vector<std::unique_ptr<Node[]>> m_blocks;
    std::size_t m_nUsedInLastBlock = kNodeBlock;
    // The registered nodes, sorted by code text once m_bIndexSorted: sorting
    // the index once after a read costs a fraction of keeping a map ordered
    // node by node.
    std::vector<Node*> m_index;
    bool m_bIndexSorted = true;
    std::string m_strFilePath;
    std::string m_strLastError;
    // The file whose last read failed: never written over.
    std::string m_strDamagedPath;
};

}  // namespace Quarne
