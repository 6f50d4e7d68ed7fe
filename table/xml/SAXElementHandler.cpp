/*
 * Supplies default element handling, which accepts an element and ignores its text, and the parent
 * chain that handlers walk to find an ancestor by name or to record a refusal on the topmost one.
 */
#include "table/xml/SAXElementHandler.h"

SAXElementHandler::SAXElementHandler(const char* name) : m_strName(name ? name : "") {}

SAXElementHandler::~SAXElementHandler() = default;

SAXElementHandler* SAXElementHandler::getParentHandler(const char* name)
{
    const std::string_view wanted = name ? name : "";
    for (SAXElementHandler* h = getParentHandler(); h; h = h->getParentHandler()) {
        if (h->getName() == wanted)
            return h;
    }
    return nullptr;
}

SAXElementHandler* SAXElementHandler::getParentHandler() { return m_pParent; }

void SAXElementHandler::setParentHandler(SAXElementHandler* parent) { m_pParent = parent; }

int SAXElementHandler::onStartElement(IProperties&) { return 1; }

void SAXElementHandler::characters(const std::string&) {}

int SAXElementHandler::onEndElement() { return 1; }

void SAXElementHandler::onParseFailed() {}

void SAXElementHandler::onInputSize(std::uint64_t) {}

void SAXElementHandler::clearRefusal()
{
    m_bRefused = false;
    m_strRefusal.clear();
}

void SAXElementHandler::refuse(const std::string& message)
{
    SAXElementHandler* top = this;
    while (SAXElementHandler* up = top->getParentHandler())
        top = up;
    // The first refusal wins: a later one, even from another handler of the same chain, leaves the
    // message alone until clearRefusal resets both fields.
    if (!top->m_bRefused) {
        top->m_bRefused = true;
        top->m_strRefusal = message;
    }
}
