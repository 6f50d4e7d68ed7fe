#include "report/ui/ProgressCallbackDialog.h"

#include "report/ui/ProgressDlg.h"

namespace Report {

ProgressCallbackDialog::ProgressCallbackDialog(const char* title)
    : m_pDialog(std::make_shared<CProgressDlg>(0))
{
    (void)m_pDialog->Create(nullptr);
    m_pDialog->SetWindowText(title);
}

ProgressCallbackDialog::~ProgressCallbackDialog() = default;

void ProgressCallbackDialog::SetRange(int range)
{
    m_pDialog->SetRange(0, range);
    m_pDialog->SetStep(1);
}

void ProgressCallbackDialog::SetMessage(const char* text)
{
    m_pDialog->SetStatus(text);
}

void ProgressCallbackDialog::StepIt()
{
    m_pDialog->StepIt();
}

int ProgressCallbackDialog::CheckCancel()
{
    return m_pDialog->CheckCancelButton();
}

void ProgressCallbackDialog::DisableCancel()
{
    m_pDialog->HideCancelBtn();
}

}  // namespace Report
