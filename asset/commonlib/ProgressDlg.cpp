#include "asset/commonlib/ProgressDlg.h"

#include <QWidget>

#include "common/progress/ProgressDialogCore.h"

namespace Tessilon {

namespace {

// The dialog's height in dialog units and the built-in caption strings.
constexpr int kTessilonProgressHeight = 83;
constexpr unsigned kTessilonDefaultCaption = 104;

}  // namespace

const char* CProgressDlg::CaptionText(unsigned captionId)
{
    (void)captionId;  // the library has no caption strings of its own
    return "正在...";
}

CProgressDlg::CProgressDlg(unsigned captionId)
    : m_nCaptionID(captionId == 0 ? kTessilonDefaultCaption : captionId),
      m_pCore(std::make_unique<ProgressDialogCore>(kTessilonProgressHeight))
{
}

CProgressDlg::~CProgressDlg() = default;

bool CProgressDlg::Create(QWidget* parent)
{
    return m_pCore->Create(parent, CaptionText(m_nCaptionID));
}

bool CProgressDlg::DestroyWindow()
{
    return m_pCore->DestroyWindow();
}

void CProgressDlg::ReEnableParent()
{
    m_pCore->ReEnableParent();
}

void CProgressDlg::SetWindowText(const char* title)
{
    m_pCore->SetWindowText(title ? title : "");
}

void CProgressDlg::SetStatus(const char* text)
{
    m_pCore->SetStatus(text);
}

void CProgressDlg::SetRange(int lower, int upper)
{
    m_pCore->SetRange(lower, upper);
}

int CProgressDlg::SetStep(int step)
{
    return m_pCore->SetStep(step);
}

int CProgressDlg::SetPos(int position)
{
    return m_pCore->SetPos(position);
}

int CProgressDlg::OffsetPos(int delta)
{
    return m_pCore->OffsetPos(delta);
}

int CProgressDlg::StepIt()
{
    return m_pCore->StepIt();
}

void CProgressDlg::UpdatePercent(int position)
{
    m_pCore->UpdatePercent(position);
}

void CProgressDlg::PumpMessages()
{
    m_pCore->PumpMessages();
}

int CProgressDlg::CheckCancelButton()
{
    return m_pCore->CheckCancelButton();
}

void CProgressDlg::HideCancelBtn()
{
    m_pCore->HideCancelBtn();
}

void CProgressDlg::HideStepBar()
{
    m_pCore->HideStepBar();
}

QWidget* CProgressDlg::GetSafeHwnd() const
{
    return m_pCore->GetWindow();
}

}  // namespace Tessilon
