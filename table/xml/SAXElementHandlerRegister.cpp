/*
 * Lends out element handlers by element name and takes them back for reuse. getHandler pops a free
 * handler from the name's pool or has the pool's factory build one, and returnPool pushes it back
 * under the handler's own name. A handler out on loan is in no list, so the register frees only
 * those returned before it is destroyed.
 */
#include "table/xml/SAXElementHandlerRegister.h"

#include "table/xml/SAXElementHandler.h"
#include "table/xml/SAXElementHandlerFactory.h"

SAXElementHandlerFactory::~SAXElementHandlerFactory() = default;

SAXElementHandlerRegister::SAXElementHandlerPool::SAXElementHandlerPool(SAXElementHandlerFactory* factory,
                                                                       const char* name)
    : m_factory(factory), m_name(name)
{
}

SAXElementHandlerRegister::SAXElementHandlerPool::~SAXElementHandlerPool()
{
    for (SAXElementHandler* h : m_free)
        delete h;
}

SAXElementHandler* SAXElementHandlerRegister::SAXElementHandlerPool::take()
{
    // The factory runs only when no handler is free, so a pool grows to the largest number of its
    // handlers out at once.
    if (!m_free.empty()) {
        SAXElementHandler* h = m_free.back();
        m_free.pop_back();
        return h;
    }
    return m_factory ? m_factory->createHandler(m_name) : nullptr;
}

void SAXElementHandlerRegister::SAXElementHandlerPool::give(SAXElementHandler* handler)
{
    m_free.push_back(handler);
}

SAXElementHandlerRegister::SAXElementHandlerRegister(SAXElementHandler* root) : m_pRoot(root) {}

SAXElementHandlerRegister::~SAXElementHandlerRegister()
{
    m_pools.clear();
    delete m_pRoot;
}

void SAXElementHandlerRegister::registerHandler(const char* name, SAXElementHandlerFactory* factory)
{
    if (!name) {
        // The factory is taken over even when it cannot be registered, so it is freed here.
        delete factory;
        return;
    }
    m_pools[name] = std::make_unique<SAXElementHandlerPool>(factory, name);
}

SAXElementHandler* SAXElementHandlerRegister::getRootElementHandler() { return m_pRoot; }

SAXElementHandler* SAXElementHandlerRegister::getHandler(const std::string& name)
{
    auto it = m_pools.find(name);
    return it == m_pools.end() ? nullptr : it->second->take();
}

void SAXElementHandlerRegister::returnPool(SAXElementHandler* handler)
{
    if (!handler)
        return;
    // A handler of a name without a pool stays its caller's: the caller
    // frees it, so taking it here would free it twice.
    auto it = m_pools.find(handler->getName());
    if (it != m_pools.end())
        it->second->give(handler);
}
