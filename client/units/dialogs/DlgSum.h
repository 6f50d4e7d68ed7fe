#pragma once

// The sum dialog 3605: the code and name of the unit that receives a
// complete (mode 1, "完全汇总") or selective (mode 0, "选择汇总") sum, picked
// from the existing sum units it lists or typed. The caller fills the
// existing codes and names and the code length before DoModal and reads
// code, name and the "汇总至上级" flag after IDOK.

#include <string>
#include <vector>

class QWidget;

struct CDlgSum {
    explicit CDlgSum(int mode, QWidget* parent = nullptr) : m_nMode(mode), m_pParent(parent) {}

    // Check box 1044 "汇总至上级".
    int m_bToSuperior = 0;
    std::string m_strName;
    // The typed code, without the kind character.
    std::string m_strCode;
    int m_nMode = 0;
    std::vector<std::string> m_vecCodes;
    std::vector<std::string> m_vecNames;
    // The number of characters the user must type, counted on the GBK form.
    int m_nCodeLength = 0;
    QWidget* m_pParent = nullptr;

    std::string GetCaption() const { return m_nMode ? "完全汇总" : "选择汇总"; }

    // When set, answers DoModal in place of the window (tests and benches
    // script the dialog with it).
    inline static int (*s_pRunner)(CDlgSum& dialog) = nullptr;
    int DoModal();
};
