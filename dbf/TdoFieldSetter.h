#pragma once

// Typed reading and writing of the fields of one record buffer that an array
// of DBASE_FIELD descriptors describes, by field index or by field name.
// Neither the buffer nor the descriptors are owned; the owner keeps both alive
// and calls Init again when either is replaced.
//
//   type  text                     double      int               variant
//   'C'   trailing blanks removed  -           -                 string
//   'D'   as stored                -           -                 string
//   'M'   through the memo hooks   -           -                 string
//   'B'   -                        the double  truncated / set   double
//   'L'   -                        -           "T" is 1 / "T""F" bool
//   'N'   -                        the number  truncated / set   double
//   'F'   as 'N'
// Every other type is refused. 'N' and 'F' hold the number's decimal text,
// right-aligned: a read takes the number as atof does (blanks are 0), a
// write prints it with the field's decimals and is refused when the text
// does not fit the width. A refused or failed call gives false and changes
// neither the buffer nor the output.
//
// Texts are UTF-8; the buffer holds GBK bytes. A text write converts to GBK
// and cuts at the field width without splitting a character; a read converts
// back losslessly. Name forms take the name in any case: it is upper-cased
// and looked up among the names as stored (upper case in this system's
// files); an unknown name does nothing.

#include <string>
#include <unordered_map>
#include <vector>

#include "dbf/DbaseField.h"
#include "dbf/DbfExport.h"
#include "platform/types/Variant.h"

DBF_NAMESPACE_BEGIN

class DBF_API CTdoFieldSetter {
public:
    CTdoFieldSetter() = default;
    virtual ~CTdoFieldSetter();

    // Binds the setter to a record buffer and count descriptors, and builds
    // the name map. The displacements are the owner's (from 0 for a buffer
    // without deletion flag, from 1 for a DfDbaseFile record).
    void Init(unsigned char* record, const DBASE_FIELD* fields, long count);
    void SetRecordBuffer(unsigned char* record) { m_pRecord = record; }
    unsigned char* GetRecordBuffer() const { return m_pRecord; }
    // The index of the named field (name upper-cased first); -1 when absent.
    int GetFieldIndex(const char* name) const;

    bool GetFieldValue(int index, std::string& value);
    bool GetFieldValue(int index, double& value) const;
    bool GetFieldValue(int index, int& value) const;
    bool GetFieldValue(int index, Variant& value);
    bool SetFieldValue(int index, double value);
    bool SetFieldValue(int index, int value);
    // A double variant is a number write, a string a text write, a bool a
    // whole-number write; the result is that write's, and other variants
    // give false.
    bool SetFieldValue(int index, const Variant& value);
    // Text write: 'C' and 'D' are blanked and get the text cut at the width;
    // 'M' goes to SetMemoFieldValue, whose result it gives.
    bool SetFieldValue(int index, const std::string& value);
    bool SetFieldValue(int index, const char* value);

    void GetFieldValue(const char* name, std::string& value);
    void GetFieldValue(const char* name, double& value) const;
    void GetFieldValue(const char* name, int& value) const;
    void GetFieldValue(const char* name, Variant& value);
    void SetFieldValue(const char* name, double value);
    void SetFieldValue(const char* name, int value);
    void SetFieldValue(const char* name, const Variant& value);
#ifdef DBF_CLIENT_LINE
    void SetFieldValue(const char* name, const char* value);
#endif

    // Blanks the buffer up to the end of the last descriptor's field, then
    // sets every 'B' field to 0.0 ('L' fields stay blank).
    void ClearData();

protected:
    void CreateFieldMap();
    // Memo hooks for tables that store memos; the base has no memo store:
    // the read gives an empty text and the write fails.
    virtual std::string GetMemoFieldValue(int index);
    virtual bool SetMemoFieldValue(int index, const std::string& text);

    unsigned char* m_pRecord = nullptr;
    const DBASE_FIELD* m_pFields = nullptr;
    long m_nFieldCount = 0;
    std::unordered_map<std::string, int> m_fieldMap;  // stored name -> index

private:
    // (In the class, so that every typed access checks its field in place.)
    const DBASE_FIELD* FieldAt(int index) const
    {
        return index < 0 || index >= m_nFieldCount || !m_pRecord ? nullptr : &m_pFields[index];
    }
    void MakeBlank();
    // What ClearData writes, into a record of these descriptors.
    void ClearInto(unsigned char* record) const;
    bool WriteText(int index, const char* text, std::size_t length);

    std::vector<unsigned char> m_blank;  // what ClearData writes
};

DBF_NAMESPACE_END
