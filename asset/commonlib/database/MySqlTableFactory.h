#pragma once

// The table forms of `Table_TEMPLATE`: each row holds a whole book (tables,
// settings, script suite) as Base64 of the book XML. A form is read and
// parsed once per factory and then served from the cache, the same table
// objects to every caller; writing back covers only forms with a modified
// table. Everything is decoded, parsed and written in memory, so a form
// name never reaches a file path.
//
// Database errors are not caught: mysql++'s exception reaches the caller
// of GetTables, SaveBook and SaveModifiedTables.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/TableChangeListener.h"
#include "asset/commonlib/database/TableFactory.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

namespace mysqlpp {
class Connection;
}

class TESSILON_API MySqlTableFactory : public TableFactory {
public:
    // One loaded form; it owns its tables.
    struct TESSILON_API Book {
        Book();
        ~Book();
        Book(const Book&) = delete;
        Book& operator=(const Book&) = delete;

        std::vector<CTable*> tables;
        CTaskScript script;
        Properties settings;
    };

    // The connection is not owned.
    explicit MySqlTableFactory(mysqlpp::Connection* connection);
    ~MySqlTableFactory() override;
    MySqlTableFactory(const MySqlTableFactory&) = delete;
    MySqlTableFactory& operator=(const MySqlTableFactory&) = delete;

    bool GetTables(std::vector<CTable*>& tables, IScript* script, IProperties* settings,
                   const char* name) override;
    // SaveBook for every cached form, in ascending name order.
    void SaveModifiedTables() override;
    // Writes the form back when one of its tables is modified (true without
    // writing otherwise); the tables' models are detached while the book is
    // written, so the row holds the design and no records, and attached
    // again on every path. The modified flags stay as they are.
    virtual bool SaveBook(const std::string& name, Book* book);

    // Why the last form failed to load: the parser's text, or empty.
    const std::string& GetLastError() const { return m_strLastError; }

protected:
    // The decoded book XML of the stored form; false when there is no row
    // or its template field is NULL.
    virtual bool GetTemplate(const std::string& name, std::string& xml);
    // The parsed form, null when it is missing or holds no table.
    virtual Book* GetBook(const std::string& name);
    // The form name as the key's SQL value; false when the name cannot be a
    // key of this table (the query forms' keys are numbers).
    virtual bool KeyLiteral(const std::string& name, std::string& literal);

    MySqlTableFactory(mysqlpp::Connection* connection, const char* table, const char* keyColumn,
                      const char* templateColumn);

    mysqlpp::Connection* m_pConnection;
    std::string m_strTableName;
    std::string m_strKeyName;
    std::string m_strTemplateName;
    std::string m_strLastError;

private:
    // Declared before the cache, so it outlives the tables that hold it.
    TableChangeListener m_listener;
    std::map<std::string, std::unique_ptr<Book>> m_books;
};
