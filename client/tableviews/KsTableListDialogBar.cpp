/*
 * Hosts one tab control over the whole bar and hands its requests to unlock, audit or select on to
 * the frame. The control should be set before a look is chosen, because without one
 * SetTabAppearance only records the number. A bar without a frame ignores unlock and select
 * requests and answers the audit with false.
 */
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
    // The old control is destroyed first, so the argument must not be the control already held;
    // nullptr just empties the bar.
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

void KsTableListDialogBar::ApplyTabTheme(int paneSetting)
{
    if (paneSetting == 1)
        SetTabAppearance(3);
    else if (paneSetting == 2)
        SetTabAppearance(5);
    if (m_pTabControl != nullptr)
        m_pTabControl->setIconSize(QSize(0, 0));
}

void KsTableListDialogBar::SetTabAppearance(int appearance)
{
    m_nTabAppearance = appearance;
    if (m_pTabControl == nullptr)
        return;
    // The toolkit's appearances on a tab bar: 5 the flat tabs of the
    // "Office 2003" look, 3 and 4 raised tabs over a base line.
    m_pTabControl->setDocumentMode(appearance == 5);
    m_pTabControl->setDrawBase(appearance != 5);
    m_pTabControl->setShape(QTabBar::RoundedNorth);
    m_pTabControl->setProperty("tabAppearance", appearance);
}

QSize KsTableListDialogBar::sizeHint() const
{
    // The text height is a floor that keeps an empty bar visible: a 16 pixel font gives 26, and
    // tabs 30 high raise that to 30.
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
    // The frame reports success as 0, which becomes true here.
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
    // At 24 by 17 the control still follows the bar; at 23 wide or 16 high it keeps its last
    // geometry.
    if (m_pTabControl == nullptr || width() < kMinWidth || height() < kMinHeight)
        return;
    m_pTabControl->setGeometry(rect());
}

}  // namespace Quarne
