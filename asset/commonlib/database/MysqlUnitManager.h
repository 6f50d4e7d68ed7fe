#pragma once

// The units of the table `danwei` (id, bm, name, xz, ...), cached one level
// at a time: the top level on the first request, the children of a unit
// when it is opened (with those of every unit of its level not yet read, in
// one statement), single units by id on demand. A code's significant
// part is the code without trailing '0' characters; its level length is
// that part's length raised to the next even number. Lengths and cuts of
// codes count characters, not bytes, here and on the server. Nothing expires:
// AddUnit, DeleteUnit and UpdateUnit keep the cache in step with edits made
// through the program; Clear forgets everything after edits made
// elsewhere.
//
// No operation catches database errors: a failed statement throws
// mysqlpp::BadQuery, an `id` that is no integer mysqlpp::BadConversion,
// and the cache keeps what it held before. Without a connection nothing is
// read: lookups give empty names, id 0 and no units.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/database/IUnit.h"
#include "asset/commonlib/database/CodeKeyLess.h"

namespace mysqlpp {
class Connection;
class Row;
class StoreQueryResult;
}  // namespace mysqlpp

class TESSILON_API MysqlUnitManager : public IUnit {
public:
    MysqlUnitManager();
    ~MysqlUnitManager() override;
    MysqlUnitManager(const MysqlUnitManager&) = delete;
    MysqlUnitManager& operator=(const MysqlUnitManager&) = delete;

    void GetRootUnits(std::vector<int>& out) override;
    std::string GetUnitName(int id) override;
    void GetChildren(int id, std::vector<int>& out) override;
    // Both read the whole hierarchy first.
    int GetUnitCount() override;
    void GetAllUnits(std::vector<int>& out) override;
    int GetParentUnit(int id) override;
    int GetIDFromCode(const char* code) override;
    std::string GetCodeByID(int id) override;
    const char* GetUnitAttrib(const char* code) override;
    void Clear() override;

    // Brings a unit just inserted into `danwei` into the cache, under its
    // parent or at the top level.
    virtual int AddUnit(const char* code);
    // Drops the unit from the cache and deletes its row; rows of units
    // below it stay.
    virtual int DeleteUnit(const char* code);
    // 1 when the id is cached or has a row (which is then cached).
    virtual int IsUnitExisted(int id);

    // Kept, not owned; nothing is read here.
    void SetConnection(mysqlpp::Connection* connection);
    // Loads the top level unless it was loaded (marked loaded also without
    // a connection).
    void CheckUpLoad();
    void LoadRootCodes();
    int LoadChildCodes(const std::string& code);
    int LoadAllChildCodes(const std::set<std::string, CodeKeyLess>& codes);
    void LoadAllCodes();
    // The code itself (padded to 10 characters), then each ancestor code up
    // to the top level; a top-level code alone.
    std::vector<std::string> GetParentItems(const std::string& code) const;
    // Recodes a unit (only `bm` is written) or, with the same code, renames
    // it in the cache.
    void UpdateUnit(std::string oldCode, std::string newCode, std::string name, std::string nature);

protected:
    void InsertChildItem(const mysqlpp::StoreQueryResult& result);

private:
    struct UnitRecord {
        std::string name;
        std::string nature;
    };
    using CodeSet = std::set<std::string, CodeKeyLess>;

    // Where a result holds the columns the cache reads.
    struct UnitColumns {
        int id = 0;
        int code = 0;
        int name = 0;
        int nature = 0;
    };
    static UnitColumns ColumnsOf(const mysqlpp::Row& row);
    // Caches a row of `danwei` (code and id both ways, its record) and
    // gives its code.
    std::string CacheRow(const mysqlpp::Row& row);
    std::string CacheRow(const mysqlpp::Row& row, const UnitColumns& columns);
    void CacheRow(const mysqlpp::Row& row, const UnitColumns& columns, const std::string& code);
    mysqlpp::StoreQueryResult SelectById(int id);
    mysqlpp::StoreQueryResult SelectByCode(const std::string& code);
    // The children of a code, read unless they are there or were read.
    const CodeSet& ChildrenOf(const std::string& code);
    // Reads the children of the code and of every code of its level not yet
    // read.
    void LoadChildrenOfLevel(const std::string& code);

    mysqlpp::Connection* m_pConnection = nullptr;
    std::map<int, std::string> m_mapIdToCode;
    std::map<std::string, int, CodeKeyLess> m_mapCodeToId;
    bool m_bRootLoaded = false;
    std::map<std::string, UnitRecord, CodeKeyLess> m_mapUnits;
    std::map<std::string, CodeSet, CodeKeyLess> m_mapChildren;
    CodeSet m_setRoots;
    // Codes whose children were read, none found included.
    CodeSet m_setChildrenRead;
};
