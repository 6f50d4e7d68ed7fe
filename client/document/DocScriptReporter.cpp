/*
 * Sends script errors to ShowScriptMessage while a DocScriptReporter lives; nested objects must
 * end in reverse order, since each puts back the reporter it found.
 */
#include "client/document/DocScriptReporter.h"

#include "client/document/FhBaseDoc.h"
#include "script/ScriptEngine.h"

namespace {

void DocScriptReporterShow(JSContext*, const char* message, const ScriptErrorReport*)
{
    ShowScriptMessage(nullptr, message ? message : "");
}

}  // namespace

DocScriptReporter::DocScriptReporter() : m_previous(CScriptEngine::GetErrorReporter())
{
    CScriptEngine::SetErrorReporter(DocScriptReporterShow);
}

DocScriptReporter::~DocScriptReporter()
{
    CScriptEngine::SetErrorReporter(m_previous);
}
