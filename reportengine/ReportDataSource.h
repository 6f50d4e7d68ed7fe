#pragma once

// The record source a report fill walks: Next makes the next record current,
// and the fill's scripts read that record through script objects that the
// source's owner registered in the fill's script engine. The source carries
// no field access of its own.
//
// A source stands before its first record when it is handed to a fill and
// after its last one when the fill returns; it is never rewound. The caller
// creates and frees it; a fill keeps no pointer to it.

#include <memory>
#include <string>
#include <string_view>

#include "reportengine/OndrasseExport.h"

class CTable;

// A value of the current record that a source reads itself, for a cell
// script it recognises as a plain read of that value: Read gives exactly
// the text the fill would make of the script's value (JsReportEngine::
// EvalScript), or false when it cannot tell it without the script (a
// reference out of range, a value the script would convert otherwise), and
// the fill then runs the script, with its checks and error reports.
class ONDRASSE_API ReportDirectField {
public:
    virtual ~ReportDirectField();
    virtual bool Read(std::string& text) = 0;
    // Read, the text given as `text`: a view of `room`, which the read
    // wrote, or of the source's own bytes, which stay as they are until the
    // source makes another record current (a stored row's field); and the
    // number C atof reads in the text when the read knew it on the way (a
    // whole number's digits). The fill hands both to the reader of its
    // record, which then neither copies the text nor parses it again. By
    // default the text is Read's, in room, and no number is known.
    virtual bool ReadView(std::string& room, std::string_view& text, double& /*number*/, bool& numbered)
    {
        numbered = false;
        if (!Read(room))
            return false;
        text = room;
        return true;
    }

protected:
    ReportDirectField() = default;
    ReportDirectField(const ReportDirectField&) = default;
    ReportDirectField& operator=(const ReportDirectField&) = default;
};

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
    // The field of a cell script of the design table that the source reads
    // without the script, or null (the default: every script runs). script
    // is the cell's text as the fill compiled it (predealt). Asked once per
    // cell before the first record; the field is used while the fill runs.
    virtual std::unique_ptr<ReportDirectField> GetDirectField(const CTable* design, const std::string& script);

protected:
    ReportDataSource() = default;
    ReportDataSource(const ReportDataSource&) = default;
    ReportDataSource& operator=(const ReportDataSource&) = default;
};
