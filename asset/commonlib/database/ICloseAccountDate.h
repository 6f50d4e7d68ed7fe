#pragma once

// The financial months of one asset catalogue: one month is open, the
// earlier ones are closed. The asset modules ask for the open month and its
// dates, close it ("转帐"), set the starting month and undo the last
// closing through this interface.

#include <string>

#include "asset/commonlib/TessilonExport.h"

class COleDateTime;

class TESSILON_API ICloseAccountDate {
public:
    virtual ~ICloseAccountDate();
    virtual int GetType() = 0;
    virtual bool CanUndo() = 0;
    virtual int GetStatus() = 0;
    // YYYY-MM of the end date; "" when no month is loaded.
    virtual std::string GetAccountMonth() = 0;
    virtual std::string GetStartDate() = 0;
    virtual std::string GetEndDate() = 0;
    virtual bool CloseAccount() = 0;
    virtual bool SetAccountDate(const COleDateTime& date, int type) = 0;
    virtual bool CanSetAccountDate() = 0;
    virtual bool Undo() = 0;
};
