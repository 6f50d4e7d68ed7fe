#pragma once

// The sum dialog 3605 until the unit-selection package brings it: the code
// and name of the unit that receives a complete (mode 1, "完全汇总") or
// selective (mode 0, "选择汇总") sum, and the existing sum units it lists.
// DoModal is answered through s_pRunner (IDCANCEL when none is installed).

#include <string>
#include <vector>

struct CDlgSum {
    explicit CDlgSum(int mode) : m_nMode(mode) {}

    // Check box 1044 "汇总至上级".
    int m_bToSuperior = 0;
    std::string m_strName;
    // The typed code, without the kind character.
    std::string m_strCode;
    int m_nMode = 0;
    std::vector<std::string> m_vecCodes;
    std::vector<std::string> m_vecNames;
    // The number of characters the user must type.
    int m_nCodeLength = 0;

    std::string GetCaption() const { return m_nMode ? "完全汇总" : "选择汇总"; }

    inline static int (*s_pRunner)(CDlgSum& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
