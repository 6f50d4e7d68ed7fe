#pragma once

// The tree of a code dictionary by its levels: one node per code, stored
// under that code, below the node of the code's parent. A node shows the
// code, a blank and the meaning; its code is the dictionary's first code of
// that meaning, so two codes sharing a meaning give nodes of one code, each
// still found under its own. Nodes live until the next Build or the
// builder's end.

#include <map>
#include <memory>
#include <string>

#include "client/tableviews/MapTreeBuilder.h"

namespace ZelkorTable {
class Diction;
}

namespace Quarne {

class CDictTreeBuilder : public CMapTreeBuilder {
public:
    // The dictionary is not owned; no nodes until Build.
    explicit CDictTreeBuilder(ZelkorTable::Diction* diction);
    ~CDictTreeBuilder() override;
    CDictTreeBuilder(const CDictTreeBuilder&) = delete;
    CDictTreeBuilder& operator=(const CDictTreeBuilder&) = delete;

    void Build() override;
    int GetBuilderType() override { return 3; }

    void Clear() { m_nodes.clear(); }

private:
    Node* NewNode(const std::string& code, const std::string& parent);
    void AddChildren(const std::string& parent);

    ZelkorTable::Diction* m_pDiction;
};

}  // namespace Quarne
