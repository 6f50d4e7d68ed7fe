/*
 * Drives the table tabs and passes clicks on them to the window that owns the strip. Left clicks
 * and Ctrl+Tab steps both end in ClickTab, which asks the virtual OnItemClick and changes the
 * current tab only on true, so a subclass can notify the owner or veto the switch there. Calling
 * setCurrentIndex directly bypasses that step. The input strip may refuse, the design strip also
 * moves tables by dragging and offers a command menu, and the result strip refreshes views.
 * Without an owner, clicks simply select.
 */
#include "client/tableviews/TabControls.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>

#include "client/tableviews/CommandBarTables.h"

#include "platform/ui/MessageSink.h"

CZelkorTabCtrl::CZelkorTabCtrl(QWidget* parent) : QTabBar(parent) {}

int CZelkorTabCtrl::AddTable(const QString& caption, CTable* table)
{
    const int index = addTab(caption);
    // The first tab added becomes current inside addTab, before its table is attached, so a
    // currentChanged slot run then gets null from GetTable.
    setTabData(index, QVariant::fromValue(static_cast<void*>(table)));
    return index;
}

CTable* CZelkorTabCtrl::GetTable(int index) const
{
    // A bad index or a tab without data yields an empty QVariant, which converts to null.
    return static_cast<CTable*>(tabData(index).value<void*>());
}

void CZelkorTabCtrl::SelectNextTab()
{
    if (currentIndex() + 1 < count())
        ClickTab(currentIndex() + 1);
}

void CZelkorTabCtrl::SelectPreviousTab()
{
    if (currentIndex() > 0)
        ClickTab(currentIndex() - 1);
}

void CZelkorTabCtrl::ClickTab(int index)
{
    if (index < 0 || index >= count())
        return;
    // The owner is told first, so currentIndex() still names the old tab while OnItemClick runs.
    if (OnItemClick(index))
        setCurrentIndex(index);
}

bool CZelkorTabCtrl::OnItemClick(int /*index*/)
{
    return true;
}

void CZelkorTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // tabAt gives -1 beside the tabs, which ClickTab ignores. The base handler is not called,
        // since it could select the tab without asking OnItemClick.
        ClickTab(tabAt(event->position().toPoint()));
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void CZelkorTabCtrl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        SelectNextTab();
        return;
    }
    if (event->key() == Qt::Key_Backtab && (event->modifiers() & Qt::ControlModifier)) {
        SelectPreviousTab();
        return;
    }
    QTabBar::keyPressEvent(event);
}

bool CInputTabControl::OnItemClick(int index)
{
    if (m_pOwner == nullptr)
        return true;
    m_pOwner->SetTabClickRefused(false);
    if (!m_pOwner->IsSwitchAllowed()) {
        // Only No lets the switch go on; any other answer marks the click as refused and keeps the
        // current tab.
        if (MessageBox(m_pOwner->GetSwitchPrompt(), {}, MB_YESNO) != IDNO) {
            m_pOwner->SetTabClickRefused(true);
            return false;
        }
        m_pOwner->UnlockTableSwitch();
    }
    if (m_pOwner->AuditCoverTableBeforeSwitch())
        return false;
    m_pOwner->SelectTable(GetTable(index));
    return true;
}

bool CQueryDesignTabControl::OnItemClick(int index)
{
    // The press index serves one click only, so a keyboard switch never
    // moves a table.
    const int pressed = m_nPressIndex;
    m_nPressIndex = -1;
    if (m_pOwner != nullptr) {
        // Pressing on tab 0 and releasing on tab 2 calls MoveTable(0, 2) and then SwitchTable(2),
        // so the owner must have finished the move when the switch arrives.
        if (pressed >= 0 && pressed != index)
            m_pOwner->MoveTable(pressed, index);
        m_pOwner->SwitchTable(index);
    }
    return true;
}

CQueryDesignTabControl::CQueryDesignTabControl(QWidget* parent) : CZelkorTabCtrl(parent)
{
    // The strip's one close button deletes the current table: it sits on
    // the current tab only.
    setTabsClosable(true);
    connect(this, &QTabBar::currentChanged, this, [this] { PlaceCloseButton(); });
    connect(this, &QTabBar::tabCloseRequested, this, [this](int) {
        if (currentIndex() >= 0)
            RunTableCommand(40489);
    });
}

void CQueryDesignTabControl::PlaceCloseButton()
{
    const auto side =
        static_cast<ButtonPosition>(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
    for (int i = 0; i < count(); ++i) {
        if (QWidget* button = tabButton(i, side))
            button->setVisible(i == currentIndex());
    }
}

void CQueryDesignTabControl::tabInserted(int index)
{
    CZelkorTabCtrl::tabInserted(index);
    // A new tab comes with its own close button, which must be hidden when the tab is not the
    // current one.
    PlaceCloseButton();
}

QMenu* CQueryDesignTabControl::CreateTableMenu(QWidget* parent)
{
    const std::vector<CommandBarEntry>& menu = MenuTable(518);
    if (menu.empty() || menu.front().items.empty())
        return nullptr;
    auto* popup = new QMenu(parent);
    for (const CommandBarEntry& item : menu.front().items) {
        if (item.id == 0) {
            popup->addSeparator();
            continue;
        }
        QAction* action = popup->addAction(QString::fromStdString(item.text));
        action->setObjectName(QString::number(item.id));
        const unsigned id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunTableCommand(id); });
    }
    return popup;
}

void CQueryDesignTabControl::RunTableCommand(unsigned id)
{
    if (m_pOwner != nullptr)
        m_pOwner->OnDesignTableCommand(id);
}

void CQueryDesignTabControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        if (QMenu* popup = CreateTableMenu(this)) {
            popup->exec(event->globalPosition().toPoint());
            // The strip is the menu's parent, so without this each right click would leave another
            // menu alive until the strip goes.
            delete popup;
        }
        event->accept();
        return;
    }
    // The press only records the tab; the release decides between a click and a drag. QTabBar is
    // kept out of it, as it could select the tab already now.
    if (event->button() == Qt::LeftButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0)
            m_nPressIndex = index;
        event->accept();
        return;
    }
    QTabBar::mousePressEvent(event);
}

void CQueryDesignTabControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        ClickTab(tabAt(event->position().toPoint()));
        event->accept();
        return;
    }
    QTabBar::mouseReleaseEvent(event);
}

bool CQueryResultTabControl::OnItemClick(int index)
{
    if (m_pOwner != nullptr)
        m_pOwner->RefreshViews(index);
    return true;
}

// The controls come without a parent or an owner; SetOwner must follow before clicks reach a
// window.
CZelkorTabCtrl* CTabCtrlFactory::CreateTabControl(int kind)
{
    switch (kind) {
    case 0:
        return new CInputTabControl;
    case 1:
        return new CQueryDesignTabControl;
    case 2:
        return new CQueryResultTabControl;
    default:
        return nullptr;
    }
}
