/*
 * Holds one table view in a layout without margins and links it with the main window around it.
 * CycleEnterDirection reads the direction from the view, writes the next one back and has the
 * button's icon changed in the main window's toolbars. The main window is looked up at each use
 * and may be null, as the frame can exist before it is placed in one.
 */
#include "client/tableviews/ChildFrame.h"

#include <QAction>
#include <QMainWindow>
#include <QCloseEvent>
#include <QEvent>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QVBoxLayout>

#include "client/document/FhBaseDoc.h"
#include "client/tableviews/FrameResources.h"
#include "client/tableviews/ViewFrameHost.h"
#include "client/tableviews/BaseView.h"

namespace Quarne {

CChildFrame::CChildFrame(QWidget* parent) : QWidget(parent), m_pLayout(new QVBoxLayout(this))
{
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
    // Closing a table window closes the active task window of the main
    // window, which asks its questions first.
    AddCommand(40444, [this] {
        if (CViewFrameHost* frame = GetMainFrame())
            frame->GetFrameWindow()->close();
    });
    AddCommand(1238, [this] { CycleEnterDirection(); });
}

CChildFrame::~CChildFrame() = default;

void CChildFrame::SetActiveView(CBaseView* view)
{
    // A view placed inside a window of the frame's own stays there.
    if (view != nullptr && m_pLayout->indexOf(view) < 0 &&
        (view->parentWidget() == nullptr || view->parentWidget() == this))
        m_pLayout->addWidget(view, 1);
    m_pView = view;
}

void CChildFrame::CycleEnterDirection()
{
    if (m_pView == nullptr)
        return;
    // The step starts from the view's own value, not from m_nEnterDirection, so a direction set on
    // the view elsewhere is respected; 3 goes to (3 + 1) % 4 = 0.
    const int direction = (m_pView->GetTabOrder() + 1) % 4;
    m_nEnterDirection = direction;
    m_pView->SetTabOrder(direction);
    UpdateEnterDirectionButton(direction);
    m_pView->setFocus();
}

void CChildFrame::UpdateEnterDirectionButton(int direction)
{
    SetEnterDirectionIcon(GetMainFrame(), direction);
}

void CChildFrame::SetEnterDirectionIcon(CViewFrameHost* frame, int direction)
{
    static const unsigned icons[] = {40449, 1238, 40448, 40450};
    if (frame == nullptr || direction < 0 || direction > 3)
        return;
    const unsigned icon = icons[direction];
    for (QToolBar* bar : frame->GetFrameWindow()->findChildren<QToolBar*>()) {
        for (QAction* button : bar->actions()) {
            if (button->objectName() != QStringLiteral("1238"))
                continue;
            button->setIcon(CommandIcon(icon));
            // Which picture it shows, for those who cannot compare pictures.
            button->setProperty("iconId", icon);
        }
    }
}

CommandTarget* CChildFrame::GetActiveViewTarget()
{
    return m_pView;
}

// On false the three outputs are left untouched. On true dictions can still be null, when the
// view's document is not a CFhBaseDoc, so a caller has to check it.
bool CChildFrame::GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query)
{
    if (m_pView == nullptr || m_pView->GetTable() == nullptr)
        return false;
    table = m_pView->GetTable();
    auto* doc = dynamic_cast<CFhBaseDoc*>(m_pView->GetDocument());
    dictions = doc != nullptr ? doc->GetDictionFactory() : nullptr;
    query = 0;
    return true;
}

CViewFrameHost* CChildFrame::GetMainFrame() const
{
    return dynamic_cast<CViewFrameHost*>(window());
}

bool CChildFrame::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // When ParentChange arrives, parentWidget() already gives the new parent, so AdjustSubWindow
    // sees the sub-window the frame was put into.
    if (event->type() == QEvent::ParentChange)
        AdjustSubWindow();
    return handled;
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_pView != nullptr)
        m_pView->ReleaseDocument();
    QWidget::closeEvent(event);
}

void CChildFrame::AdjustSubWindow()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == nullptr)
        return;
    const Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // CustomizeWindowHint drops the default title bar hints, so only the title stays. The
    // comparison avoids setting flags that already hold, as Qt may hide a widget whose flags are
    // set.
    if (sub->windowFlags() != flags)
        sub->setWindowFlags(flags);
}

}  // namespace Quarne
