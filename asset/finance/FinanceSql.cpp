#include "asset/finance/FinanceSql.h"

#include <cstdlib>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "reportengine/ReportUtil.h"

namespace Finance {

std::string EscapeValue(mysqlpp::Connection* connection, std::string_view value)
{
    std::string escaped;
    if (connection && connection->connected()) {
        mysqlpp::Query query = connection->query();
        query.escape_string(&escaped, value.data(), value.size());
        return escaped;
    }
    // The client library's rule for UTF-8 text (its own function without a
    // connection needs a character set the connector only sets up with one).
    escaped.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        case '\0': escaped += "\\0"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\\': escaped += "\\\\"; break;
        case '\'': escaped += "\\'"; break;
        case '"': escaped += "\\\""; break;
        case '\032': escaped += "\\Z"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

double LeadingNumber(const std::string& text)
{
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

std::string FillStatement(mysqlpp::Connection* connection, const std::string& statement, IProperties* values)
{
    return ReportUtil::ReplaceParam(statement.c_str(), values, [connection](std::string_view value) {
        return EscapeValue(connection, value);
    });
}

bool JoinChosenIds(const std::set<std::string>& ids, std::string& joined)
{
    joined.clear();
    for (const std::string& id : ids) {
        // A whole number as the server writes one: an optional minus, then
        // at most 18 digits (no blank, no exponent).
        const std::size_t digits = id.size() - (id.rfind('-', 0) == 0 ? 1 : 0);
        const bool whole = digits >= 1 && digits <= 18 &&
                           id.find_first_not_of("0123456789", id.size() - digits) == std::string::npos;
        if (!whole) {
            MessageBox(Format("资产编号不合法：%s", id.c_str()), {}, MB_OK | MB_ICONERROR);
            joined.clear();
            return false;
        }
        joined += (joined.empty() ? "" : ",") + id;
    }
    return true;
}

std::string ReadStatement(mysqlpp::Connection* connection, int catalogue, int subtype)
{
    const mysqlpp::StoreQueryResult rows =
        Tessilon::SqlStore(connection, "select stmt from statement_zj where type = " + std::to_string(catalogue) +
                                           " and subtype = " + std::to_string(subtype));
    if (rows.num_rows() == 0)
        throw mysqlpp::BadQuery("statement_zj: no statement of subtype " + std::to_string(subtype));
    return Tessilon::SqlFieldText(rows[0][0]);
}

}  // namespace Finance
