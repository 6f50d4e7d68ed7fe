#pragma once

// The model of a report table with float regions. The fixed rows live in the
// table's data table (one record per unit); each region has a float table
// with one record per float row, keyed by the unit code and the row number
// as nine digits. The model keeps, per region, the current unit's row keys
// in display order; a cell read finds its record as it is stored (the cells
// of one record share the search while nothing moved or changed it), and
// every write goes to it at once, so Save has nothing to do. Below each
// template row stand its region's float rows; a float row uses the
// template's cells.
//
// Sort settings, from the model's properties: "table.<ID>.sort.float.<n>.cols"
// lists logical columns ("2, 5"), and "<that key>.<column>.ascend" (default
// true) each column's direction; n is the template's logical row.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/Database.h"
#include "report/ReportExport.h"
#include "table/Properties.h"
#include "table/TableModel.h"

class CCell;
class CTable;
class CurrencyConfiguration;
class TableDBFDatabase;

class REPORT_API DBFFloatTableModel : public ZelkorTable::TableModel {
public:
    DBFFloatTableModel() = default;
    ~DBFFloatTableModel() override;

    virtual void Init(CTable* table, TableDBFDatabase* tableDatabase, CurrencyConfiguration* currency,
                      const Properties& properties);

    // Final, so that the two loads stay one: LoadKey skips only measuring.
    bool Load(const char* unit) final;
    bool LoadKey(const std::string& unit) final;
    bool Save(const char*) override { return true; }
    void Clear() override;
    int GetRowCount() const final;
    bool IsCellEditable(int row, int col) const override;
    int SetCellValue(int row, int col, const char* text) override;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int row) const override;
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const final;
    int OriPhyRowToFloatRow(int phyRow) const override;
    int InsertFloatRow(int row, int count, int after) override;
    int DeleteFloatRow(int row, int count) override;
    int GetFloatRowCount(int phyRow) const override;
    bool IsReadOnly() const override;
    void SetReadOnly(bool readOnly) override { m_bReadOnly = readOnly; }
    void ResetProperties(const IProperties* properties) override;

protected:
    virtual void FreeFloatRows();
    virtual void Sort(int phyRow, const std::vector<int>& cols, const std::vector<bool>& ascending);
    virtual void CheckUnitLoaded() const;
    // The key of a float row; empty when there is none.
    const std::string& GetFloatRowKey(int phyRow, int index) const;
    // What a model over this one builds on: the bound parts, the unit, and
    // a region's row keys in display order (null for a row of no region).
    CTable* GetTable() const { return m_pTable; }
    TableDBFDatabase* GetTableDatabase() const { return m_pTableDatabase; }
    CurrencyConfiguration* GetCurrency() const { return m_pCurrency; }
    const std::string& GetUnitKey() const { return m_strKey; }
    bool IsUnitLoaded() const { return m_bLoaded; }
    void SetUnitLoaded(bool loaded) const { m_bLoaded = loaded; }
    std::vector<std::string>* GetFloatRowKeys(int phyRow) const
    {
        auto it = m_floatRows.find(phyRow);
        if (it == m_floatRows.end())
            return nullptr;
        m_bRowsHeld = true;
        ForgetFoundRecord();  // the caller may change the keys
        return &it->second;
    }

