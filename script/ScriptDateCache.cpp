/*
 * Fills a column's slot by evaluating a one-line script on first use, then moves that same Date to
 * each new moment by calling its setters by name. Failure to make the object yields null and lets
 * the script go on; a failing setter stops it.
 */
#include "script/ScriptDateCache.h"

#include "script/internal/JsApi.h"
#include "script/internal/JsUtil.h"

// A null entry marks a column not read yet. Holding each root by pointer keeps its address fixed
// when the vector grows.
struct CScriptDateCache::Impl {
    std::vector<std::unique_ptr<JS::PersistentRootedObject>> dates;
};

namespace {

bool CallDateSetter(JSContext* cx, JS::HandleObject date, const char* name, int value)
{
    JS::RootedValueArray<1> args(cx);
    args[0].setInt32(value);
    JS::RootedValue ignored(cx);
    return JS_CallFunctionName(cx, date, name, args, &ignored);
}

}  // namespace

CScriptDateCache::CScriptDateCache(std::size_t columns) : m_pImpl(std::make_unique<Impl>())
{
    Resize(columns);
}

CScriptDateCache::~CScriptDateCache() = default;

// Columns below the new count keep their Dates; those beyond it lose their root.
void CScriptDateCache::Resize(std::size_t columns)
{
    m_pImpl->dates.resize(columns);
}

bool CScriptDateCache::SetDate(JSContext* cx, std::size_t column, int year, int month, int day, int hours,
                               int minutes, int seconds, ScriptSlot vp)
{
    if (!cx || column >= m_pImpl->dates.size()) {
        vp.SetNull();
        return true;
    }
    auto& slot = m_pImpl->dates[column];
    if (!slot) {
        JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
        if (!global) {
            vp.SetNull();
            return true;
        }
        JS::CompileOptions options(cx);
        options.setFileAndLine("", 0);
        static const char kNewDate[] = "new Date()";
        JS::SourceText<mozilla::Utf8Unit> source;
        JS::RootedValue made(cx);
        // The size leaves out the terminating zero: 10 characters are compiled.
        if (!source.init(cx, kNewDate, sizeof kNewDate - 1, JS::SourceOwnership::Borrowed) ||
            !JS::Evaluate(cx, options, source, &made) || !made.isObject()) {
            // Returning true with an exception still pending would break the engine's calling
            // rule.
            JS_ClearPendingException(cx);
            vp.SetNull();
            return true;
        }
        slot = std::make_unique<JS::PersistentRootedObject>(cx, &made.toObject());
    }
    // Script months count from 0, so month 2 is passed as 1. setYear reads 0 to 99 as 1900 to
    // 1999.
    JS::RootedObject date(cx, *slot);
    // Day 1 first: no later step can then roll into another month.
    const bool set = CallDateSetter(cx, date, "setDate", 1) && CallDateSetter(cx, date, "setYear", year) &&
                     CallDateSetter(cx, date, "setMonth", month - 1) && CallDateSetter(cx, date, "setDate", day) &&
                     CallDateSetter(cx, date, "setHours", hours) && CallDateSetter(cx, date, "setMinutes", minutes) &&
                     CallDateSetter(cx, date, "setSeconds", seconds) &&
                     CallDateSetter(cx, date, "setMilliseconds", 0);
    if (!set)
        return false;
    vp.SetObject(date);
    return true;
}
