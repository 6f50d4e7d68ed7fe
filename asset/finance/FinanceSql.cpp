/*
 * Turns values into statement text and back for the finance operations: chosen ids are checked and
 * joined for a bracketed list, a result's text becomes a number, and a run's statement is fetched
 * by catalogue and subtype. The functions share no state.
 */
#include "asset/finance/FinanceSql.h"

#include <cstdlib>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace Finance {

double LeadingNumber(const std::string& text)
{
    // Text after the number is ignored: "12.5 x" gives 12.5.
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

bool JoinChosenIds(const std::set<std::string>& ids, std::string& joined)
{
    joined.clear();
    for (const std::string& id : ids) {
        // A whole number as the server writes one: an optional minus, then
        // at most 18 digits (no blank, no exponent).
        const std::size_t digits = id.size() - (id.rfind('-', 0) == 0 ? 1 : 0);
        // Eighteen digits always fit a signed 64-bit integer. A lone "-" or an empty id has no
        // digits and is refused.
        const bool whole = digits >= 1 && digits <= 18 &&
                           id.find_first_not_of("0123456789", id.size() - digits) == std::string::npos;
        if (!whole) {
            MessageBox(Format("资产编号不合法：%s", id.c_str()), {}, MB_OK | MB_ICONERROR);
            joined.clear();
            return false;
        }
        // The set yields text order, so 12 and -7 become "-7,12". An empty set gives an empty text
        // and true.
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
