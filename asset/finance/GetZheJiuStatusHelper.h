#pragma once

// Whether a catalogue's depreciation has started, for the host's guard of
// asset input: an asset counts as depreciated when YJTYF > 0, FDZJFS > '0'
// and FDSYNX > 0 in the depreciation table the caller names. The finance
// month is the caller's, already initialised for the catalogue. Every
// method may be called on a temporary; the queries run on the process's
// connection. A database error is shown and reads as "nothing depreciated".

#include <string>

#include "asset/finance/FinanceExport.h"

class ICloseAccountDate;

class FINANCE_API CGetZheJiuStatusHelper {
public:
    CGetZheJiuStatusHelper() = default;
    CGetZheJiuStatusHelper(const CGetZheJiuStatusHelper&) = default;
    CGetZheJiuStatusHelper& operator=(const CGetZheJiuStatusHelper&) = default;
    ~CGetZheJiuStatusHelper() = default;

    // True when the table holds a depreciated asset; the flag then tells
    // whether the latest depreciation month is the finance month's start
    // (left alone otherwise).
    bool IsHaveZJEquip(ICloseAccountDate* month, std::string table, bool& currentMonth);
    // False only when depreciation has started and the date text is past
    // the month's end (a text comparison of yyyy-mm-dd dates).
    bool IsAllowInputNewEquip(ICloseAccountDate* month, std::string table, std::string date);
    // False only when depreciation has started and the date lies outside
    // the month; a date that does not read as yyyy-mm-dd counts as inside.
    bool IsCurMonthEquip(ICloseAccountDate* month, std::string table, std::string date);
};
