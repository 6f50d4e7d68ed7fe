/*
 * Builds a CSelSumSchema from SAX callbacks: start tags create nodes and read attributes, end tags
 * close nodes and store the text collected in between. m_openNodes carries the nesting from one
 * callback to the next. Both callbacks return 0 for every element, known or not.
 */
#include "client/document/ContentHandlerSelSumSchemaImpl.h"

#include <map>

namespace {

std::string SchemaAttribute(std::span<const Xml::SaxAttribute> attributes, std::string_view name)
{
    // The last of equal local names wins, as a map filled in order keeps it.
    std::string value;
    for (const Xml::SaxAttribute& attribute : attributes)
        if (attribute.localName == name)
            value = attribute.value;
    return value;
}

}  // namespace

int ContentHandlerSelSumSchemaImpl::startElement(std::string_view qname,
                                                 std::span<const Xml::SaxAttribute> attributes)
{
    m_strElement.assign(qname);
    clearText();
    if (qname == "node") {
        // The schema's list or the parent's children keep the node; m_openNodes only borrows it,
        // so closing a node deletes nothing. For node A around node B, A goes to m_nodes and B to
        // A's children.
        auto* node = new CSelSumSchema::SelSumNode;
        node->id = SchemaAttribute(attributes, "id");
        node->name = SchemaAttribute(attributes, "name");
        node->logicExpr = SchemaAttribute(attributes, "logicexpr");
        if (m_openNodes.empty())
            m_pSchema->m_nodes.push_back(node);
        else
            m_openNodes.back()->children.push_back(node);
        m_openNodes.push_back(node);
    } else if (qname == "script") {
        // Emptied at the start tag, so a parse that stops before the end tag leaves no earlier
        // script behind.
        m_pSchema->m_strScript.clear();
    } else if (qname == "scriptglobalcondition") {
        m_pSchema->m_strGlobalCondition.clear();
    } else if (qname == "selsum") {
        m_pSchema->m_strName = SchemaAttribute(attributes, "name");
        m_pSchema->m_strIdPrefix = SchemaAttribute(attributes, "idprefix");
    }
    return 0;
}

int ContentHandlerSelSumSchemaImpl::endElement(std::string_view qname)
{
    if (qname == "node") {
        // pop_back on an empty deque is undefined, hence the check.
        if (!m_openNodes.empty())
            m_openNodes.pop_back();
    } else if (qname == "script") {
        m_pSchema->m_strScript = getText();
    } else if (qname == "scriptglobalcondition") {
        m_pSchema->m_strGlobalCondition = getText();
    }
    return 0;
}
