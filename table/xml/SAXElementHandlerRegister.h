#pragma once

// The handlers of one kind of document: a pool of handlers per element name
// and the root handler. The register owns its pools, their factories and
// free handlers, and the root handler. Names passed to registerHandler are
// kept as pointers and must outlive the register (literals are used).

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "table/GrivaneExport.h"

class SAXElementHandler;
class SAXElementHandlerFactory;

class GRIVANE_API SAXElementHandlerRegister {
public:
    explicit SAXElementHandlerRegister(SAXElementHandler* root);
    virtual ~SAXElementHandlerRegister();
    SAXElementHandlerRegister(const SAXElementHandlerRegister&) = delete;
    SAXElementHandlerRegister& operator=(const SAXElementHandlerRegister&) = delete;

    // Takes the factory; a second registration of a name replaces the first.
    virtual void registerHandler(const char* name, SAXElementHandlerFactory* factory);
    virtual SAXElementHandler* getRootElementHandler();
    // A handler for the element, the last one given back first; null for a
    // name that is not registered. The caller gives it back with returnPool.
    virtual SAXElementHandler* getHandler(const std::string& name);
    // Back to the pool of its name; when there is none, nothing happens
    // and the caller still owns the handler.
    virtual void returnPool(SAXElementHandler* handler);

    class GRIVANE_API SAXElementHandlerPool {
    public:
        SAXElementHandlerPool(SAXElementHandlerFactory* factory, const char* name);
        virtual ~SAXElementHandlerPool();
        SAXElementHandlerPool(const SAXElementHandlerPool&) = delete;
        SAXElementHandlerPool& operator=(const SAXElementHandlerPool&) = delete;

        SAXElementHandler* take();
        void give(SAXElementHandler* handler);

    private:
        std::unique_ptr<SAXElementHandlerFactory> m_factory;
        const char* m_name;
        std::vector<SAXElementHandler*> m_free;
    };

private:
    // Shorter names first: most names differ in length, and a handler is
    // looked up as its element starts and again as it ends.
    struct NameOrder {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    std::map<std::string, std::unique_ptr<SAXElementHandlerPool>, NameOrder> m_pools;
    SAXElementHandler* m_pRoot;
};
