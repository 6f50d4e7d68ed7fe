#pragma once

// The SAX handler that fills a selective-sum schema. Nesting follows the
// "node" elements alone: a node is a child of the innermost open node,
// wherever it stands; other elements are skipped with their attributes.
// "script" and "scriptglobalcondition" take the text collected since the
// last start tag, so a child element cuts what came before it.

#include <deque>
#include <string>

#include "client/document/SelSumSchema.h"
#include "table/xml/ContentHandlerImplBase.h"

class ContentHandlerSelSumSchemaImpl : public ContentHandlerImplBase {
public:
    explicit ContentHandlerSelSumSchemaImpl(CSelSumSchema* schema) : m_pSchema(schema) {}

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;
    int characters(std::string_view text) override { return ContentHandlerImplBase::characters(text); }

private:
    std::string m_strElement;
    CSelSumSchema* m_pSchema;
    std::deque<CSelSumSchema::SelSumNode*> m_openNodes;
};
