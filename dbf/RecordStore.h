#pragma once

// MnRecordStore: the store under a keyed table. It keeps records of a fixed
// layout under record numbers counted from 1; a record is handed over as the
// data record (the data fields, no deletion flag) and an optional common part.

#include <string>

#include "dbf/DbfExport.h"

DBF_CORE_BEGIN

struct DBASE_FIELD;
class CDbfFieldArray;

class DBF_API MnRecordStore {
public:
    virtual ~MnRecordStore();

    virtual bool Open(const std::string& folder, const std::string& name) = 0;
    virtual bool Create(const std::string& folder, const std::string& name, const DBASE_FIELD* common,
                        long commonCount, const DBASE_FIELD* data, long dataCount) = 0;
    virtual void GetFields(CDbfFieldArray& fields) = 0;
    virtual bool Close() = 0;
    // Appends one record; recNo receives its number. Either buffer may be null.
    virtual bool AddRecord(long* recNo, const unsigned char* data, const unsigned char* common) = 0;
    virtual bool Delete(long recNo) = 0;
    virtual bool ReadRecord(long recNo, unsigned char* data, unsigned char* common, int withMemos) = 0;
    virtual bool WriteRecord(long recNo, const unsigned char* data, const unsigned char* common) = 0;
};

DBF_CORE_END
