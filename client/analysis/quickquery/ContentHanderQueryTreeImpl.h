#pragma once

// The reader of "QuickQuery.config": "catalog" and "item" elements become
// nodes (identifiers "0", "1", ... in document order) under the innermost
// open one, with their attributes as properties; a catalog is a catalog
// whatever its nodeType says; "expression" gives the innermost node its
// expression. Texts are taken as the parser gives them.

#include <string>
#include <string_view>
#include <vector>

#include "report/unit/ITreeNodeBuilder.h"
#include "table/xml/ContentHandlerImplBase.h"

namespace Quarne {

class CQueryNodeTreeBuilder;

class ContentHanderQueryTreeImpl : public ContentHandlerImplBase {
public:
    explicit ContentHanderQueryTreeImpl(CQueryNodeTreeBuilder* builder) : m_pBuilder(builder) {}

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;
    int characters(std::string_view text) override;
    // Ends the nodes left open by a document that stopped early.
    void Finish();

private:
    static constexpr std::string_view kExpressionKey = "expression";
    struct OpenNode {
        ITreeNodeBuilder::Node* node;
        // The item's bag holds an empty entry kept for its expression.
        bool expressionPlace;
    };
    // An open node ends: an expression place still empty goes.
    static void CloseNode(OpenNode& open);

    CQueryNodeTreeBuilder* m_pBuilder;
    int m_nCounter = 0;
    std::vector<OpenNode> m_stack;
    std::string m_strText;
};

}  // namespace Quarne
