#pragma once

// The table load-method dialog 544 "报表装入方式" until the aggregation
// dialogs bring it: the caller's method map and table keys and the table
// maker, and a DoModal that a runner scripts (IDCANCEL without one). The
// aggregation dialogs' issue replaces this file.

#include <map>
#include <string>
#include <vector>

class CTableHelper;
class QWidget;

class CDlgTableLoadMethod {
public:
    explicit CDlgTableLoadMethod(QWidget* parent = nullptr) : m_pParent(parent) {}

    int DoModal() { return s_pRunner ? s_pRunner(*this) : 2; }

    std::map<std::string, int>* m_pMapTableLoadMethod = nullptr;
    std::vector<std::string>* m_pVecTableKeys = nullptr;
    CTableHelper* m_pTableHelper = nullptr;

    static int (*s_pRunner)(CDlgTableLoadMethod& dialog);

private:
    QWidget* m_pParent;
};
