#include "script/ScriptUtil.h"

#include <cstdarg>

#include "platform/text/Format.h"
#include "script/ScriptValue.h"
#include "script/internal/JsUtil.h"

std::string CScriptUtil::GetJSString(JSContext*, const ScriptSlot& value)
{
    return value.ToString();
}

std::string CScriptUtil::GetJSString(JSContext*, const CScriptValue& value)
{
    return value.ToString();
}

void CScriptUtil::ReportError(JSContext* cx, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    JS_ReportErrorUTF8(cx, "%s", text.c_str());
}

void CScriptUtil::ReportMessage(JSContext* cx, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = FormatV(format, args);
    va_end(args);
    // Raised and taken at once, so that the report carries the script's
    // file and line, and no exception is left pending when the caller
    // returns success.
    JS_ReportErrorUTF8(cx, "%s", text.c_str());
    ScriptJs::ReportPendingException(cx);
}
