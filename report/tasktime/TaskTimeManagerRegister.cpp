/*
 * Keeps one shared map from type names to factories, filled by the register calls and searched by
 * getTaskTimeManager, which falls back to the default type.
 */
#include "report/tasktime/TaskTimeManagerRegister.h"

#include "report/tasktime/OpNewTaskTimeManager.h"

OpNewTaskTimeManager::~OpNewTaskTimeManager() = default;

CTaskTimeManagerRegister* CTaskTimeManagerRegister::getInstance()
{
    static CTaskTimeManagerRegister instance;
    return &instance;
}

void CTaskTimeManagerRegister::registerTaskTimeManager(const char* type, OpNewTaskTimeManager* factory)
{
    // A std::string cannot be built from null, so null becomes the empty name here and in the
    // lookup alike; the two must stay in step.
    m_factories[type ? type : ""] = factory;
}

void CTaskTimeManagerRegister::registerDefaultTaskTimeManager(const char* type,
                                                              OpNewTaskTimeManager* factory)
{
    m_strDefaultType = type ? type : "";
    registerTaskTimeManager(type, factory);
}

OpNewTaskTimeManager* CTaskTimeManagerRegister::getTaskTimeManager(const char* type) const
{
    auto it = m_factories.find(type ? type : "");
    if (it == m_factories.end())
        it = m_factories.find(m_strDefaultType);
    // The caller gets the registered pointer itself and must not delete it.
    return it == m_factories.end() ? nullptr : it->second;
}

CTaskTimeManagerRegister::FactoryMap CTaskTimeManagerRegister::getAllTaskTimeManagers() const
{
    return m_factories;
}
