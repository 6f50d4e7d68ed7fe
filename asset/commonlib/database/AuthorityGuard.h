#pragma once

// How the user and group managers report the errors of their statements:
// a message box with the error's text ("未知错误." for anything else), and
// false for the caller.

#include <exception>

#include <mysql++/mysql++.h>

#include "platform/ui/MessageSink.h"

namespace Authority {

template <typename Work>
bool Guarded(Work&& work)
{
    try {
        work();
        return true;
    } catch (const mysqlpp::BadQuery& e) {
        MessageBox(e.what());
    } catch (const mysqlpp::BadConversion& e) {
        MessageBox(e.what());
    } catch (...) {
        MessageBox("未知错误.");
    }
    return false;
}

// The text of a field, "" for NULL.
inline std::string FieldText(const mysqlpp::String& field)
{
    return field.is_null() ? std::string() : std::string(field.data(), field.length());
}

}  // namespace Authority
