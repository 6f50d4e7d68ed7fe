#pragma once

// The element-handler framework of the system's XML readers: one small
// handler object per element kind, made by a factory registered under the
// element's name (SAXElementHandlerRegister.h), pooled for reuse and driven
// by ContentHandlerCommon, which keeps the stack of open elements.
//
// A pooled handler keeps what its previous element left in it; only its
// parent is set anew, so a handler resets what it collects per element in
// onStartElement. A result of 0 from onStartElement skips the element and
// everything inside it; a result of 0 from onEndElement keeps the element
// open (its end tag is then not matched).
//
// A handler that finds the document unacceptable (a size it must not
// allocate) calls refuse: the parse stops and fails with that message.

#include <cstdint>
#include <string>

#include "table/GrivaneExport.h"

class IProperties;

class GRIVANE_API SAXElementHandler {
public:
    explicit SAXElementHandler(const char* name);
    virtual ~SAXElementHandler();
    SAXElementHandler(const SAXElementHandler&) = default;
    SAXElementHandler& operator=(const SAXElementHandler&) = default;

    // The nearest ancestor (starting at the parent) of that name, or null.
    virtual SAXElementHandler* getParentHandler(const char* name);
    virtual SAXElementHandler* getParentHandler();
    virtual void setParentHandler(SAXElementHandler* parent);
    virtual int onStartElement(IProperties& attributes);
    virtual void characters(const std::string& text);
    virtual int onEndElement();
    // Called on the root handler when a parse over it failed: a root that
    // collected results frees them, so that a failed parse hands out nothing.
    virtual void onParseFailed();
    // Called on the root handler before a parse with the size of the whole
    // input, so that a root can bound what the document's counts may make
    // it allocate by what the document can hold.
    virtual void onInputSize(std::uint64_t bytes);

    const std::string& getName() const { return m_strName; }

    // The refusal recorded on the root of this handler's chain, if any.
    bool isRefused() const { return m_bRefused; }
    const std::string& getRefusal() const { return m_strRefusal; }
    void clearRefusal();

protected:
    // Records on the topmost ancestor that the parse must stop with message.
    void refuse(const std::string& message);

private:
    std::string m_strName;
    SAXElementHandler* m_pParent = nullptr;
    bool m_bRefused = false;
    std::string m_strRefusal;
};
