/*
 * Loads books of tables from Base64 XML templates kept in a database table and writes changed ones
 * back. GetTables looks in the m_books cache first; on a miss GetBook fetches the text through
 * GetTemplate, parses it and hands over a Book that the cache then owns. SaveModifiedTables walks
 * that same cache, so a book is reached there once GetTables has loaded it. Both directions build
 * their where clause from KeyLiteral, which a subclass may override to change how names become
 * keys.
 */
#include "asset/commonlib/database/MySqlTableFactory.h"

#include <sstream>
#include <utility>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/DetachedModels.h"
#include "platform/text/Base64.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

MySqlTableFactory::Book::Book() = default;

// The book owns its tables; the pointers GetTables hands out are borrowed and die with the cache
// entry.
MySqlTableFactory::Book::~Book()
{
    for (CTable* table : tables)
        delete table;
}

MySqlTableFactory::MySqlTableFactory(mysqlpp::Connection* connection)
    : MySqlTableFactory(connection, "Table_TEMPLATE", "Name", "Templ")
{
}

MySqlTableFactory::MySqlTableFactory(mysqlpp::Connection* connection, const char* table, const char* keyColumn,
                                     const char* templateColumn)
    : m_pConnection(connection), m_strTableName(table), m_strKeyName(keyColumn), m_strTemplateName(templateColumn)
{
}

MySqlTableFactory::~MySqlTableFactory() = default;

// A null name is looked up as the empty string. A failed load is not cached, so the next call
// queries again, and `tables` keeps what it held.
bool MySqlTableFactory::GetTables(std::vector<CTable*>& tables, IScript* script, IProperties* settings,
                                  const char* name)
{
    const std::string key = name ? name : "";
    auto found = m_books.find(key);
    if (found == m_books.end()) {
        std::unique_ptr<Book> book(GetBook(key));
        if (!book)
            return false;
        found = m_books.emplace(key, std::move(book)).first;
    }
    Book* book = found->second.get();
    // Repeated calls for one name give the same CTable objects, so edits by one caller show to the
    // others and are what SaveBook later writes.
    tables = book->tables;
    for (CTable* table : tables)
        table->SetShowHiddenRowCol(false);
    if (script)
        book->script.copyTo(script);
    if (settings)
        book->settings.CopyTo(settings);
    return true;
}

void MySqlTableFactory::SaveModifiedTables()
{
    for (auto& [name, book] : m_books)
        SaveBook(name, book.get());
}

// The literal goes into the statement as it stands, so an override must deliver it complete, with
// quotes where the key needs them.
bool MySqlTableFactory::KeyLiteral(const std::string& name, std::string& literal)
{
    literal = Tessilon::SqlTextLiteral(m_pConnection, name);
    return true;
}

bool MySqlTableFactory::GetTemplate(const std::string& name, std::string& xml)
{
    xml.clear();
    std::string key;
    if (!KeyLiteral(name, key))
        return false;
    const std::string sql = "select " + Tessilon::SqlIdentifier(m_strTemplateName) + " from " +
                            Tessilon::SqlIdentifier(m_strTableName) + " where " +
                            Tessilon::SqlIdentifier(m_strKeyName) + " = " + key;
    mysqlpp::StoreQueryResult result = Tessilon::SqlStore(m_pConnection, sql);
    if (result.num_rows() == 0 || result[0].size() == 0 || result[0][0].is_null())
        return false;
    // Lenient, so that a line break in a row of an old installation does
    // no harm.
    xml = Base64::DecodeLenient(std::string_view(result[0][0].data(), result[0][0].length()));
    return true;
}

MySqlTableFactory::Book* MySqlTableFactory::GetBook(const std::string& name)
{
    // Cleared first, so a missing template or a book without tables leaves the error empty, while
    // a parse failure stores the parser's text.
    m_strLastError.clear();
    std::string xml;
    if (!GetTemplate(name, xml))
        return nullptr;

    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    auto book = std::make_unique<Book>();
    {
        SAXHelper helper(handlers.get());
        std::istringstream in(std::move(xml));
        if (!helper.parse(in)) {
            m_strLastError = helper.getLastError();
            return nullptr;
        }
    }
    book->tables = root->GetTables();
    if (book->tables.empty())
        return nullptr;
    root->GetScript(&book->script);
    root->GetConfig(&book->settings);
    // Attached after parsing, so this listener gets no events from the loading itself.
    for (CTable* table : book->tables)
        table->AddEventListener(&m_listener);
    return book.release();
}

bool MySqlTableFactory::SaveBook(const std::string& name, Book* book)
{
    if (!book)
        return false;
    bool modified = false;
    // One row holds the whole book, so a single changed table causes all of them to be written
    // again.
    for (const CTable* table : book->tables)
        modified = modified || table->GetTableDataModified();
    if (!modified)
        return true;

    std::string key;
    if (!KeyLiteral(name, key))
        return false;
    // Stays in scope until the return, so Init and WriteXML both run while it exists.
    DetachedModels detached(book->tables);
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(book->tables, &book->settings, nullptr, &book->script);
    std::ostringstream out;
    if (!writer.WriteXML(&out)) {
        m_strLastError = writer.GetLastError();
        return false;
    }
    const std::string sql = "update " + Tessilon::SqlIdentifier(m_strTableName) + " set " +
                            Tessilon::SqlIdentifier(m_strTemplateName) + " = " +
                            Tessilon::SqlTextLiteral(m_pConnection, Base64::Encode(out.str())) + " where " +
                            Tessilon::SqlIdentifier(m_strKeyName) + " = " + key;
    Tessilon::SqlExec(m_pConnection, sql);
    return true;
}
