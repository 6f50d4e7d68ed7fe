/*
 * Turns template rows into live tables, joins them with print models, hands them to the print
 * window and writes changed tables back. Reads go through VisitField, which streams one field and
 * reports success only once the result has ended without error. CachedBook then keeps the decoded
 * tables, which single prints, table sets and saves share. Because of that sharing, a table lets
 * go of its old model before a model is bound for the next print. Failed reads are not cached, and
 * a failed save marks the changed tables again.
 */
#include "asset/print/PrintTableManager.h"

#include <cstdlib>
#include <sstream>
#include <string_view>

#include <mysql++/dbdriver.h>
#include <mysql++/mysql++.h>

#include "asset/common/TableScriptEngineFactory.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/database/DetachedModels.h"
#include "asset/commonlib/database/DictionFactoryMysqlpp.h"
#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/database/TableChangeListener.h"
#include "asset/print/PrintModelBase.h"
#include "asset/print/PrintModelSql.h"
#include "print/PrintDataSource.h"
#include "asset/print/TableModel_Multi.h"
#include "asset/print/TableModel_Single.h"
#include "platform/text/Base64.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "print/PrintBookXml.h"
#include "print/PrintFrame.h"
#include "table/Properties.h"
#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXZelkorBook.h"

namespace Pelandro {

std::unique_ptr<CPrintTableManager> CPrintTableManager::m_instance;

namespace {

mysqlpp::Connection* PrintConnection()
{
    return MysqlppConnectionManager::GetInstance()->TryGetConnection();
}

// The result of a statement read row by row as the server sends it: a
// field is read where the client library received it. A stored result
// would copy a template of megabytes twice more, into the result's memory
// and into mysqlpp's fields. Freeing the result reads what is left of it,
// so the connection is ready for the next statement however the reader
// ends.
class StreamedRows {
public:
    // When this constructor throws, the destructor does not run; nothing is lost, since Throw is
    // reached only with a null m_pResult.
    StreamedRows(mysqlpp::Connection* connection, const std::string& sql) : m_pConnection(connection)
    {
        mysqlpp::DBDriver* driver = connection->driver();
        m_pResult = driver->execute(sql.data(), sql.size()) ? driver->use_result() : nullptr;
        // No result set and no error: a statement that returns no rows.
        if (!m_pResult && connection->errnum() != 0)
            Throw();
    }
    ~StreamedRows()
    {
        if (m_pResult)
            m_pConnection->driver()->free_result(m_pResult);
    }
    // A copy would free the same result a second time.
    StreamedRows(const StreamedRows&) = delete;
    StreamedRows& operator=(const StreamedRows&) = delete;

    std::size_t Fields() const { return m_pResult ? mysql_num_fields(m_pResult) : 0; }
    // Steps to the next row; false after the last. A result cut short (the
    // connection lost on the way) throws, as the stored result fails.
    bool Next()
    {
        // The client library returns null both after the last row and on an error, so the error
        // number decides which it was. The lengths belong to the row just fetched and are asked
        // for again after each step.
        m_row = m_pResult ? mysql_fetch_row(m_pResult) : nullptr;
        if (!m_row) {
            if (m_pResult && m_pConnection->errnum() != 0)
                Throw();
            return false;
        }
        m_lengths = mysql_fetch_lengths(m_pResult);
        return true;
    }
    // A field of the current row; a NULL field is a null pointer.
    const char* Data(std::size_t field) const { return m_row[field]; }
    std::size_t Length(std::size_t field) const { return m_lengths[field]; }

private:
    [[noreturn]] void Throw() const { throw mysqlpp::BadQuery(m_pConnection->error(), m_pConnection->errnum()); }

