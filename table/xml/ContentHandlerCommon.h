#pragma once

// Drives the element handlers of a register (SAXElementHandlerRegister.h)
// over a document: the first element named like the root handler starts the
// root; every further element gets a handler of its name from the register,
// with the handler on top of the stack as parent and its attributes keyed by
// local name. An element without a registered handler pushes nothing, so its
// content reaches the handler of its nearest known ancestor. Handlers go
// back to their pools as their elements end; the root is never given back.

#include <deque>
#include <string>

#include "table/xml/ContentHandlerImplBase.h"
#include "table/xml/SAXAttributes.h"

class SAXElementHandler;
class SAXElementHandlerRegister;

class GRIVANE_API ContentHandlerCommon : public ContentHandlerImplBase {
public:
    explicit ContentHandlerCommon(SAXElementHandlerRegister* handlers);
    // Deletes the handlers still open above the root.
    ~ContentHandlerCommon() override;

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;
    int characters(std::string_view text) override;

private:
    void CheckRefusal();

    SAXElementHandlerRegister* m_pRegister;
    std::deque<SAXElementHandler*> m_stack;
    SAXAttributes m_attributes;
    std::string m_strText;
    // Depth inside an element whose handler skipped it.
    int m_nSkipDepth = 0;
};
