#pragma once

// The record-set interface of the keyed tables: an open flag, a cursor over
// record numbers, adding, deleting and fetching records. Derived tables add
// their own virtual operations after these.

#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN

class DBF_API CTdoTables {
public:
    CTdoTables() = default;
    CTdoTables(const CTdoTables&) = default;
    CTdoTables& operator=(const CTdoTables&) = default;
    virtual ~CTdoTables();

    virtual int GetFieldCount() const = 0;
    virtual bool IsOpen() const { return m_bOpen; }
    virtual bool IsBOF() const = 0;
    virtual bool IsEOF() const = 0;
    // Positions on the record with the given number and fetches it.
    virtual bool Move(long record) = 0;
    virtual void AddNew() = 0;
    virtual void Delete() = 0;

protected:
    // Loads the current record into the record buffer; flags say what to load.
    virtual bool Fetch(long flags) = 0;

    bool m_bOpen = false;
};

DBF_NAMESPACE_END
