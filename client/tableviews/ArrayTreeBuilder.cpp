/*
 * Fills the inherited node map with one entry per string; a repeated string replaces its earlier
 * node, so duplicates collapse.
 */
#include "client/tableviews/ArrayTreeBuilder.h"

namespace Quarne {

CArrayTreeBuilder::CArrayTreeBuilder(const std::vector<std::string>& strings)
{
    for (const std::string& text : strings) {
        auto node = std::make_unique<Node>();
        node->code = text;
        node->name = text;
        m_nodes[text] = std::move(node);
    }
}

CArrayTreeBuilder::~CArrayTreeBuilder() = default;

}  // namespace Quarne
