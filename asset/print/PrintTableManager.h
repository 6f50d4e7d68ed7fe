#pragma once

// The print templates of the asset line, kept in the MySQL table
// `printreport` (name, template: the book XML as Base64, tabletype, dbname).
// The manager loads a template by name once and keeps the whole book (all
// its tables) for the rest of its life, with what the designer changes in
// it, whether it is reached as one table (its first) or as a table set, so
// that a save writes the book back with every table; fills it from the
// database for one record key through the print model of its kind (0
// fixed, 1 float, 2 multi-table card: one model per kind, shared by the
// templates of that kind and bound again at each load); opens the print
// window on it; and opens templates of several tables (table sets) with an
// editable model and the caller's script engine on each table. Templates
// are decoded and written in memory: a name is only a value of the
// statements, so any name, quotes, slashes or Chinese included, is found
// and stored, and no file is made.
//
// One instance per process (GetInstance); the asset host destroys it
// before it closes the connection (DestroyInstance).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/print/PelandroAssetExport.h"

class CTable;
class DictionFactoryMysqlpp;
class IProperties;
class Properties;
class TableChangeListener;
class TableModelBase;
class TableScriptEngineFactory;

namespace Pelandro {

class CPrintModelBase;
class IPrintDataSource;

class PELANDRO_ASSET_API CPrintTableManager {
public:
    // Loads every dictionary of the database when there is a connection.
    CPrintTableManager();
    ~CPrintTableManager();
    CPrintTableManager(const CPrintTableManager&) = delete;
    CPrintTableManager& operator=(const CPrintTableManager&) = delete;

    static CPrintTableManager* GetInstance();
    // The instance when one was made, else null (makes none).
    static CPrintTableManager* GetInstanceIfMade() { return m_instance.get(); }
    // Deletes the instance (its tables and models); the next GetInstance
    // makes a new one.
    static void DestroyInstance();

    // The first table of the template, owned by the manager; null when it
    // has no row, no connection, or its document is no book with a table
    // (nothing is cached then, so the next call reads again).
    CTable* GetTable(const std::string& name);
    // The template's `dbname`, cached; empty when none.
    std::string GetTableQueryName(const std::string& name);

    // Loads and fills the template for the key and opens the print window
    // on it: its preview, or its print at once. A template that cannot be
    // loaded shows "调用参数错误!" and opens no window. The source passes
    // to the print view (null: the template kind's own).
    void PrintPreview(const std::string& name, const std::string& key, IProperties* props,
                      IPrintDataSource* source);
    void Print(const std::string& name, const std::string& key, IProperties* props, IPrintDataSource* source);
    // The print window over a table the caller holds.
    void PrintPreview(CTable* table, bool flag, IPrintDataSource* source);
    void Print(CTable* table, bool flag, IPrintDataSource* source);

    // A table set: each table with its editable model and the factory (not
    // owned, may be null) as script engine, all in one job. The flag is
    // not used.
    void PrintPreviewTableSet(const char* name, Properties* props, TableScriptEngineFactory* factory, bool flag);
    void PrintTableSet(const char* name, Properties* props, TableScriptEngineFactory* factory, bool flag);

    // Writes back every cached template whose tables were changed.
    virtual void SaveModifiedTables();
    // Whether a cached template was changed since it was loaded or saved.
    bool HasModifiedTables() const;
    // `tabletype`, cached; 0 without a connection, -1 without a row or for
    // a value that is no number. (Public: the host picks by it how a
    // template is filled.)
    int GetTableType(const std::string& name);

    // The tables of a template, owned by the manager (cached, the same
    // book GetTable gives the first table of); empty when it cannot be
    // read. (Public: the host reaches the set it printed.)
    std::vector<CTable*> GetTableSet(const char* name);

protected:
    // Binds and fills the template for the key: 1, or 0 without a table.
    int LoadTableData(const std::string& name, const std::string& key, IProperties* props);
    std::vector<CTable*> GetPrintTableSet(const char* name, Properties* props, TableScriptEngineFactory* factory);
    // Writes the template back: true only after its row was written (or
    // when nothing was changed, which writes nothing).
    bool SaveTables(const char* name, std::vector<CTable*>& tables);

private:
    bool ReadTemplate(const std::string& name, std::vector<std::unique_ptr<CTable>>& tables);
    void OpenByName(const std::string& name, const std::string& key, IProperties* props,
                    IPrintDataSource* source, bool preview);
    void OpenSet(const char* name, Properties* props, TableScriptEngineFactory* factory, bool preview);

    using Book = std::vector<std::unique_ptr<CTable>>;
    // The template's book, read once, also when it holds no table; null
    // when it cannot be read (nothing is cached then). A book without a
    // table is read again when `withTable` asks for one, since a single
    // template that is not there yet is looked for at every call.
    Book* CachedBook(const std::string& name, bool withTable);

    std::unique_ptr<DictionFactoryMysqlpp> m_pDictions;
    std::unique_ptr<TableChangeListener> m_pListener;
    std::map<std::string, Book> m_books;
    std::map<std::string, int> m_types;
    std::map<std::string, std::string> m_queryNames;
    std::map<int, std::unique_ptr<CPrintModelBase>> m_models;
    std::map<std::string, std::vector<std::unique_ptr<TableModelBase>>> m_setModels;

    static std::unique_ptr<CPrintTableManager> m_instance;
};

}  // namespace Pelandro
