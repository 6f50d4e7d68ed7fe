/*
 * Pure interface: apart from the destructor, the public methods have no body here, so position,
 * editing and end tests come from the derived class.
 */
#pragma once

// A record cursor that shows one record of a query at a time in a card
// table.

#include <string>

#include "asset/commonlib/TessilonExport.h"

class TESSILON_API QueryDataSource {
public:
    virtual ~QueryDataSource();

    virtual void MoveNext() = 0;
    virtual void MovePrev() = 0;
    virtual void MoveLast() = 0;
    virtual void MoveFirst() = 0;
    virtual bool MoveTo(int index) = 0;
    // A literal 0 selects the index overload, because int is the exact match.
    virtual bool MoveTo(const char* key) = 0;
    virtual bool Delete() = 0;
    virtual bool Modify() = 0;
    virtual bool Update() = 0;
    virtual bool IsEof() = 0;
    virtual bool IsBof() = 0;
    virtual bool IsModify() = 0;
    virtual bool IsDelete() = 0;
    virtual bool IsEditable() = 0;
    virtual int GetCount() = 0;
    virtual unsigned GetIndex() = 0;
    virtual std::string GetKey() = 0;

protected:
    // Protected, so that only derived classes can create or copy the base part.
    QueryDataSource() = default;
    QueryDataSource(const QueryDataSource&) = default;
    QueryDataSource& operator=(const QueryDataSource&) = default;
};
