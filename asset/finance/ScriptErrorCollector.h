#pragma once

// Collects the script engine's error reports for as long as it lives, in
// place of the reporter installed before, which comes back when it goes
// (on every path). Only one collector is installed at a time.

#include <vector>

#include "script/ScriptErrorReport.h"

namespace Finance {

class CScriptErrorCollector {
public:
    CScriptErrorCollector();
    ~CScriptErrorCollector();
    CScriptErrorCollector(const CScriptErrorCollector&) = delete;
    CScriptErrorCollector& operator=(const CScriptErrorCollector&) = delete;

    const std::vector<ScriptErrorReport>& Errors() const { return m_errors; }
    void Clear() { m_errors.clear(); }

private:
    static void Collect(JSContext* cx, const char* message, const ScriptErrorReport* report);

    ScriptErrorReporter m_previous;
    CScriptErrorCollector* m_pOuter;
    std::vector<ScriptErrorReport> m_errors;
};

}  // namespace Finance
