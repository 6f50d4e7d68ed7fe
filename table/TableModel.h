#pragma once

// The data source of a bound table. A table is bound when it is not in design
// mode and holds a model; its row count, values and float rows then come from
// the model, and each displayed row maps through FloatRowToPhyRow to a
// physical row of the design and a float index:
//   0      every row that is not a generated float row: a row of the design,
//          whose cells the physical row holds (a template row, and in a
//          multi-row float layout a row outside its repeated band, included);
//   n >= 1 the n-th float row generated under the float template row that is
//          the physical row; it uses the template's cells and height.
// No model gives another index: callers tell a generated row by an index
// above 0 and a row of the design by 0.
//
// The table keeps the model as a plain pointer; whoever created it frees it.
// The table library holds no implementation.

#include <string>

#include "platform/types/Variant.h"
#include "table/GrivaneExport.h"

class IProperties;

namespace ZelkorTable {

class GRIVANE_API TableModel {
public:
    virtual ~TableModel() = default;

    // Loads the data of one unit key into the model.
    virtual bool Load(const char* key) = 0;
    // Load of a key the caller holds as a string without a zero byte in it:
    // a model that keeps the key copies it without measuring it again (a
    // data source hands its unit to every model for every unit it walks).
    virtual bool LoadKey(const std::string& key) { return Load(key.c_str()); }
    // Writes the model's data for the key.
    virtual bool Save(const char* key) = 0;
    // Forgets all values (CTable::ClearDataArea).
    virtual void Clear() = 0;

    // Displayed rows, float rows included.
    virtual int GetRowCount() const = 0;
    // Whether the user may enter the cell; asked only for rows that are not
    // float template rows.
    virtual bool IsCellEditable(int row, int col) const = 0;
    // Stores the value; returns the displayed row at which it now stands.
    virtual int SetCellValue(int row, int col, const char* value) = 0;
    virtual int SetCellValue(int row, int col, Variant& value) = 0;
    // The value shown and copied for the cell.
    virtual std::string GetCellValue(int row, int col) const = 0;

    // The displayed row is a generated float row.
    virtual bool IsFloatRow(int row) const = 0;
    virtual void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const = 0;
    // The displayed row of a physical row of the design.
    virtual int OriPhyRowToFloatRow(int phyRow) const = 0;
    // Adds `count` float rows next to a float template row or a float row:
    // after it when `after` is nonzero, before it otherwise (always after a
    // template row). Returns the displayed row of the first new row, or -1.
    virtual int InsertFloatRow(int row, int count, int after) = 0;
    // Removes float rows from `row` on; -1 on failure.
    virtual int DeleteFloatRow(int row, int count) = 0;
    // Float rows generated under a float template row.
    virtual int GetFloatRowCount(int phyRow) const = 0;

    virtual bool IsReadOnly() const = 0;
    // The table passes its own read-only flag.
    virtual void SetReadOnly(bool readOnly) = 0;
    // Called by the table's owners when the table's properties change.
    virtual void ResetProperties(const IProperties* properties) = 0;

    // A named property of a displayed row; empty when the model has none.
    virtual std::string GetRowProperty(int row, const char* name) const;

protected:
    TableModel() = default;
    TableModel(const TableModel&) = default;
    TableModel& operator=(const TableModel&) = default;
};

inline std::string TableModel::GetRowProperty(int, const char*) const
{
    return {};
}

} // namespace ZelkorTable
