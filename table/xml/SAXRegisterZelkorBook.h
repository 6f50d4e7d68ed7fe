#pragma once

// The handlers of a book (the element names of the book format). A reader
// makes the root handler nsSAXZelkorBook::ZelkorBook("ZelkorBook"), gets a
// register for it from newInstance (the register owns the root from then
// on), parses with SAXHelper over the register, takes the results from the
// root and deletes the register. A module that reads more elements derives
// and registers them in its own newInstance.

#include "table/GrivaneExport.h"

class SAXElementHandler;
class SAXElementHandlerRegister;

class GRIVANE_API SAXRegisterZelkorBook {
public:
    virtual ~SAXRegisterZelkorBook();
    // A new register with root as its root handler; the caller owns it.
    virtual SAXElementHandlerRegister* newInstance(SAXElementHandler* root);
};
