/*
 * Forwards the progress calls of a unit query to a dialog that exists only between Open and Close;
 * outside that span the calls do nothing.
 */
#include "report/ui/UnitQueryProgress.h"

#include "report/ui/ProgressDlg.h"

namespace Report {

CUnitQueryProgressDlg::CUnitQueryProgressDlg() = default;

// Defined here because unique_ptr needs the complete CProgressDlg to delete it.
CUnitQueryProgressDlg::~CUnitQueryProgressDlg() = default;

void CUnitQueryProgressDlg::Open(int upper)
{
    m_pDialog = std::make_unique<CProgressDlg>();
    (void)m_pDialog->Create(nullptr);
    m_pDialog->SetWindowText("正在查询单位..");
    // One step stands for one unit, matching the range the query passes to Open.
    m_pDialog->SetStep(1);
    m_pDialog->SetRange(0, upper);
}

void CUnitQueryProgressDlg::SetPos(int position)
{
    if (m_pDialog)
        (void)m_pDialog->SetPos(position);
}

void CUnitQueryProgressDlg::Step()
{
    if (m_pDialog)
        (void)m_pDialog->StepIt();
}

bool CUnitQueryProgressDlg::Cancelled()
{
    // A press is reported once; the query asks more than once.
    if (m_pDialog && m_pDialog->CheckCancelButton())
        m_bCancelled = true;
    return m_bCancelled;
}

void CUnitQueryProgressDlg::Close()
{
    if (m_pDialog)
        (void)m_pDialog->DestroyWindow();
    m_pDialog.reset();
}

}  // namespace Report
