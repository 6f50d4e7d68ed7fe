#pragma once

// The model of a report table without float rows: binds the design table to
// its data table in one period, one record per unit keyed by the unit code.
// The cells hold the current unit's values: they are filled from the record
// on the first access after Load and written back by Save. Amounts are
// shown in the display money unit (cells with the conversion flag) and the
// model is read-only while that differs from the stored unit.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/Database.h"
#include "report/ReportExport.h"
#include "table/TableModel.h"

class CCell;
class CTable;
class CurrencyConfiguration;
class Properties;
struct ModelUnitWalk;

// Copies size bytes (one to two words) as a first and a last word that may
// overlap, both loaded before either is stored.
template <typename Word>
inline void ModelCopyTwoWords(char* to, const char* from, std::size_t size)
{
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + size - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + size - sizeof tail, &tail, sizeof tail);
}

// Sets a unit key from a text (null: empty). A model switches units
// thousands of times in a run, between keys of one length most often: the
// bytes are copied over the old ones then. A unit code is a few bytes: from
// 4 to 16 of them go as two words that may overlap, both loaded before
// either is stored (the key may be given itself), with no call into the C
// library.
inline void ModelAssignKey(std::string& key, std::string_view unit)
{
    const std::size_t size = unit.size();
    if (size != key.size()) {
        key.assign(unit.data(), size);
        return;
    }
    if (size >= 8 && size <= 16)
        ModelCopyTwoWords<std::uint64_t>(key.data(), unit.data(), size);
    else if (size >= 4 && size < 8)
        ModelCopyTwoWords<std::uint32_t>(key.data(), unit.data(), size);
    else
        std::memmove(key.data(), unit.data(), size);
}

inline void ModelAssignKey(std::string& key, const char* unit)
{
    ModelAssignKey(key, std::string_view(unit ? unit : ""));
}

class REPORT_API DBFTableModel : public ZelkorTable::TableModel {
public:
    DBFTableModel() = default;

    void Init(CTable* table, MnDatabase* database, CurrencyConfiguration* currency,
              const Properties& properties);

    // Final, so that the two loads stay one: LoadKey skips only measuring.
    bool Load(const char* unit) final;
    bool LoadKey(const std::string& unit) final;
    bool Save(const char* unit) override;
    // A cell and the number it holds, for SaveNumbers.
    struct CellNumber {
        int row;
        int col;
        double value;
    };
    // Save with each listed cell holding the "%f" text of its number
    // (ModelFixedText): the cell is saved as that text would be, without
    // the text made and read back, for a writer of many sums. The texts are
    // not set in the cells unless the model still has a unit to fill them
    // from first (Save then reads what that unit leaves): textsSet says so.
    // With a plan, the cells saved and their fields are found at the
    // first save through it and kept for the next: for a caller that saves
    // many units while the design stays as it is (a node sum).
    struct SavePlan {
        struct Cell {
            std::size_t index;  // row by row
            int field;
            int decimals;
            char kind;  // 'N' number, 'T' text, 'D' date
        };
        const DBFTableModel* model = nullptr;
        int rows = -1;
        int cols = -1;
        std::vector<Cell> cells;
    };
    bool SaveNumbers(const char* unit, const std::vector<CellNumber>& numbers, bool& textsSet,
                     SavePlan* plan = nullptr);
    void Clear() override;
    int GetRowCount() const override;
    bool IsCellEditable(int row, int col) const override;
    int SetCellValue(int row, int col, const char* text) override;
    int SetCellValue(int row, int col, Variant& value) override;
    std::string GetCellValue(int row, int col) const override;
    bool IsFloatRow(int) const override { return false; }
    void FloatRowToPhyRow(int row, int& phyRow, int& index) const override
    {
        phyRow = row;
        index = 0;
    }
    int OriPhyRowToFloatRow(int row) const override { return row; }
    int InsertFloatRow(int, int, int) override { return -1; }
    int DeleteFloatRow(int, int) override { return -1; }
    int GetFloatRowCount(int) const override { return 0; }
    bool IsReadOnly() const override;
    void SetReadOnly(bool readOnly) override { m_bReadOnly = readOnly; }

