#pragma once

// A print data source is the record cursor from which printing reads the
// values of the fields a print layout names. The base is a source of one
// record without values; the table sources read a fixed table (one record)
// or the float rows of a float table (one record per row).

#include <string>

#include "print/PelandroExport.h"

namespace Pelandro {

class PELANDRO_API IPrintDataSource {
public:
    IPrintDataSource() = default;
    IPrintDataSource(const IPrintDataSource&) = default;
    IPrintDataSource& operator=(const IPrintDataSource&) = default;
    virtual ~IPrintDataSource();

    virtual int GetCount();
    virtual int GetCurIndex();
    virtual bool IsBof();
    virtual bool IsEof();
    virtual void MoveFirst();
    virtual void MoveNext();
    virtual void MovePrev();
    virtual void MoveLast();
    virtual void MoveTo(int index);
    // The value of the field (a database field name, any case) in the
    // current record; empty when there is none.
    virtual std::string GetValue(const char* field);
};

}  // namespace Pelandro
