#pragma once

// The unit manager over the cover table of a period database. Changing a
// unit's key or deleting it also changes the unit's records in every table
// file of the periods that are open. Fields are reached by name; a field the
// cover table lacks, or a role the code definition leaves empty, is skipped.
// The manager owns none of what it is given.

#include <string>
#include <utility>
#include <vector>

#include "dbf/Database.h"
#include "report/unit/IUnitManager.h"

class CTable;
class CFhDBFDatabase;
class DfCodeDef;

class REPORT_API CDBFUnitManager : public IUnitManager {
public:
    CDBFUnitManager(CTable* cover, CFhDBFDatabase* database, DfCodeDef* codeDef);
    ~CDBFUnitManager() override = default;
    CDBFUnitManager(const CDBFUnitManager&) = default;
    CDBFUnitManager& operator=(const CDBFUnitManager&) = default;

    int GetKeyLen() override;
    // 0 for a key of another length, one that exists, or one that is no plain
    // name ("/", "\", ".." or control characters).
    int AddUnit(const char* key) override;
    // 0 at the first file that refuses; the cover record goes first.
    int DeleteUnit(const char* key) override;
    // 0, with every file as it was, when the new key has another length, is
    // no plain name, is taken in the cover table or in an open period's
    // files, or when a rename fails.
    int UpdateUnit(const char* oldKey, const char* newKey) override;
    void GetAllUnits(std::vector<std::string>& units) override;
    void GetUnitsOfReportType(const std::string& type, std::vector<std::string>& codes,
                              std::vector<std::string>& names) override;
    // One walk of the cover table, each code's first record read.
    void GetParentsAndNames(const std::vector<std::string>& codes, std::vector<std::string>& parents,
                            std::vector<std::string>& names) override;
    int GetUnitCount() const override;
    int IsUnitExisted(const char* key) override;
    void GetProperties(const char* key, Properties& properties) override;
    std::string GetProperty(const char* key, const char* field) override;
    // Key fields (the unit key and the key cells' fields) are never written:
    // a new key goes through UpdateUnit.
    void SetProperties(const char* key, const Properties& properties) override;
    int ModifyParentUnit(const char* oldParent, const char* newParent) override;
    bool ModifyParentUnitListing(const char* oldParent, const char* newParent,
                                 std::vector<std::pair<std::string, std::string>>& moved) override;
    std::string GetParentUnit(const char* key) override;
    int SetParentUnit(const char* key, const char* parent) override;
    std::string GetUnitName(const char* key) override;
    int SetUnitName(const char* key, const char* name) override;
    std::string GetUnitReportType(const char* key) override;
    int SetUnitReportType(const char* key, const char* type) override;
    std::string GetGroupUnit(const char* key) override;
    int SetGroupUnit(const char* key, const char* code) override;

private:
    std::string FieldText(int order);
    // The parent of the unit of the current record, as GetParentUnit reads
    // it; the field orders of the superior code and of P_PARENT (-1: none).
    std::string ParentHere(int superiorOrder, int parentOrder);
    int SuperiorOrder() const;
    // One walk of ModifyParentUnit, giving every unit whose P_PARENT is
    // `from` (or, for an empty `from`, names no unit) the parent `to`, the
    // unit `to` and grouping units ("H") aside; with `stop` the walk ends at
    // the first refused write. moved, when given, gets each unit written
    // with its parent as GetParentUnit reads it; everyUnit tells whether
    // the walk read the record of every unit and no other. False when a
    // write was refused.
    bool RewriteParents(const std::string& from, const std::string& to, int parentOrder, bool stop,
                        std::vector<std::pair<std::string, std::string>>* moved, bool& everyUnit);
    std::string NamedField(const char* key, const std::string& field);
    int SetNamedField(const char* key, const std::string& field, const char* value);
    bool IsKeyField(int order) const;

    CTable* m_pCover = nullptr;
    CFhDBFDatabase* m_pDatabase = nullptr;
    DfCodeDef* m_pCodeDef = nullptr;
    MnDatabase* m_pCoverFile = nullptr;
};
