/*
 * Hands out one adapter, held by the factory, over the engine it was given, so the pointer callers
 * get is valid only as long as the factory. Requests by name end in the same adapter.
 */
#include "report/script/ZelkorScriptEngineFactory.h"

#include <cstring>

const char* const CZelkorScriptEngineFactory::ZelkorScript = "ZelkorScript";

CZelkorScriptEngineFactory::CZelkorScriptEngineFactory(CScriptEngine* engine) : m_pEngine(engine) {}

CZelkorScriptEngineFactory::~CZelkorScriptEngineFactory() = default;

ZelkorTable::ScriptEngine* CZelkorScriptEngineFactory::GetDefaultScriptEngine()
{
    if (!m_pEngine)
        return nullptr;
    // Runs on each request, not just the first.
    m_adapter.Init(m_pEngine);
    return &m_adapter;
}

ZelkorTable::ScriptEngine* CZelkorScriptEngineFactory::GetScriptEngine(const char* name)
{
    if (!name || std::strcmp(name, ZelkorScript) != 0)
        return nullptr;
    return GetDefaultScriptEngine();
}

std::list<std::string> CZelkorScriptEngineFactory::GetRegisteredScriptEngine()
{
    return {ZelkorScript};
}
