#pragma once

// While an object of this class lives, libxml2 reports the errors it raises
// outside a parser context (encoding and output errors) on this thread to
// the given handler instead of stderr; the handler before is restored after.

#include <libxml/xmlerror.h>

namespace Xml {

class XmlErrorScope {
public:
    XmlErrorScope(void* context, xmlStructuredErrorFunc handler)
        : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext)
    {
        xmlSetStructuredErrorFunc(context, handler);
    }
    ~XmlErrorScope() { xmlSetStructuredErrorFunc(m_previousContext, m_previous); }
    XmlErrorScope(const XmlErrorScope&) = delete;
    XmlErrorScope& operator=(const XmlErrorScope&) = delete;

private:
    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
};

}  // namespace Xml
