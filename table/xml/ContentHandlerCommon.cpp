/*
 * Routes parser events to the handler on top of a stack whose bottom entry is the root handler.
 * While m_nSkipDepth is above zero, events only move that counter or are dropped. After a handler
 * has been called, CheckRefusal looks at the root and stops the parse if it has refused the
 * document.
 */
#include "table/xml/ContentHandlerCommon.h"

#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXElementHandlerRegister.h"

ContentHandlerCommon::ContentHandlerCommon(SAXElementHandlerRegister* handlers) : m_pRegister(handlers) {}

ContentHandlerCommon::~ContentHandlerCommon()
{
    while (m_stack.size() > 1) {
        delete m_stack.back();
        m_stack.pop_back();
    }
}

void ContentHandlerCommon::CheckRefusal()
{
    SAXElementHandler* root = m_pRegister ? m_pRegister->getRootElementHandler() : nullptr;
    if (root && root->isRefused())
        stop(root->getRefusal());
}

int ContentHandlerCommon::startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes)
{
    if (m_nSkipDepth > 0) {
        ++m_nSkipDepth;
        return 1;
    }
    if (!m_pRegister)
        return 1;
    SAXElementHandler* handler;
    if (m_stack.empty()) {
        handler = m_pRegister->getRootElementHandler();
        if (!handler || handler->getName() != qname)
            return 1;
    } else {
        handler = m_pRegister->getHandler(std::string(qname));
        if (!handler)
            return 1;
    }
    // Set before onStartElement, so that the handler has its parent while it starts.
    handler->setParentHandler(m_stack.empty() ? nullptr : m_stack.back());
    // The values stay where the reader keeps them while the element starts;
    // the bag lets go of them before the reader moves on.
    m_attributes.Clear();
    for (const Xml::SaxAttribute& a : attributes)
        m_attributes.Borrow(a.localName, a.value);
    const int accepted = handler->onStartElement(m_attributes);
    m_attributes.Clear();
    CheckRefusal();
    if (accepted == 0) {
        if (!m_stack.empty())
            m_pRegister->returnPool(handler);
        // The refused element itself counts as 1. A child raises the depth to 2 and its end lowers
        // it to 1, so the refused element's own end brings it back to 0.
        m_nSkipDepth = 1;
        return 1;
    }
    m_stack.push_back(handler);
    return 0;
}

int ContentHandlerCommon::endElement(std::string_view qname)
{
    if (m_nSkipDepth > 0) {
        --m_nSkipDepth;
        return 1;
    }
    if (m_stack.empty())
        return 1;
    SAXElementHandler* top = m_stack.back();
    // An element without a handler pushed nothing, so its end must not pop the ancestor on top.
    if (top->getName() != qname)
        return 1;
    const int done = top->onEndElement();
    CheckRefusal();
    // A handler that answers 0 stays on the stack and goes on receiving content.
    if (done == 0)
        return 1;
    m_stack.pop_back();
    if (!m_stack.empty())
        m_pRegister->returnPool(top);
    return 0;
}

int ContentHandlerCommon::characters(std::string_view text)
{
    // Text outside the root (or inside a skipped element) has no reader.
    if (m_stack.empty() || m_nSkipDepth > 0)
        return 0;
    m_strText.assign(text);
    m_stack.back()->characters(m_strText);
    CheckRefusal();
    return 0;
}
