#include "asset/commonlib/ProgressCallbackSimpleImpl.h"

#include <QProgressBar>
#include <QVariant>
#include <QWidget>

#include "common/progress/ProgressDialogCore.h"

namespace Tessilon {

ProgressCallbackSimpleImpl::ProgressCallbackSimpleImpl(QWidget* messageWindow, QProgressBar* bar)
    : m_pMessageWindow(messageWindow), m_pBar(bar)
{
}

ProgressCallbackSimpleImpl::~ProgressCallbackSimpleImpl() = default;

void ProgressCallbackSimpleImpl::SetRange(int range)
{
    if (m_pBar) {
        m_pBar->setRange(0, range);
        m_pBar->setValue(0);
    }
}

void ProgressCallbackSimpleImpl::SetMessage(const char* text)
{
    if (!m_pMessageWindow)
        return;
    const QString message = QString::fromUtf8(text ? text : "");
    if (!m_pMessageWindow->setProperty("text", message) || !m_pMessageWindow->property("text").isValid())
        m_pMessageWindow->setWindowTitle(message);
}

void ProgressCallbackSimpleImpl::StepIt()
{
    StepProgressBar(m_pBar, 1);
}

int ProgressCallbackSimpleImpl::CheckCancel()
{
    return 0;
}

}  // namespace Tessilon
