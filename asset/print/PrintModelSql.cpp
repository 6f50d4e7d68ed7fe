#include "asset/print/PrintModelSql.h"

#include <mysql++/mysql++.h>

#include "platform/ui/MessageSink.h"
#include "reportengine/ReportUtil.h"

namespace Pelandro {

std::string FillStatement(mysqlpp::Connection* connection, const std::string& text, IProperties* params)
{
    if (!params)
        return text;
    return ReportUtil::ReplaceParam(text.c_str(), params, [connection](std::string_view value) {
        std::string escaped;
        if (!connection) {
            // Only for statements that the MySQL client runs later.
            escaped.resize(value.size() * 2 + 1);
            escaped.resize(mysql_escape_string(escaped.data(), value.data(), value.size()));
            return escaped;
        }
        mysqlpp::Query query = connection->query();
        query.escape_string(&escaped, value.data(), value.size());
        return escaped;
    });
}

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
