#pragma once

// Small services for native script objects.

#include <string>

#include "script/AmbrelithExport.h"
#include "script/ScriptSlot.h"

struct JSContext;
class CScriptValue;

class AMBRELITH_API CScriptUtil {
public:
    // The value as text; a conversion that fails gives the empty text.
    static std::string GetJSString(JSContext* cx, const ScriptSlot& value);
    // The same for the value of a script run (CScriptEngine::Execute).
    static std::string GetJSString(JSContext* cx, const CScriptValue& value);

    // Raises a script error with the printf-style message (UTF-8); the
    // caller then returns 0 to stop the script.
    static void ReportError(JSContext* cx, const char* format, ...)
        __attribute__((format(printf, 2, 3)));

    // Hands the printf-style message (UTF-8) to the error reporter at once,
    // with the place in the running script, and lets the script go on: for
    // the messages after which a handler or method still returns success.
    static void ReportMessage(JSContext* cx, const char* format, ...)
        __attribute__((format(printf, 2, 3)));
};
