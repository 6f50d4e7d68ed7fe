#pragma once

// One plain DBF file of the other vendor's tables, behind the record
// interface of the keyed tables: the upload loader appends its records here.
// The record buffer holds a record without its deletion byte; the typed
// access of CTdoFieldSetter works on it, and GetValue/SetValue add the
// number fields ('N', 'F') that the vendor's tables use.

#include <memory>
#include <string>
#include <vector>

#include "dbf/DbaseFile.h"
#include "dbf/TdoFieldSetter.h"
#include "dbf/TdoTables.h"

namespace Ravmuth {

class MnDbfTable : public CTdoTables, public CTdoFieldSetter {
public:
    MnDbfTable();
    ~MnDbfTable() override;
    MnDbfTable(const MnDbfTable&) = delete;
    MnDbfTable& operator=(const MnDbfTable&) = delete;

    int GetFieldCount() const override;
    bool IsOpen() const override { return m_bOpen; }
    bool IsBOF() const override;
    bool IsEOF() const override;
    bool Move(long record) override;
    void AddNew() override;
    void Delete() override {}
    bool Fetch(long flags) override;

    // Opens <folder>/<name>.DBF (found without regard to case); 1, or 0
    // when the file does not open.
    int Open(const std::string& folder, const std::string& name);
    int Close();
    bool MoveFirst();
    // In new mode appends the buffer as a record (deletion byte a space)
    // and then edits it; else writes the buffer back into the current
    // record. 1, 0 when not open or the write failed.
    int Update();

    bool GetFieldInfo(int index, DBASE_FIELD& field) const;
    int GetFieldOrder(const std::string& name) const;
    bool IsFloatTable() const { return m_bFloat; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetFirstField() const { return m_strFirst; }
    const std::string& GetLastError() const { return m_strError; }

    // Typed access that also serves 'N' and 'F' fields ("%W.Df" text).
    bool GetValue(int index, std::string& value);
    bool GetValue(int index, double& value);
    bool SetValue(int index, const std::string& value);
    bool SetValue(int index, double value);

    // The number as at least three decimal digits (7 gives "007").
    static std::string FormatFloatKey3(int number);
    // The float rule of a table name: after its last "_" (not at the end)
    // the letter F or f and a number above 0.
    static bool IsFloatName(const std::string& name);

private:
    const DBASE_FIELD* NumberField(int index) const;

    std::string m_strPath;
    bool m_bFloat = false;
    std::unique_ptr<DfDbaseFile> m_file;
    std::string m_strFirst;
    long m_nCurrent = 0;
    int m_nEditMode = 2;  // 1 a new record, 2 the current one
    std::vector<unsigned char> m_buffer;
    std::vector<DBASE_FIELD> m_fields;
    std::string m_strError;
};

}  // namespace Ravmuth
