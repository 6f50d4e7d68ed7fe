#pragma once

// How the dictionaries and the unit manager put outside text into their
// statements and read their rows: every value as an escaped string literal
// (the connection's own escaping, which knows its character set), every
// table name from a registry row as a quoted identifier, and row fields
// read leniently where the stored data of old installations may hold
// anything.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

#include "asset/commonlib/TessilonExport.h"

class IProperties;
struct st_mysql_res;

namespace mysqlpp {
class Connection;
class StoreQueryResult;
class String;
}  // namespace mysqlpp

namespace Tessilon {

// The text as MySQL string content, the quotes around it left to the
// statement: escaped by the connection, which knows its character set,
// while it is connected; else (null or not connected) by the client
// library's rule written out here (backslash before NUL, LF, CR, Ctrl-Z,
// backslash and both quotes), which is sound for the UTF-8 text the asset
// line sends: in it a quote or backslash byte is never part of another
// character.
TESSILON_API std::string SqlEscape(mysqlpp::Connection* connection, std::string_view text);
// The text as a string literal, quotes included, escaped as SqlEscape does.
TESSILON_API std::string SqlTextLiteral(mysqlpp::Connection* connection, std::string_view text);
// The statement with every "${name}" filled from the bag, each value
// escaped as SqlEscape does (the statement supplies its quotes); a name the
// bag does not hold gives the empty text. A null bag fills nothing: the
// text comes back as it is.
TESSILON_API std::string FillStatement(mysqlpp::Connection* connection, const std::string& text, IProperties* bag);
// The keys escaped one by one as SqlEscape does and joined by ",", in set
// order: the text a statement of chosen keys puts inside "in ('…')".
TESSILON_API std::string SqlKeyList(mysqlpp::Connection* connection, const std::set<std::string>& keys);
// As FillStatement over a copy of the bag (a null bag an empty one), with
// "${id}" given the key list exactly as it is, whatever the bag holds under
// "id": the keys were escaped once by SqlKeyList and a second escaping
// would put backslashes into them.
TESSILON_API std::string FillStatementWithKeys(mysqlpp::Connection* connection, const std::string& text,
                                               const IProperties* bag, const std::string& keyList);

// The name in backquotes, a backquote inside doubled: it selects the same
// table as before and can never end the statement.
TESSILON_API std::string SqlIdentifier(std::string_view name);

// Runs a statement that returns rows. A failure throws mysqlpp::BadQuery
// even on a connection whose exceptions are switched off, so a failed
// statement never reads as an empty result.
TESSILON_API mysqlpp::StoreQueryResult SqlStore(mysqlpp::Connection* connection, const std::string& sql);
// As SqlStore, for callers that only walk the rows: a result without rows
// comes back as an empty result that does not describe its fields.
mysqlpp::StoreQueryResult SqlStoreRows(mysqlpp::Connection* connection, const std::string& sql);
// Runs a statement that returns no rows; throws as SqlStore.
TESSILON_API void SqlExec(mysqlpp::Connection* connection, const std::string& sql);

// A field as text; NULL reads as empty text.
TESSILON_API std::string SqlFieldText(const mysqlpp::String& field);
// The leading decimal integer of a field (blanks and a sign before it
// allowed), 0 when it has none or is NULL; out-of-range values are clamped.
int SqlLeadingInt(const mysqlpp::String& field);

// The rows of a statement's stored result as the client library holds
// them, for bulk loaders that copy every field out at once: no mysqlpp::Row
// (a buffer for each of its fields) is made for each row. Runs and throws
// as SqlStore.
class TESSILON_API SqlRawRows {
public:
    SqlRawRows(mysqlpp::Connection* connection, const std::string& sql);
    ~SqlRawRows();
    SqlRawRows(const SqlRawRows&) = delete;
    SqlRawRows& operator=(const SqlRawRows&) = delete;

    std::size_t Rows() const;
    std::size_t Fields() const;
    // The client library's result, for readers of the column descriptions.
    st_mysql_res* Result() const { return m_pResult; }
    // Steps to the next row; false after the last.
    bool Next();
    // A field of the current row; a NULL field is a null pointer.
    const char* Data(std::size_t field) const { return m_row[field]; }
    std::size_t Length(std::size_t field) const { return m_lengths[field]; }
    // The current row's fields, which a stored result keeps in place until
    // it is freed (the holder of ReleaseResult's result may keep them).
    char* const* Row() const { return m_row; }
    // The result as mysqlpp rows, for readers that need them (what is left
    // of it when rows were stepped over already).
    mysqlpp::StoreQueryResult TakeStoreResult();
    // The client library's result for a holder that outlives the
    // connection, which frees it with mysql_free_result; null without one.
    st_mysql_res* ReleaseResult();

private:
    mysqlpp::Connection* m_pConnection;
    st_mysql_res* m_pResult = nullptr;
    char** m_row = nullptr;
    const unsigned long* m_lengths = nullptr;
};

// SqlFieldText and SqlLeadingInt for a field of SqlRawRows.
TESSILON_API std::string SqlFieldText(const char* data, std::size_t length);
int SqlLeadingInt(const char* data, std::size_t length);

}  // namespace Tessilon
