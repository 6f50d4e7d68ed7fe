#pragma once

// The message-box reporter of the calculation and audit runs, installed for
// the life of the object; the reporter installed before is put back.

#include "script/ScriptErrorReport.h"

class DocScriptReporter {
public:
    DocScriptReporter();
    ~DocScriptReporter();
    DocScriptReporter(const DocScriptReporter&) = delete;
    DocScriptReporter& operator=(const DocScriptReporter&) = delete;

private:
    ScriptErrorReporter m_previous;
};
