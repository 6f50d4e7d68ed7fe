#pragma once

// The unit selection dialog 424 "选择单位" until the unit-selection package
// brings the real one: the members its callers read and write, and a
// DoModal that a test or a script answers through s_pRunner (IDCANCEL when
// none is installed, so commands that need it stay disabled in the
// program).

#include <set>
#include <string>

class IUnitTreeBuilder;

struct CDlgUnitSel {
    // The builder shown (not owned) and the chosen unit keys, in and out.
    IUnitTreeBuilder* m_pUnitTreeBuilder = nullptr;
    std::set<std::string> m_setSelUnits;
    // At IDOK: the parent of the unit current in the dialog's tree.
    std::string m_strParentCode;
    // The names the landed callers use for the first two members.
    IUnitTreeBuilder*& builder = m_pUnitTreeBuilder;
    std::set<std::string>& selUnits = m_setSelUnits;

    CDlgUnitSel() = default;
    CDlgUnitSel(const CDlgUnitSel&) = delete;
    CDlgUnitSel& operator=(const CDlgUnitSel&) = delete;

    inline static int (*s_pRunner)(CDlgUnitSel& dialog) = nullptr;
    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }
};
