#pragma once

// A flat tree of strings: one root node per distinct string, its code and
// text the string, in ascending order; made once by the constructor.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/unit/ITreeNodeBuilder.h"

namespace Quarne {

class CArrayTreeBuilder : public ITreeNodeBuilder {
public:
    explicit CArrayTreeBuilder(const std::vector<std::string>& strings);
    ~CArrayTreeBuilder() override;
    CArrayTreeBuilder(const CArrayTreeBuilder&) = delete;
    CArrayTreeBuilder& operator=(const CArrayTreeBuilder&) = delete;

    void Build() override {}
    void GetRootNodes(std::list<Node*>& nodes) override;
    Node* GetNode(const char* code) override;
    void GetAllNodes(std::vector<Node*>& nodes) override;
    void SetSelUnits(std::set<std::string>* /*units*/) override {}
    int GetBuilderType() override { return 4; }

private:
    std::map<std::string, std::unique_ptr<Node>> m_nodes;
};

}  // namespace Quarne
