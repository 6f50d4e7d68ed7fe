#pragma once

// Makes the handler of one element kind (SAXElementHandler.h).

#include "table/GrivaneExport.h"

class SAXElementHandler;

class GRIVANE_API SAXElementHandlerFactory {
public:
    virtual ~SAXElementHandlerFactory();
    // A new handler built with the element name; the caller owns it.
    virtual SAXElementHandler* createHandler(const char* name) = 0;
};

// The factory of a handler class constructible from the element name.
template <class Handler>
class SimpleSAXElementHandlerFactory : public SAXElementHandlerFactory {
public:
    SAXElementHandler* createHandler(const char* name) override { return new Handler(name); }
};