    // Off by default. On, GetCellValue after Load fills only the cell it
    // reads from the unit's record (each cell once per unit); every other
    // call that needs the record fills all cells as before. For a reader of
    // a few cells of many units, such as a query run: a cell's text read
    // straight from the table shows only what GetCellValue filled.
    void SetLoadCellsOnRead(bool on) { m_bCellsOnRead = on; }
    // The value of a stored cell for a reader that wants the value, not the
    // text (SetLoadCellsOnRead, the cell not read yet for the unit): a
    // numeric cell over a number field gives the number its text would read
    // as (CCell::TextToNumber of GetCellValue), a text cell over a text
    // field the text GetCellValue would give. The cell is not filled: it
    // stays unread, and a later GetCellValue fills it from the same record.
    // Unread for any other read; GetCellValue then tells the value.
    enum class CellRead { Unread, Number, Text };
    CellRead ReadCellValue(int row, int col, double& number, std::string& text) const;
    // The table the model was given.
    const CTable* GetTable() const { return m_pTable; }
    // A walk of many units that the loads of this model follow (null: none).
    // On its first record lookup in the walk the model finds every unit's
    // record in one walk of the index (when that is worth it) and goes to a
    // unit's record by its number from then on; what it finds is what
    // Find finds. The numbers are kept for the walk only, and dropped at the
    // first change of the database's keys.
    void SetUnitWalk(std::shared_ptr<const ModelUnitWalk> walk);
    // Whether the model now goes to the walk's units by record numbers.
    bool WalkRecordsFound() const { return m_walkState == WalkRecords::Found; }
    void ResetProperties(const IProperties*) override {}

protected:
    virtual void CheckUnitLoaded() const;

private:
    // What Load and LoadKey do before they take the new key.
    void EmptyForLoad();
    // The field a cell reads, kept with the cell's name when it was looked
    // up (-2: not yet; -1: the data table has no such field).
    struct CellField {
        std::string name;
        int field = -2;
        char type = 0;  // the field's type letter
    };
    // The field of a stored cell: its name built and looked up once for all
    // units, again when the cell's name or the table's size has changed.
    int FieldOf(int row, int col, const CCell& cell) const { return FieldEntry(row, col, cell).field; }
    const CellField& FieldEntry(int row, int col, const CCell& cell) const;
    // The same for a table of the given size (the table's own, read by the
    // caller); the lookup, when the entry is missing or stale, apart.
    const CellField& FieldEntryIn(int rows, int cols, int row, int col, const CCell& cell) const;
    const CellField& LookUpField(int rows, int cols, int row, int col, const CCell& cell) const;
    // The money units a stored amount is converted between.
    void MoneyUnits(double& base, double& display) const;
    // A stored value as the cell shows it.
    static void StoreValue(CCell& cell, const Variant& value);
    // Fills a stored cell from the current record, amounts converted from
    // the base to the display money unit.
    void LoadCell(int row, int col, CCell& cell, double base, double display) const;
    // GetCellValue of the cell alone (SetLoadCellsOnRead).
    std::string ReadCellOnly(int row, int col) const;
    // Load's emptying of the cells the last unit filled.
    void EmptyLoadedCells();
    // Save, the listed cells (null: none) saved from their numbers.
    bool SaveCells(const char* unit, const std::vector<CellNumber>* numbers, SavePlan* plan = nullptr);
    // The plan's cells: those of the table a save writes.
    void MakeSavePlan(SavePlan& plan) const;
    // The table's cells, row by row as GetCell finds them, when it is bound
    // to this model or to none; else null.
    CCell* StoreCells() const;
    // Whether the database stands on the unit's record, found again when
    // something else moved it.
    bool AtUnitRecord() const;
    // Find of the unit's key, through the walk's record numbers when they
    // tell of the unit (DBFTableModelWalk.cpp).
    bool FindUnit() const;
    // The walk's record number of the unit (0: not in the table), or -1
    // when the walk does not tell: no walk, a unit out of it, numbers not
    // found or no longer sound.
    long WalkRecord() const;
    void FindWalkRecords() const;
    void DropWalk() const;

    CTable* m_pTable = nullptr;
    MnDatabase* m_pDatabase = nullptr;
    CurrencyConfiguration* m_pCurrency = nullptr;
    mutable std::string m_strKey;
    mutable bool m_bLoaded = true;
    bool m_bReadOnly = false;
    mutable std::vector<CellField> m_cellFields;  // row by row
    mutable int m_nFieldRows = 0;
    mutable int m_nFieldCols = 0;
    bool m_bCellsOnRead = false;
    // SetLoadCellsOnRead: the cells read for the unit, row by row; whether
    // its record was found (-1 not yet looked up) and its number.
    mutable std::vector<unsigned char> m_cellsRead;
    // The cells read since the last Load, by index into m_cellsRead, and
    // whether they are the only stored cells that may hold a text since
    // the last full Clear (nothing filled or wrote any other): the next
    // Load then empties only them.
    mutable std::vector<std::size_t> m_readCells;
    mutable bool m_bOnlyReadCells = false;
    mutable int m_nUnitFound = -1;
    // SaveNumbers: the number of each cell, row by row, and whether it has one.
    std::vector<double> m_saveNumbers;
    std::vector<unsigned char> m_saveHasNumber;
    mutable unsigned long m_nUnitRecord = 0;
    // SetUnitWalk: the walk, and the record number of each of its units by
    // its place (-1: Find tells) while they are sound, with the database's
    // key change count when they were found.
    enum class WalkRecords : unsigned char { NotFound, Found, None };
    mutable std::shared_ptr<const ModelUnitWalk> m_walk;
    mutable std::vector<long> m_walkRecords;
    mutable std::uint64_t m_nWalkKeyChanges = 0;
    mutable WalkRecords m_walkState = WalkRecords::NotFound;
};