    mysqlpp::Connection* m_pConnection;
    MYSQL_RES* m_pResult = nullptr;
    MYSQL_ROW m_row = nullptr;
    // Points into the result, as m_row does. Both hold only until the next fetch, so Data and
    // Length may be called only after Next returned true.
    const unsigned long* m_lengths = nullptr;
};

// Hands the first field of the template's row in `printreport` to `use`
// where the client library holds it (a template is megabytes of text);
// false without a connection, a row or after a database error (shown).
// The rows after the first are read to the end before the field counts as
// found, so that a result cut short finds nothing, as when it is stored.
template <class Use>
bool VisitField(const char* column, const std::string& name, Use use)
{
    mysqlpp::Connection* connection = PrintConnection();
    if (!connection)
        return false;
    bool found = false;
    (void)ShowingDbErrors([&] {
        // The column goes into the statement as a bare name, so callers pass one fixed in the
        // code; the template name is a value and is written as a quoted literal.
        StreamedRows rows(connection,
                          std::string("select ") + column +
                              " from printreport where name = " + Tessilon::SqlTextLiteral(connection, name));
        if (rows.Fields() == 0 || !rows.Next())
            return;
        // This runs before the remaining rows are read, so `use` may have stored something
        // although VisitField then returns false; callers must check the return value first. A
        // NULL field arrives as an empty view with the flag set.
        use(std::string_view(rows.Data(0) ? rows.Data(0) : "", rows.Length(0)), rows.Data(0) == nullptr);
        while (rows.Next()) {
        }
        found = true;
    });
    return found;
}

// Copies the field, since the view ends with the streamed result. A NULL field gives true with an
// empty value, so only `null` tells it from an empty text.
bool SelectField(const char* column, const std::string& name, std::string& value, bool& null)
{
    return VisitField(column, name, [&](std::string_view field, bool isNull) {
        null = isNull;
        value.assign(field);
    });
}

}  // namespace

CPrintTableManager::CPrintTableManager()
    : m_pDictions(std::make_unique<DictionFactoryMysqlpp>()), m_pListener(std::make_unique<TableChangeListener>())
{
    // The dictionaries are loaded only here, so the connection has to be open before the first
    // GetInstance call if the tables are to find them filled.
    if (mysqlpp::Connection* connection = PrintConnection())
        (void)ShowingDbErrors([&] { m_pDictions->LoadAllDictionary(connection); });
}

// Members are destroyed in reverse order of declaration, which would delete both groups of models
// before m_books. The explicit clearing turns that order round.
CPrintTableManager::~CPrintTableManager()
{
    // The tables first: they point at the models, the listener and the
    // dictionaries.
    m_books.clear();
    m_setModels.clear();
    m_models.clear();
}

CPrintTableManager* CPrintTableManager::GetInstance()
{
    if (!m_instance)
        m_instance = std::make_unique<CPrintTableManager>();
    return m_instance.get();
}

// Table pointers handed out by GetTable and GetTableSet end with the instance, so callers must
// have dropped them by now.
void CPrintTableManager::DestroyInstance()
{
    m_instance.reset();
}

bool CPrintTableManager::ReadTemplate(const std::string& name, std::vector<std::unique_ptr<CTable>>& tables)
{
    tables.clear();
    std::string xml;
    bool decoded = false;
    // Decoding happens inside the visit because the view points into the client library's memory.
    // A row that exists but holds NULL or undecodable text fails like a missing row, which is why
    // `decoded` is tested as well.
    if (!VisitField("template", name, [&](std::string_view text, bool null) {
            decoded = !null && Base64::Decode(Text::Trim(text), xml);
        }) ||
        !decoded)
        return false;
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBookEx factory;
    std::unique_ptr<SAXElementHandlerRegister> handlers(factory.newInstance(root));
    SAXHelper helper(handlers.get());
    std::istringstream in(std::move(xml));
    const bool parsed = helper.parse(in);
    // The tables are taken over before the parse result is looked at, so that those already built
    // by a failed parse are deleted by clear().
    for (CTable* table : root->GetTables())
        tables.emplace_back(table);
    if (!parsed)
        tables.clear();
    return parsed;
}

CPrintTableManager::Book* CPrintTableManager::CachedBook(const std::string& name, bool withTable)
{
    const auto cached = m_books.find(name);
    // An empty cached book satisfies a table set request but not GetTable, which reads the
    // template again and, on success, replaces the empty book below.
    if (cached != m_books.end() && !(withTable && cached->second.empty()))
        return &cached->second;
    CWaitCursor wait;
    Book tables;
    if (!ReadTemplate(name, tables))
        return nullptr;
    if (!tables.empty())
        tables.front()->SetShowHiddenRowCol(false);
    // Attached only after the document was read, so the listener hears nothing of the tables being
    // built.
    for (auto& table : tables)
        table->AddEventListener(m_pListener.get());
    // The map entry is made only now, after a successful read; made earlier, it would leave an
    // empty book behind for a template that could not be read.
    Book& book = m_books[name];
    book = std::move(tables);
    return &book;
}

CTable* CPrintTableManager::GetTable(const std::string& name)
{
    Book* book = CachedBook(name, true);
    return book && !book->empty() ? book->front().get() : nullptr;
}

std::vector<CTable*> CPrintTableManager::GetTableSet(const char* name)
{
    std::vector<CTable*> list;
    if (Book* book = CachedBook(name ? name : "", false))
        for (auto& table : *book)
            list.push_back(table.get());
    return list;
}

int CPrintTableManager::GetTableType(const std::string& name)
{
    const auto cached = m_types.find(name);
    if (cached != m_types.end())
        return cached->second;
    // Answered without caching, so the real kind is read once a connection exists. A missing row
    // is not cached either, but a NULL or non-numeric value is, as -1.
    if (!PrintConnection())
        return 0;
    std::string text;
    bool null = false;
    if (!SelectField("tabletype", name, text, null))
        return -1;
    // NULL or a text that is no decimal number: no kind of a print model.
    const std::string trimmed(Text::Trim(text));
    // At most nine characters keep the number within int. "12" gives 12 and "-1" gives -1, while
    // "-", "1a" and a ten-digit text count as no number. The test for empty text must stay ahead
    // of trimmed[0].
    const bool number = !null && !trimmed.empty() && trimmed.size() < 10 &&
                        trimmed.find_first_not_of("0123456789", trimmed[0] == '-' ? 1 : 0) == std::string::npos &&
                        trimmed != "-";
    const int kind = number ? std::atoi(trimmed.c_str()) : -1;
    m_types[name] = kind;
    return kind;
}

std::string CPrintTableManager::GetTableQueryName(const std::string& name)
{
    const auto cached = m_queryNames.find(name);
    if (cached != m_queryNames.end())
        return cached->second;
    std::string text;
    bool null = false;
    if (!SelectField("dbname", name, text, null))
        return {};
    // A NULL `dbname` is cached as an empty text; a failed read returns the same empty text but is
    // tried again next time.
    m_queryNames[name] = text;
    return text;
}

// The result 1 says only that the table exists. What Load returns is not passed on, so the window
// also opens on a template for which no record was loaded.
int CPrintTableManager::LoadTableData(const std::string& name, const std::string& key, IProperties* props)
{
    CTable* table = GetTable(name);
    if (!table)
        return 0;
    table->SetDictionFactory(m_pDictions.get());
    const int kind = GetTableType(name);
    auto model = m_models.find(kind);
    if (model == m_models.end()) {
        std::unique_ptr<CPrintModelBase> made = MakePrintModel(kind);
        // A kind without a print model still has a table to show, so this is no failure for the
        // caller.
        if (!made)
            return 1;
        model = m_models.emplace(kind, std::move(made)).first;
    }
    // A shared model still bound to another template of its kind lets go.
    for (auto& [other, book] : m_books)
        for (auto& cached : book)
            if (cached.get() != table && cached->GetTableModel() == model->second.get())
                cached->SetTableModel(nullptr);
    // The table is detached while the model is bound, so it does not work on a half-changed model,
    // and attached again before the records are loaded.
    table->SetTableModel(nullptr);
    model->second->Bind(table, props);
    table->SetTableModel(model->second.get());
    model->second->Load(key.c_str());
    return 1;
}

void CPrintTableManager::OpenByName(const std::string& name, const std::string& key, IProperties* props,
                                    IPrintDataSource* source, bool preview)
{
    // Takes the source over at once, so that it is deleted when the load fails; release() hands it
    // on to the window otherwise.
    std::unique_ptr<IPrintDataSource> given(source);
    if (LoadTableData(name, key, props) == 0) {
        MessageBox("调用参数错误!", {}, MB_OK | MB_ICONSTOP);
        return;
    }
    CTable* table = GetTable(name);
    if (!given) {
        // For a kind without a model there is no entry, and the window is given a null source.
        const auto model = m_models.find(GetTableType(name));
        if (model != m_models.end())
            given = model->second->NewDataSource();
    }
    (void)OpenPrintWindow(table, given.release(), preview);
}

void CPrintTableManager::PrintPreview(const std::string& name, const std::string& key, IProperties* props,
                                      IPrintDataSource* source)
{
    OpenByName(name, key, props, source, true);
}

void CPrintTableManager::Print(const std::string& name, const std::string& key, IProperties* props,
                               IPrintDataSource* source)
{
    OpenByName(name, key, props, source, false);
}

void CPrintTableManager::PrintPreview(CTable* table, bool, IPrintDataSource* source)
{
    (void)OpenPrintWindow(table, source, true);
}

void CPrintTableManager::Print(CTable* table, bool, IPrintDataSource* source)
{
    (void)OpenPrintWindow(table, source, false);
}

std::vector<CTable*> CPrintTableManager::GetPrintTableSet(const char* name, Properties* props,
                                                          TableScriptEngineFactory* factory)
{
    mysqlpp::Connection* connection = PrintConnection();
    if (!connection)
        return {};
    std::vector<CTable*> tables = GetTableSet(name);
    if (tables.empty())
        return {};
    // The tables may still point at the models of the previous call, which models.clear() deletes
    // below, so they let go first.
    for (CTable* table : tables)
        table->SetTableModel(nullptr);
    if (factory)
        (void)factory->InitTables(tables);
    std::vector<std::unique_ptr<TableModelBase>>& models = m_setModels[name ? name : ""];
    models.clear();
    // Pushes exactly one model for each table, so that models[i] belongs to tables[i] in the next
    // loop.
    for (CTable* table : tables) {
        if (table->IsFloatTable())
            models.push_back(std::make_unique<TableModel_Multi>(connection, props));
        else
            models.push_back(std::make_unique<TableModel_Single>(connection, props));
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        models[i]->SetTable(tables[i]);
        tables[i]->SetTableModel(models[i].get());
        tables[i]->SetScriptEngineFactory(factory);
        models[i]->Load("");
    }
    return tables;
}

void CPrintTableManager::OpenSet(const char* name, Properties* props, TableScriptEngineFactory* factory,
                                 bool preview)
{
    std::vector<CTable*> tables = GetPrintTableSet(name, props, factory);
    if (!tables.empty())
        (void)OpenPrintWindow(tables, preview);
}

void CPrintTableManager::PrintPreviewTableSet(const char* name, Properties* props,
                                              TableScriptEngineFactory* factory, bool)
{
    OpenSet(name, props, factory, true);
}

void CPrintTableManager::PrintTableSet(const char* name, Properties* props, TableScriptEngineFactory* factory,
                                       bool)
{
    OpenSet(name, props, factory, false);
}

bool CPrintTableManager::SaveTables(const char* name, std::vector<CTable*>& tables)
{
    // Noted before the tables are cleared and written, as the record of which ones need their mark
    // back after a failure.
    std::vector<CTable*> modified;
    for (CTable* table : tables) {
        if (table->GetTableDataModified())
            modified.push_back(table);
    }
    // Every table, so that no record value is stored in the template.
    for (CTable* table : tables)
        table->ClearDataArea();
    if (modified.empty())
        return true;
    bool written = false;
    // Reads `written` when called, not when defined: every failing way out restores the marks, so
    // the next save tries again, and the call after a successful write does nothing.
    const auto markAgain = [&] {
        if (!written) {
            for (CTable* table : modified)
                table->SetTableDataModified(true);
        }
    };
    // Declared outside the block, so that the text outlives the writer and the stream, which are
    // gone before the database work starts.
    std::string book;
    {
        DetachedModels detached(tables);
        CXMLTablesWriter writer;
        Properties none;
        writer.Init(tables, &none, nullptr, nullptr);
        std::ostringstream out;
        if (!writer.WriteXML(&out)) {
            MessageBox(writer.GetLastError(), {}, MB_OK | MB_ICONSTOP);
            markAgain();
            return false;
        }
        book = out.str();
    }
    mysqlpp::Connection* connection = PrintConnection();
    if (!connection) {
        markAgain();
        return false;
    }
    const std::string key = name ? name : "";
    // One changed row means written. With no changed row the select decides: a row found means the
    // stored text was already the same, which counts as written, and none found means the template
    // does not exist.
    bool missing = false;
    const bool ran = ShowingDbErrors([&] {
        const std::string literal = Tessilon::SqlTextLiteral(connection, key);
        mysqlpp::Query query = connection->query("update printreport set template = " +
                                                 Tessilon::SqlTextLiteral(connection, Base64::Encode(book)) +
                                                 " where name = " + literal);
        // exec() can report failure by its return value; throwing brings that case to the same
        // error display as the other database errors.
        if (!query.exec())
            throw mysqlpp::BadQuery(query.error(), query.errnum());
        // An update that changes no byte counts no row either.
        if (query.affected_rows() == 0)
            missing = Tessilon::SqlStore(connection, "select 1 from printreport where name = " + literal)
                          .num_rows() == 0;
    });
    if (ran && missing)
        MessageBox(Format("打印模板%s不存在。", key.c_str()), {}, MB_OK | MB_ICONSTOP);
    written = ran && !missing;
    markAgain();
    return written;
}

void CPrintTableManager::SaveModifiedTables()
{
    // Each book once, with all its tables.
    for (auto& [name, book] : m_books) {
        // The result of each save is ignored, so one failing book does not keep the following ones
        // from being written; its tables stay marked as changed.
        std::vector<CTable*> list;
        for (auto& table : book)
            list.push_back(table.get());
        (void)SaveTables(name.c_str(), list);
    }
}

bool CPrintTableManager::HasModifiedTables() const
{
    // Stops at the first changed table, in whichever book it lies.
    for (const auto& [name, book] : m_books)
        for (const auto& table : book)
            if (table->GetTableDataModified())
                return true;
    return false;
}

}  // namespace Pelandro
