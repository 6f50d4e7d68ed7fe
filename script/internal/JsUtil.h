#pragma once

// Engine-side helpers of the binding: text conversions between engine
// strings and UTF-8, the views of ScriptSlot.h over engine values, and the
// one place where a pending exception becomes a report.

#include <string>
#include <string_view>

#include "script/ScriptErrorReport.h"
#include "script/ScriptSlot.h"
#include "script/internal/JsApi.h"

class CScriptCallArg;

struct ScriptSlotAccess {
    static ScriptId MakeId(JSContext* cx, JS::HandleId id) { return ScriptId(cx, id.address()); }
    static ScriptSlot MakeSlot(JSContext* cx, JS::MutableHandleValue v) {
        return ScriptSlot(cx, v.address(), true);
    }
    static ScriptArgs MakeArgs(JSContext* cx, const JS::CallArgs& args) {
        return ScriptArgs(cx, args.array(), args.length(), args.rval().address());
    }
    static JS::HandleValue Value(const ScriptSlot& slot) {
        return JS::HandleValue::fromMarkedLocation(slot.m_value);
    }
    static JS::HandleId Id(const ScriptId& id) { return JS::HandleId::fromMarkedLocation(id.m_id); }
    // ScriptSlot::SetNumber, inline for the loops over cells.
    static void SetNumber(ScriptSlot& slot, double value)
    {
        // Integral numbers are stored as integers, as the engine itself does.
        if (slot.m_bWritable)
            *slot.m_value = JS::NumberValue(value);
    }
};

namespace ScriptJs {

// Appends the UTF-8 form of the string; false on failure (exception
// pending).
[[nodiscard]] bool AppendUtf8(JSContext* cx, JSString* str, std::string& out);

// UTF-8 text as UTF-16, the form in which sources go to the engine (its
// UTF-8 reader can hang on some input, such as "1_" before a non-ASCII
// character). Malformed bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// The value as text by the script's ToString; the empty text when that
// fails, after the error has been reported.
std::string GetJSString(JSContext* cx, JS::HandleValue value);

// A new engine string from UTF-8 text; null on failure.
JSString* NewString(JSContext* cx, std::string_view utf8);

// The property key of a UTF-8 name.
[[nodiscard]] bool NameToId(JSContext* cx, const char* name, JS::MutableHandleId id);

// Hands a pending exception to the process-wide reporter and clears it. An
// uncatchable failure (no exception pending) reports nothing.
void ReportPendingException(JSContext* cx);

// Reports a pending exception only when no script of this thread is running:
// failures inside a script run travel up to the outermost call and are
// reported there.
void ReportIfOutermost(JSContext* cx);

// An argument of a call from outside the engine as an engine value; false
// on failure (exception pending).
[[nodiscard]] bool MakeCallArg(JSContext* cx, const CScriptCallArg& arg, JS::MutableHandleValue out);

// Counts the script runs in progress on this thread.
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    static bool Running();
};

}  // namespace ScriptJs

// The way from the engine's exception handling to CScriptEngine's reporter.
struct ScriptErrorDispatch {
    static void Dispatch(JSContext* cx, const ScriptErrorReport& report);
};
