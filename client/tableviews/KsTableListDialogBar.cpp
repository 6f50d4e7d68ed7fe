#include "client/tableviews/KsTableListDialogBar.h"

#include <algorithm>

#include <QResizeEvent>

#include "client/tableviews/InputChildFrame.h"

namespace Quarne {

KsTableListDialogBar::KsTableListDialogBar(CInputChildFrame* frame, QWidget* parent)
    : QWidget(parent), m_pFrame(frame)
{
    setObjectName(QStringLiteral("430"));
}

KsTableListDialogBar::~KsTableListDialogBar() = default;

void KsTableListDialogBar::SetTabControl(CZelkorTabCtrl* control)
{
    delete m_pTabControl;
    m_pTabControl = control;
    if (control == nullptr)
        return;
    control->setParent(this);
    control->setObjectName(QStringLiteral("1269"));
    control->SetOwner(this);
    control->setDrawBase(true);
    control->setExpanding(false);
    control->setUsesScrollButtons(true);
    control->setGeometry(rect());
    control->show();
}

QSize KsTableListDialogBar::sizeHint() const
{
    const int text = fontMetrics().height() + 10;
    const int tabs = m_pTabControl != nullptr && m_pTabControl->count() > 0 ? m_pTabControl->sizeHint().height() : 0;
    return QSize(kMinWidth, std::max(text, tabs));
}

void KsTableListDialogBar::UnlockTableSwitch()
{
    if (m_pFrame != nullptr)
        m_pFrame->UnlockTableSwitch();
}

bool KsTableListDialogBar::AuditCoverTableBeforeSwitch()
{
    return m_pFrame != nullptr && m_pFrame->AuditCoverTableBeforeSwitch() == 0;
}

void KsTableListDialogBar::SelectTable(CTable* table)
{
    if (m_pFrame != nullptr)
        (void)m_pFrame->SelectTabTable(table);
}

void KsTableListDialogBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pTabControl == nullptr || width() < kMinWidth || height() < kMinHeight)
        return;
    m_pTabControl->setGeometry(rect());
}

}  // namespace Quarne
