/*
 * Runs a piece of database work and turns whatever it throws into a message box and a false
 * return, so callers need no handlers of their own.
 */
#include "asset/print/PrintModelSql.h"

#include <mysql++/mysql++.h>

#include "platform/ui/MessageSink.h"

namespace Pelandro {

bool ShowingDbErrors(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const mysqlpp::BadQuery& e) {
        MessageBox(e.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (const mysqlpp::BadConversion& e) {
        MessageBox(e.what(), {}, MB_OK | MB_ICONSTOP);
    } catch (...) {
        MessageBox("未知错误.", {}, MB_OK | MB_ICONSTOP);
    }
    return false;
}

}  // namespace Pelandro
