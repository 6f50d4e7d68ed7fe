#pragma once

// The money units of a task: the unit in which amounts are stored in the DBF
// files and the one in which they are shown now, each as a number of yuan
// (1, 1000, 10000 or 100000000). The client implements it over its task
// document; the table models only read it, and a null one means that no
// amount is converted. Known under both names.

#include "report/ReportExport.h"

class REPORT_API CurrencyConfiguration {
public:
    virtual ~CurrencyConfiguration();
    virtual int GetBaseUnit() const = 0;
    virtual int GetDisplayUnit() const = 0;
    virtual void SetDisplayUnit(int unit) = 0;
};

using ICurrencyUnit = CurrencyConfiguration;
