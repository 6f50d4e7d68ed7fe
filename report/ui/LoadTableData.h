#pragma once

// What the unit-selection dialog asks of its caller while it evaluates a
// unit query: the task database opened and closed, and the data of one unit
// after the other loaded into the task tables (the tables cleared first).
// Toolkit-free; the query module's task loader implements it.

#include "report/ReportExport.h"

class REPORT_API ILoadTableData {
public:
    virtual ~ILoadTableData() = default;

    virtual bool OpenDatabase() = 0;
    virtual bool CloseDatabase() = 0;
    // False when the database is not open.
    virtual bool LoadAllTableData(const char* unitCode) = 0;
    virtual bool ClearAllTableData() = 0;
};
