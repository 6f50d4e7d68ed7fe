#pragma once

// A plain tree of one dictionary's codes, without catalogue: node ids are
// the codes, texts "[code]meaning"; a code's children are made when the
// tree first asks for them.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/tree/TreeNodeBuilder.h"

namespace ZelkorTable {
class Diction;
}

namespace Tessilon {

class TESSILON_API DictCommonTreeBuilder : public ITreeNodeBuilder {
public:
    explicit DictCommonTreeBuilder(ZelkorTable::Diction* diction);
    ~DictCommonTreeBuilder() override;
    DictCommonTreeBuilder(const DictCommonTreeBuilder&) = delete;
    DictCommonTreeBuilder& operator=(const DictCommonTreeBuilder&) = delete;

    void Build() override;
    // Empties the list first.
    void GetRootNodes(NodeList& out) override;
    Node* GetNode(const char* id) override;
    void GetAllNodes(NodeVector& out) override;
    void SetSelUnits(std::set<std::string>* units) override;
    int GetBuilderType() override;
    void GetChildren(const char* id, NodeList& out) override;
    // The dictionary's count, whether or not the children are made.
    int GetChildrenCount(const char* id) override;

private:
    void Clear();
    Node* MakeCodeNode(const std::string& code, const std::string& parentId);

    ZelkorTable::Diction* m_pDiction;
    std::map<std::string, std::unique_ptr<Node>> m_mapNodes;
    std::map<std::string, Node*> m_mapRoots;
};

}  // namespace Tessilon
