#pragma once

// Dialog 138 "金额转换": divides chosen measure expressions by a unit. The
// check list 1007 offers each distinct text of the table's stored numeric
// data cells, in table order; "全选" (5), "全清" (6) and "反选" (1009) tick
// all, none or the others. OK with divisor d (edit 1008, digits only) turns
// every such cell whose text is a ticked entry into "(text)/d"; 0 is
// refused ("除数不能为0"), 1 changes nothing.

#include <memory>

#include "query/QueryExport.h"

class CTable;
class QDialog;
class QWidget;

namespace Query {

class QUERY_API CDlgMoneyTransfer {
public:
    explicit CDlgMoneyTransfer(QWidget* parent = nullptr);
    ~CDlgMoneyTransfer();
    CDlgMoneyTransfer(const CDlgMoneyTransfer&) = delete;
    CDlgMoneyTransfer& operator=(const CDlgMoneyTransfer&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    int m_nDivisor = 100;
    CTable* m_pTable = nullptr;  // not owned

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Query