private:
    // What Load and LoadKey do before they take the new key.
    void EmptyForLoad();
    // The field of a cell of the physical row in the table it is stored in
    // (the region's for a float row), -1 when absent.
    int FieldOf(MnDatabase* database, int phyRow, bool floatRow, int col) const;
    // A cell's field: its order (-1 absent, -2 not looked up yet) and, for
    // a number field, where its bytes lie in the record (to end) and whether
    // they hold a whole double.
    struct CellField {
        int field = -2;
        bool number = false;
        std::uint32_t at = 0;  // as DBASE_FIELD keeps them
        std::uint32_t length = 0;
        std::size_t End() const { return std::size_t{at} + length; }
        bool WholeDouble() const { return number && length >= sizeof(double); }
    };
    const CellField& CellFieldOf(MnDatabase* database, int phyRow, bool floatRow, int col) const;
    const CellField& LookUpField(MnDatabase* database, int phyRow, bool floatRow, int col) const;
    // Makes the record of the key current in the table, as a Find does;
    // a cell of the record found last reads it again without one while the
    // table still stands on that record with the same bytes (for a number
    // field, the same bytes of the field and the key).
    // Gives the table's record bytes, null when there is no record of the key.
    const std::vector<unsigned char>* FindRecord(MnDatabase* database, const std::string& key,
                                                 const CellField& field) const;
    const std::vector<unsigned char>* FindRecordAgain(MnDatabase* database, const std::string& key) const;
    // The number and decimals of a number cell of the row whose record the
    // last read found, told with that row's checks made once (RowRead);
    // false when the general read is to tell the cell's text.
    bool ReadNumberOfKnownRow(int row, int col, double& number, int& decimals) const;
    // The general read of a cell's text.
    std::string ReadCellValue(int row, int col) const;
    // Whether numbers show in another money unit than they are stored in.
    bool Converts() const;
    // The text of a cell's field that is not a number field.
    std::string FieldText(const CCell& cell, MnDatabase& database, int field) const;
    void ForgetFoundRecord() const
    {
        m_found.database = nullptr;
        m_place.row = -1;
        m_rowRead.database = nullptr;
    }
    // The row count and a row's place once the unit's rows are loaded; the
    // region's keys for a float row, else null.
    int LoadedRowCount() const;
    const std::vector<std::string>* Locate(int row, int& phyRow, int& index) const;
    // The cell of a displayed row as the table bound to this model finds it,
    // null outside; also the row's place.
    const CCell* MappedCell(int row, int col, int& phyRow, int& index, const std::string*& key) const;

    CTable* m_pTable = nullptr;
    TableDBFDatabase* m_pTableDatabase = nullptr;
    CurrencyConfiguration* m_pCurrency = nullptr;
    Properties m_properties;
    mutable std::string m_strKey;
    mutable bool m_bLoaded = true;
    mutable std::map<int, std::vector<std::string>> m_floatRows;
    mutable std::map<int, int> m_lastNumbers;
    // Whether a region's keys or last numbers may be held since the last
    // Clear: a unit switch of a reader that never asked for the rows has
    // nothing to empty.
    mutable bool m_bRowsHeld = false;
    bool m_bReadOnly = false;
    // Field indexes by physical row and kind of row, then column (-2 not
    // looked up yet): names and tables do not change until the next Init.
    mutable std::map<std::pair<int, bool>, std::vector<CellField>> m_fields;
    mutable std::vector<CellField>* m_pLastFields = nullptr;
    mutable std::pair<int, bool> m_lastFieldsRow;
    // The record the last cell read found: the cells of a row, or of the
    // fixed rows, share one search. Forgotten on every write, insert,
    // delete, unit switch and reload of the rows.
    struct ByteSpan {
        std::size_t at = 0;
        std::size_t length = 0;
    };
    struct FoundRecord {
        MnDatabase* database = nullptr;
        std::string key;
        const std::string* keyAt = nullptr;  // where the key was read from
        unsigned long recordNumber = 0;
        std::vector<unsigned char> bytes;
        std::array<ByteSpan, 8> keySpans;  // the key fields' bytes (a key has six fields at most)
        std::size_t keySpanCount = 0;
    };
    mutable FoundRecord m_found;
    // Where the key fields' bytes lie in a table's records, by table and
    // record size: the tables and their fields do not change until the
    // next Init.
    struct KeySpans {
        const MnDatabase* database = nullptr;
        std::size_t recordSize = 0;
        std::array<ByteSpan, 8> spans;
        std::size_t count = 0;
    };
    mutable std::vector<KeySpans> m_keySpans;
    const KeySpans& KeySpansOf(MnDatabase* database, std::size_t recordSize) const;
    // The place of the displayed row read last (row -1: none) and the
    // table's grid it was mapped in, forgotten with the found record. Kept
    // by this class itself only (m_bOwnsRows): a model over it may change
    // the keys it was handed without telling.
    struct RowPlace {
        int row = -1;
        int innerRows = 0;
        int cols = 0;
        int phyRow = 0;
        int index = 0;
        const std::string* key = nullptr;
    };
    mutable RowPlace m_place;
    // The displayed row (of a table bound to this class itself) whose
    // record the last read found, while that record stays the found one
    // (database null: none): the grid it was mapped in, its physical row,
    // its table with the key the table set keeps it under, and its cells'
    // fields. What these tell holds for every cell of the row: the cells
    // after the first check only their own parts and the record's bytes.
    struct RowRead {
        int row = -1;
        int innerRows = 0;
        int cols = 0;
        int phyRow = 0;
        int databaseKey = -1;
        MnDatabase* database = nullptr;
        const std::vector<CellField>* fields = nullptr;
    };
    mutable RowRead m_rowRead;
    bool m_bOwnsRows = false;
    // The table is a CTable itself, whose GetCellPtr MappedCell stands for.
    bool m_bPlainTable = false;
};
