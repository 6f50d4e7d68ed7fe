#pragma once

// The chooser used to revoke an operation: OK asks first, then runs the
// form's "SqlSave" once with the ticked keys ("id"), the start of the
// finance month one month earlier ("date") and the month's bounds
// ("startdate", "enddate"), every value escaped, in one transaction. A
// database error shows its text and closes with Cancel, the caller's set
// untouched, so nothing acts on a revoke that did not happen.

#include <string>

#include "asset/common/DlgChoose.h"

class CORVASSE_API CDlgUndo : public CDlgChoose {
public:
    using CDlgChoose::CDlgChoose;

    // The same day one month before a "yyyy-mm-dd" date (December of the
    // year before for January); false when the text is no date or that
    // month lacks the day.
    static bool PreviousMonthDay(const std::string& start, std::string& date);

protected:
    void OnOK() override;
};
