/*
 * Completes a table's own print statement with the parameter values and the caller's condition,
 * fetches all its records at once, and turns single fetched values into cell text.
 */
#include "asset/print/PrintQuery.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/print/PrintModelSql.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace Pelandro {

std::unique_ptr<mysqlpp::StoreQueryResult> RunPrintQuery(const CTable& table, IProperties* params,
                                                         const char* condition)
{
    mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->TryGetConnection();
    if (!connection)
        return nullptr;
    std::string sql = FillStatement(connection, table.GetProperties()->GetString("print", ""), params);
    // The clause is simply joined on, so the table's statement must end where WHERE may follow:
    // "select a from t" with "id=5" runs as "select a from t where id=5".
    if (condition && *condition)
        sql += std::string(" where ") + condition;
    std::unique_ptr<mysqlpp::StoreQueryResult> result;
    (void)ShowingDbErrors(
        [&] { result = std::make_unique<mysqlpp::StoreQueryResult>(Tessilon::SqlStore(connection, sql)); });
    return result;
}

std::string PrintValue(const mysqlpp::String& value, const std::string& ownText)
{
    if (value.is_null())
        return ownText;
    std::string text(value.data(), value.length());
    if (text == "0000-00-00")
        return {};
    // Matched exactly, so "Null" is shown as data.
    if (text == "NULL" || text == "null")
        return ownText;
    return text;
}

}  // namespace Pelandro
