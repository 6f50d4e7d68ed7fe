#pragma once

// Small modal dialogs over the task's tables.
//
// CDlgPrecisionConvert, dialog 3602 "金额转换": the money unit amounts show in
// ("元" 1, "千元" 1000, "万元" 10000, "亿元" 100000000), its divisor against
// the task's base unit, and the decimals (0 to 8).
//
// CDlgRenameDB, dialog 560 "数据库改名": a new database name; the caller
// checks it.
//
// CDlgReports, dialog 486 "报告模板": the report templates ticked among the
// caller's names; none ticked says "没有选择报告。".

#include <memory>
#include <string>
#include <vector>

class QWidget;
class QDialog;

namespace Quarne {

class CDlgPrecisionConvert {
public:
    explicit CDlgPrecisionConvert(QWidget* parent = nullptr);
    ~CDlgPrecisionConvert();
    CDlgPrecisionConvert(const CDlgPrecisionConvert&) = delete;
    CDlgPrecisionConvert& operator=(const CDlgPrecisionConvert&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;
    // "%f" of the quotient without trailing zeros and point.
    static std::string DivisorText(double newUnit, double baseUnit);

    int m_nDecimals = 0;
    int m_nNewUnit = 1;
    int m_nBaseUnit = 1;

private:
    void OnUnitChanged();
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class CDlgRenameDB {
public:
    explicit CDlgRenameDB(QWidget* parent = nullptr);
    ~CDlgRenameDB();
    CDlgRenameDB(const CDlgRenameDB&) = delete;
    CDlgRenameDB& operator=(const CDlgRenameDB&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    std::string m_strName;

private:
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

class CDlgReports {
public:
    explicit CDlgReports(QWidget* parent = nullptr);
    ~CDlgReports();
    CDlgReports(const CDlgReports&) = delete;
    CDlgReports& operator=(const CDlgReports&) = delete;

    int DoModal();
    QDialog* GetSafeHwnd() const;

    // In: the names offered; out, after IDOK: the names ticked, in order.
    std::vector<std::string>* m_pNames = nullptr;

private:
    void OnOK();
    struct Window;
    std::unique_ptr<Window> m_pWindow;
};

}  // namespace Quarne
