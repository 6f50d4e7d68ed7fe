#pragma once

// "请选择一个财务月...": the finance month of a catalogue, a calendar month
// ("默认方式", picked by its month) or a month from any start day
// ("自定义方式", picked by that day); the end day always follows from the
// start and is never typed. A change of the mode alone changes no date.
// Read-only, it only shows the month. The dialog touches no database.
//
// Controls by object name: the dialog "147", radio buttons "1035" and
// "1036", date pickers "1037" (month), "1038" (start), "1039" (end),
// buttons "1" 确定 and "2" 取消.

#include <string>

#include <QDate>
#include <QDialog>

#include "asset/finance/FinanceExport.h"

class QDateEdit;
class QRadioButton;

class FINANCE_API CDlgFinanceMonth : public QDialog {
public:
    explicit CDlgFinanceMonth(QWidget* parent = nullptr);
    ~CDlgFinanceMonth() override;

    // The days of the date's month, leap years included; 28 for an invalid
    // date.
    static int DaysOfMonth(const QDate& date);

    void OnInitDialog();
    int DoModal();
    void UpdateControl(int mode);
    void OnBnClickedRadio1();
    void OnDtnDatetimechangeDatetimepicker1();
    void OnDtnDatetimechangeDatetimepicker2();
    void OnOK();

    int m_nMode = 0;
    QDate m_month;
    QDate m_start;
    QDate m_end;
    std::string m_strCaption = "请选择一个财务月...";
    int m_nReadOnly = 0;

private:
    // The fields into the controls and back.
    void ToControls();
    void FromControls();

    QRadioButton* m_pDefault;
    QRadioButton* m_pCustom;
    QDateEdit* m_pMonth;
    QDateEdit* m_pStart;
    QDateEdit* m_pEnd;
    bool m_bTransferring = false;
};
