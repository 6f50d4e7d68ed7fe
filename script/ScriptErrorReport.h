#pragma once

// What the engine knows about a compile or run-time error, handed to the
// process-wide error reporter (CScriptEngine::SetErrorReporter). Texts are
// UTF-8.

#include <string>

#include "script/AmbrelithExport.h"

struct JSContext;

struct AMBRELITH_API ScriptErrorReport {
    std::string message;   // the error's own text, without the error kind
    std::string fileName;  // the name the script was compiled under
    int line = 0;          // counted from the first line given to Compile
    int column = 0;        // from 0
    std::string lineText;  // the offending line, for compile errors only
    int tokenOffset = 0;   // position of the offending token in lineText
    bool isWarning = false;
};

// The reporter: the context the error happened on, the message text (the same
// as report->message) and the report. The report lives for the call only.
using ScriptErrorReporter = void (*)(JSContext* cx, const char* message,
                                     const ScriptErrorReport* report);
