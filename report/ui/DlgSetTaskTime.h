#pragma once

// Dialog 352 "设置任务当前时间": the user chooses the current period of a
// task. The list (1280) shows candidate periods by their descriptions; by
// default only those whose data folder exists in the task's database, and
// "显示所有" (1533) widens it to every candidate. When nothing would be
// listed the dialog opens with every candidate.
//
// Calling protocol: fill m_taskTimes (not owned), m_database (may be null)
// and m_selTaskTime (the current period, an element of the list or null),
// call DoModal; after IDOK m_selTaskTime is the chosen period, or null when
// the list was empty. Cancel leaves it as it was.

#include <list>
#include <memory>

#include "report/ReportExport.h"

class CFhDatabase;
class CTaskTime;
class QDialog;
class QWidget;

class REPORT_API CDlgSetTaskTime {
public:
    explicit CDlgSetTaskTime(QWidget* parent = nullptr);
    virtual ~CDlgSetTaskTime();
    CDlgSetTaskTime(const CDlgSetTaskTime&) = delete;
    CDlgSetTaskTime& operator=(const CDlgSetTaskTime&) = delete;

    // IDOK or IDCANCEL.
    int DoModal();
    // The dialog window (object name "352").
    QDialog* GetSafeHwnd() const;

    std::list<CTaskTime*> m_taskTimes;
    CFhDatabase* m_database = nullptr;
    bool m_showAll = false;
    CTaskTime* m_selTaskTime = nullptr;

protected:
    virtual bool OnInitDialog();
    virtual void OnOK();
    void OnShowAll();

private:
    struct Window;
    // Fills the list; true when it holds at least one period.
    bool ShowTime(bool showAll);
    bool HasData(const CTaskTime* time) const;

    std::unique_ptr<Window> m_pWindow;
};
