#pragma once

// The top unit: the one row of `danwei` with istop = 1, the unit of this
// database that reports upwards. Its code in the upper reporting hierarchy
// is the superior's code (`parentCODE`, "99" for none) followed by the
// significant part of its own code (`bm`): stored as "0300000000" under
// "12" it is "1203". Every call reads or writes the table through the
// process's connection; nothing is kept.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class TESSILON_API CUnitManagerForTrans {
public:
    ~CUnitManagerForTrans();
    CUnitManagerForTrans(const CUnitManagerForTrans&) = delete;
    CUnitManagerForTrans& operator=(const CUnitManagerForTrans&) = delete;

    static CUnitManagerForTrans* GetInstance();

    // The top unit's id, code (trailing '0' removed, kept of even length),
    // superior and its absence, name and nature; false, the outputs
    // untouched, when there is none or the table cannot be read.
    bool IsHaveTopUnit(int& id, std::string& code, bool& noSuperior, std::string& superiorCode, std::string& name,
                       std::string& nature);
    // The code of the top unit in the upper hierarchy; empty when there is
    // none.
    std::string GetTopUnitCode();
    // Inserts the top unit for a code typed in the upper hierarchy ("1203":
    // superior "12", code "0300000000"; "12": code "1200000000", no
    // superior). False after a message when the statement fails.
    bool AddTopUnit(std::string code, std::string name, std::string nature);
    // Deletes the top unit, errors ignored; false.
    bool DeleteTopUnit();
    // Replaces the top unit in one transaction: the old one stays when the
    // new one cannot be stored (false after a message).
    bool ReplaceTopUnit(const std::string& code, const std::string& name, const std::string& nature);
    // The rows of `danwei`; 0 when it cannot be read.
    int GetUnitCount();
    // "设置使用单位", modal, without parent.
    void ShowAddUnitDlg();

private:
    CUnitManagerForTrans();
    // Throws what the statement throws.
    void InsertTopUnit(std::string code, const std::string& name, const std::string& nature);

    static std::unique_ptr<CUnitManagerForTrans> _instance;
};
