/*
 * Keeps one shared registry, built at the first request, in which each catalogue number can be
 * filled just once.
 */
#include "asset/commonlib/database/CloseAccountDateFactory.h"

#include "asset/commonlib/database/MysqlCloseAccountDate.h"

std::unique_ptr<CloseAccountDateFactory> CloseAccountDateFactory::_instance;

CloseAccountDateFactory::CloseAccountDateFactory()
{
    m_objects[0] = std::make_unique<MysqlCloseAccountDate>();
}

CloseAccountDateFactory::~CloseAccountDateFactory() = default;

CloseAccountDateFactory* CloseAccountDateFactory::getInstance()
{
    if (!_instance)
        _instance.reset(new CloseAccountDateFactory());
    return _instance.get();
}

ICloseAccountDate* CloseAccountDateFactory::getCloseAccountDate(int catalog)
{
    // Looked up with find, because indexing would add a null entry for an unknown number and
    // registerCloseAccountDate would then refuse that number.
    auto it = m_objects.find(catalog);
    return it == m_objects.end() ? nullptr : it->second.get();
}

bool CloseAccountDateFactory::registerCloseAccountDate(ICloseAccountDate* object, int catalog)
{
    if (!object || m_objects.count(catalog))
        return false;
    m_objects[catalog].reset(object);
    return true;
}
