#pragma once

// The record source a report fill walks: Next makes the next record current,
// and the fill's scripts read that record through script objects that the
// source's owner registered in the fill's script engine. The source carries
// no field access of its own.
//
// A source stands before its first record when it is handed to a fill and
// after its last one when the fill returns; it is never rewound. The caller
// creates and frees it; a fill keeps no pointer to it.

#include "reportengine/OndrasseExport.h"

class ONDRASSE_API ReportDataSource {
public:
    virtual ~ReportDataSource();

    // How many records Next will make current. Only the progress range is
    // sized by it, so an inexact count only makes the progress end early or
    // late.
    virtual int GetRecordCount() = 0;
    // 1 when it made the next record current, 0 when no record is left. The
    // first call makes the first record current.
    virtual int Next() = 0;

protected:
    ReportDataSource() = default;
    ReportDataSource(const ReportDataSource&) = default;
    ReportDataSource& operator=(const ReportDataSource&) = default;
};
