#pragma once

// The recordset behind the ADO record source: an open result, positioned on
// its first record, moved forwards only. Fields are counted from 0; each
// has a name, an ADO data type (AdoDataType) and, in the current record, a
// value (a text, or null). Every failing call throws RecordsetError.

#include <string>

#include "platform/types/Variant.h"
#include "reportengine/ado/VossiterExport.h"

// The ADO data types the record source tells apart.
namespace AdoDataType {
constexpr int adSmallInt = 2;
constexpr int adInteger = 3;
constexpr int adSingle = 4;
constexpr int adDouble = 5;
constexpr int adCurrency = 6;
constexpr int adDate = 7;
constexpr int adBSTR = 8;
constexpr int adVariant = 12;
constexpr int adTinyInt = 16;
constexpr int adUnsignedTinyInt = 17;
constexpr int adUnsignedSmallInt = 18;
constexpr int adUnsignedInt = 19;
constexpr int adBigInt = 20;
constexpr int adUnsignedBigInt = 21;
constexpr int adChar = 129;
constexpr int adWChar = 130;
constexpr int adNumeric = 131;
constexpr int adDBDate = 133;
constexpr int adDBTime = 134;
constexpr int adDBTimeStamp = 135;
constexpr int adVarChar = 200;
constexpr int adLongVarChar = 201;
constexpr int adVarWChar = 202;
}  // namespace AdoDataType

class VOSSITER_API IRecordset {
public:
    virtual ~IRecordset();

    // True past the last record (at once for an empty result).
    virtual bool IsEOF() = 0;
    virtual void MoveNext() = 0;
    // The number of records, or -1 when it is not known.
    virtual long GetRecordCount() = 0;
    virtual int GetFieldCount() = 0;
    virtual std::string GetFieldName(int index) = 0;
    virtual int GetFieldType(int index) = 0;
    // The field's value in the current record.
    virtual Variant GetFieldValue(int index) = 0;

protected:
    IRecordset() = default;
    IRecordset(const IRecordset&) = default;
    IRecordset& operator=(const IRecordset&) = default;
};
