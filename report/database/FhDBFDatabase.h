#pragma once

// The period database over keyed DBF tables. Layout below the task folder
// (root), with '/' between parts:
//   root/name                      the cover table (its table ID)
//   root/name/<period>             per table its data table (table ID) and
//                                  per float region "<ID>_Float<n>", n the
//                                  logical row of the template row
//   root/name/<period>/附件/<unit>/  the unit's attachments
// Every table starts with P_DATE (C 8) and P_MAINCODE (C W, W the width of
// the cover table's key); the cover table then has P_TABLESET (C 10),
// P_PARENT (C W), P_TYPE, P_TRANS, P_CHECK, P_SEL (C 1), a float table
// P_FLOAT (C 9); then one field per effective stored cell, row by row:
// text C (width at most 254), variable text M 4, numeric B 8, logical L 1,
// date D 8, picture C 80; decimals 0. Field names are the cells' field names
// cut to 10 GBK bytes. The cover table's key is its key cells' fields in key
// order, a data table's P_MAINCODE, a float table's P_MAINCODE and P_FLOAT
// (the row number as nine digits).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DbfFieldArray.h"
#include "report/database/FhDatabase.h"
#include "report/database/TableDBFDatabase.h"

class REPORT_API CFhDBFDatabase : public CFhDatabase {
public:
    using PeriodTables = std::map<CTable*, TableDBFDatabase*>;

    CFhDBFDatabase(const char* root, const char* name);
    ~CFhDBFDatabase() override;
    CFhDBFDatabase(const CFhDBFDatabase&) = delete;
    CFhDBFDatabase& operator=(const CFhDBFDatabase&) = delete;

    std::string GetDBName() const override { return m_strName; }
    int Create(const std::vector<CTable*>& tables, CTaskTime* time) override;
    int Delete() override;
    int OpenDatabase(const Properties& properties, std::vector<CTable*>& tables, const CTaskTime* time) override;
    int CloseDatabase() override;
    int MakeSureDBCreated(std::vector<CTable*>& tables, CTaskTime* time) override;
    void DeleteTableData(const char* unit, CTable* table, CTaskTime* time) override;
    int SetUnitAttachment(const char* unit, CTaskTime* time, const char* zipFile) override;
    std::set<CTable*> GetTablesHasData(const char* unit, CTaskTime* time,
                                       const std::vector<CTable*>& tables) override;
    std::string GetUnitAttachment(const char* unit, CTaskTime* time) override;
    void AppendFloatTable(CTable* table, const CTaskTime* time, const char* unit,
                          const std::list<std::string>& sources) override;
    // Tables already open stay open.
    virtual void SetDBName(const std::string& name) { m_strName = name; }

    std::string GetDBRootPath() const;
    std::string GetDBPathWithTime(const CTaskTime* time) const override;
    // Where a period's folder waits while a copy takes its place (the
    // previous period's data taken over): the folder's path with ".old".
    std::string GetPeriodAsideFolder(const CTaskTime* time) const;
    // What a replacement cut short by a kill left: a period folder waiting
    // aside with none in its place is put back, and a table set half
    // replaced by a pack is completed or rolled back (FileSetSwap), in the
    // database folder and in the period's. Every open runs it first.
    void RecoverInterruptedReplacements(const CTaskTime* time);
    // Ends with '/'; "" for an empty unit or one that is no plain folder name
    // ("." or holding "..", '/', '\' or a control character).
    std::string GetAttachmentFolder(const char* unit, const CTaskTime* time) const;
    // Not owned by the caller; null when not open.
    TableDBFDatabase* GetTableDatabase(CTable* table, const CTaskTime* time) const;
    // Lets a copy of a task table (the script engine's tables of other
    // periods) read through the task table: looking up or opening the copy
    // looks up or opens the source, so no handle set is ever keyed by a
    // table that dies before the database. A null source ends it; the copy's
    // owner ends it before the copy goes.
    void SetReadThrough(CTable* copy, CTable* source);
    TableDBFDatabase* GetCoverTableDatabase() const { return m_pCover.get(); }
    std::map<std::string, PeriodTables> GetAllOpenDatabase() const;
    // 1 on success, 0 at the first failure (GetLastError tells which).
    int CreateDBTable(const char* folder, CTable* table, int keyWidth, int isCover);
    // Makes, in a period folder, each set of the table (its data table, each
    // float region's) of which no file is there, in any letter case: a table
    // or region the task gained after the folder was made. A set with any of
    // its files there is left alone, so no records are ever written over. 1
    // when every set is there afterwards, 0 at the first that could not be
    // made (GetLastError tells why).
    int CreateMissingTableSets(const char* folder, CTable* table, int keyWidth);
    static std::string GetFloatRowDBTableName(CTable* table, int n);
    // The text of the last failure of Create: a table refused or one the DBF
    // library could not make.
    const std::string& GetLastError() const { return m_strLastError; }
    // The text may name a folder inside another: not empty, not ".", and
    // without "..", '/', '\' or control characters. Unit keys and database
    // names must be such names.
    static bool IsPlainUnitKey(const std::string& unit);
    // True when the database folder, and the period folder when time is
    // given, lie right inside a task folder: the root is set and the database
    // name and the period's text are plain folder names. Every operation that
    // makes a path from them asks this first.
    bool IsInsideTaskFolder(const CTaskTime* time) const;

protected:
    int GetDbaseField(CTable* table, int row, int col, DBASE_FIELD& field);
    void GetCoverTablePrivateDBFields(CDbfFieldArray& fields, int keyWidth);
    void GetTableDBFields(CDbfFieldArray& fields, CTable* table, int keyWidth, int isCover);
    void GetTableFloatRowDBFields(CDbfFieldArray& fields, CTable* table, int keyWidth, int templateRow);
    int CreateTableFixDBFTable(const char* folder, CTable* table, int keyWidth, int isCover);
    int CreateTableFloatRowDBFTables(const char* folder, CTable* table, int keyWidth);

private:
    // One keyed table to be made: where, its name, fields and key fields,
    // and the design table it comes from.
    struct KeyedTablePlan {
        std::string folder;
        std::string name;
        CDbfFieldArray fields;
        std::vector<std::string> keys;
        CTable* table;
    };
    void CellFields(CDbfFieldArray& fields, CTable* table, int firstRow, int lastRow);
    KeyedTablePlan FixTablePlan(const char* folder, CTable* table, int keyWidth, int isCover);
    std::vector<KeyedTablePlan> FloatTablePlans(const char* folder, CTable* table, int keyWidth);
    // What this class refuses of a table (a name that is no file name, two
    // cells giving one field), with the text in m_strLastError.
    bool CheckKeyedTable(const KeyedTablePlan& plan);
    int CreateKeyed(const KeyedTablePlan& plan);
    void ShowZipFailure(const char* format, const std::string& detail) const;
    // The table whose handle sets serve the table.
    CTable* ReadThrough(CTable* table) const;

    std::string m_strRoot;
    std::string m_strName;
    std::unique_ptr<TableDBFDatabase> m_pCover;
    std::map<std::string, std::map<CTable*, std::unique_ptr<TableDBFDatabase>>> m_periods;
    std::string m_strLastError;
    // Copy to source (SetReadThrough).
    std::map<CTable*, CTable*> m_readThrough;
};
