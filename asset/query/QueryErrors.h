#pragma once

// How the query module reports a failure where it happens: a database
// query error in the server's words, a conversion error with its value,
// anything else as "未知错误."; then the step ends and what was done before
// it stays. Every Qt slot and event handler of the module runs its body
// through Guarded, so that no exception leaves an event handler.

#include <exception>

#include "asset/query/KestruneExport.h"

namespace Kestrune {

// Null: an error that is no std::exception.
KESTRUNE_API void ShowQueryError(const std::exception* error);

// True when the work ran through; false after the message.
template <typename Work>
bool Guarded(Work&& work)
{
    try {
        work();
        return true;
    } catch (const std::exception& error) {
        ShowQueryError(&error);
    } catch (...) {
        ShowQueryError(nullptr);
    }
    return false;
}

}  // namespace Kestrune
