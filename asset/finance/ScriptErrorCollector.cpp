/*
 * Diverts script errors into a list while a collector object is alive. Collectors form a chain:
 * each remembers the reporter and the collector it replaced, and puts both back when destroyed, so
 * nested ones must end in reverse order.
 */
#include "asset/finance/ScriptErrorCollector.h"

#include "script/ScriptEngine.h"

namespace Finance {

namespace {

CScriptErrorCollector* g_pCollector = nullptr;

}  // namespace

CScriptErrorCollector::CScriptErrorCollector() : m_previous(CScriptEngine::GetErrorReporter()), m_pOuter(g_pCollector)
{
    g_pCollector = this;
    CScriptEngine::SetErrorReporter(&CScriptErrorCollector::Collect);
}

CScriptErrorCollector::~CScriptErrorCollector()
{
    g_pCollector = m_pOuter;
    CScriptEngine::SetErrorReporter(m_previous);
}

// Static because the engine takes a plain function; the global pointer leads to the innermost
// collector. A call without a report still leaves an entry holding just the message.
void CScriptErrorCollector::Collect(JSContext* /*cx*/, const char* message, const ScriptErrorReport* report)
{
    if (!g_pCollector)
        return;
    if (report) {
        g_pCollector->m_errors.push_back(*report);
    } else {
        ScriptErrorReport plain;
        plain.message = message ? message : "";
        g_pCollector->m_errors.push_back(plain);
    }
}

}  // namespace Finance
