#pragma once

// Script Date objects that a record row hands out, one per column: made on
// the first read of the column and set anew on every later read, so that a
// column always gives the same object (a script that keeps it from an
// earlier record sees the later one's moment). The objects are kept alive
// by the cache; it must be destroyed before its engine's context is
// cleared (the row objects that own one are deleted then).

#include <cstddef>
#include <memory>
#include <vector>

#include "script/AmbrelithExport.h"
#include "script/ScriptSlot.h"

struct JSContext;

class AMBRELITH_API CScriptDateCache {
public:
    explicit CScriptDateCache(std::size_t columns = 0);
    ~CScriptDateCache();
    CScriptDateCache(const CScriptDateCache&) = delete;
    CScriptDateCache& operator=(const CScriptDateCache&) = delete;

    void Resize(std::size_t columns);

    // Sets the column's Date (made with "new Date()" in the global object on
    // first use) to the local moment, milliseconds 0, through its methods
    // setYear, setMonth (month - 1), setDate, setHours, setMinutes,
    // setSeconds and setMilliseconds, with the day of month first set to 1
    // so that no step rolls over into another month; puts it in vp. When
    // the object cannot be made vp becomes null. False when a method raised
    // a script error (the caller stops the script).
    bool SetDate(JSContext* cx, std::size_t column, int year, int month, int day, int hours, int minutes,
                 int seconds, ScriptSlot vp);

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};
