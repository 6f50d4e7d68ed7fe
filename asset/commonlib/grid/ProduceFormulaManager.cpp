/*
 * Reads condition forms from the database and keeps them by name. A lookup first tries the kept
 * forms; on a miss it fetches the row, decodes its Base64 text, parses the XML and takes over the
 * first table. What is kept stays owned by the one shared manager, and callers get plain pointers
 * that live until the cache is cleared. Only successes are kept, so a form that failed to load is
 * tried again at the next request.
 */
#include "asset/commonlib/grid/ProduceFormulaManager.h"

#include <sstream>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "platform/text/Base64.h"
#include "platform/ui/WaitCursor.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"

namespace {

mysqlpp::Connection* FormulaConnection(mysqlpp::Connection* given)
{
    return given ? given : MysqlppConnectionManager::GetInstance()->TryGetConnection();
}

// The first table of the book, the others freed; null when the text is no
// book or holds no table.
std::unique_ptr<CTable> FirstTableOfBook(std::string xml)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(std::move(xml));
    if (!helper.parse(in))
        return nullptr;
    // The tables are treated as this function's to free: the first moves into a unique_ptr and the
    // rest are deleted, so no pointer from the list may be kept.
    std::vector<CTable*> tables = root->GetTables();
    if (tables.empty())
        return nullptr;
    std::unique_ptr<CTable> first(tables.front());
    for (std::size_t i = 1; i < tables.size(); ++i)
        delete tables[i];
    return first;
}

}  // namespace

std::unique_ptr<CProduceFormulaManager> CProduceFormulaManager::m_instance;

CProduceFormulaManager::CProduceFormulaManager() = default;
// Defined here, where Table.h is included, since destroying the map's unique_ptrs needs the full
// CTable and the header only declares it.
CProduceFormulaManager::~CProduceFormulaManager() = default;

CProduceFormulaManager* CProduceFormulaManager::GetInstance()
{
    if (!m_instance)
        m_instance.reset(new CProduceFormulaManager());
    return m_instance.get();
}

void CProduceFormulaManager::ClearCache()
{
    m_tables.clear();
}

CTable* CProduceFormulaManager::GetTable(const std::string& name, mysqlpp::Connection* connection)
{
    // The name alone is the key, so on a hit `connection` is not looked at, even when it leads to
    // another database.
    if (auto found = m_tables.find(name); found != m_tables.end())
        return found->second.get();
    CWaitCursor wait;
    mysqlpp::Connection* db = FormulaConnection(connection);
    if (!db)
        return nullptr;
    std::string xml;
    try {
        const std::string sql =
            "select `template` from `producefomula` where `name` = " + Tessilon::SqlTextLiteral(db, name);
        mysqlpp::StoreQueryResult result = Tessilon::SqlStore(db, sql);
        if (result.num_rows() == 0 || result[0].size() == 0 || result[0][0].is_null())
            return nullptr;
        xml = Base64::DecodeLenient(std::string_view(result[0][0].data(), result[0][0].length()));
    } catch (const std::exception&) {
        return nullptr;
    }
    if (xml.empty())
        return nullptr;
    std::unique_ptr<CTable> table = FirstTableOfBook(std::move(xml));
    if (!table)
        return nullptr;
    // Taken before the move empties `table`; the pointer stays good because the table itself does
    // not move.
    CTable* kept = table.get();
    m_tables.emplace(name, std::move(table));
    return kept;
}

void CProduceFormulaManager::GetAllTableName(std::vector<std::string>& names, mysqlpp::Connection* connection)
{
    // Cleared before the connection is tested, so without one the caller gets an empty list and
    // not its old names.
    names.clear();
    mysqlpp::Connection* db = FormulaConnection(connection);
    if (!db)
        return;
    try {
        mysqlpp::StoreQueryResult result = Tessilon::SqlStore(db, "select `name` from `producefomula`");
        for (std::size_t i = 0; i < result.num_rows(); ++i)
            names.push_back(Tessilon::SqlFieldText(result[i][0]));
    } catch (const std::exception&) {
    }
}
