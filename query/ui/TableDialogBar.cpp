/*
 * Runs a tab strip in which the document, not the tab bar, decides whether a switch happens.
 * Clicks and keys end in ClickTab, which asks the document's SwitchTable and moves the tab only
 * after a yes; m_nAccepted holds the last index agreed on. Qt's own ways of changing the tab by
 * mouse press, arrow key or wheel are cut off, because they would skip that question.
 * CTableDialogBar holds one such control, which must be set before CreateBar and SetTabLabels have
 * an effect.
 */
#include "query/ui/TableDialogBar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "platform/ui/MessageSink.h"
#include "query/QueryDoc.h"

namespace Query {

CZelkorTabCtrl::CZelkorTabCtrl(QWidget* parent) : QTabBar(parent)
{
    setObjectName(QStringLiteral("1269"));
    setMovable(false);
    setDrawBase(false);
    setExpanding(false);
    setFocusPolicy(Qt::StrongFocus);
}

CQueryDoc* CZelkorTabCtrl::FindDocument()
{
    return m_finder ? m_finder() : nullptr;
}

// An index without a tab is stored as -1, so the next ClickTab on an existing tab asks the
// document. Signals are blocked because the document has already made this change.
void CZelkorTabCtrl::FollowDocument(int index)
{
    m_nAccepted = index >= 0 && index < count() ? index : -1;
    const QSignalBlocker quiet(this);
    setCurrentIndex(m_nAccepted);
}

// With tab 1 accepted and a click on 2, a refusal or a missing document leaves both the shown tab
// and m_nAccepted at 1. The -1 that tabAt gives beside the tabs is turned down as well.
bool CZelkorTabCtrl::ClickTab(int index)
{
    if (index < 0 || index >= count())
        return false;
    if (index != m_nAccepted) {
        CQueryDoc* doc = FindDocument();
        if (!doc || !doc->SwitchTable(index))
            return false;
        m_nAccepted = index;
    }
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
    return true;
}

// With three tabs and the last one current, 2 >= 2 ends the call without asking the document.
void CZelkorTabCtrl::NextTab()
{
    const int current = currentIndex();
    if (count() == 0 || current >= count() - 1)
        return;
    (void)ClickTab(current + 1);
}

void CZelkorTabCtrl::PreviousTab()
{
    const int current = currentIndex();
    if (current <= 0)
        return;
    (void)ClickTab(current - 1);
}

// The base class is not called, since it would select the tab before the document has agreed.
// Other buttons are ignored and pass on to the parent.
void CZelkorTabCtrl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    (void)ClickTab(tabAt(event->position().toPoint()));
    event->accept();
}

void CZelkorTabCtrl::keyPressEvent(QKeyEvent* event)
{
    // Only the accelerators switch tables; arrows would pass the document by.
    event->accept();
}

// A slot is used again only if text, tab count and current state still match. A new slot has count
// -1, which no real count equals, so its first use measures.
QSize CZelkorTabCtrl::tabSizeHint(int index) const
{
    if (index < 0 || index >= count())
        return QTabBar::tabSizeHint(index);
    if (m_tabSizes.size() < static_cast<std::size_t>(count()))
        m_tabSizes.resize(static_cast<std::size_t>(count()));
    TabSize& known = m_tabSizes[static_cast<std::size_t>(index)];
    const bool current = index == currentIndex();
    const QString text = tabText(index);
    if (known.count != count() || known.current != current || known.text != text) {
        known.size = QTabBar::tabSizeHint(index);
        known.text = text;
        known.count = count();
        known.current = current;
    }
    return known.size;
}

void CZelkorTabCtrl::changeEvent(QEvent* event)
{
    // Emptied before the base class runs, because its new layout asks for the sizes at once.
    m_tabSizes.clear();
    QTabBar::changeEvent(event);
}

void CZelkorTabCtrl::tabInserted(int index)
{
    m_tabSizes.clear();
    QTabBar::tabInserted(index);
}

void CZelkorTabCtrl::tabRemoved(int index)
{
    m_tabSizes.clear();
    QTabBar::tabRemoved(index);
}

void CZelkorTabCtrl::tabLayoutChange()
{
    m_tabSizes.clear();
    QTabBar::tabLayoutChange();
}

// Tab has to be caught here, as QWidget::event uses it to move the focus before keyPressEvent sees
// it. Ctrl+Shift+Tab arrives as Key_Backtab and also goes back. The key is consumed even at the
// last or first tab, so the focus stays.
bool CZelkorTabCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            NextTab();
            return true;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            key->modifiers().testFlag(Qt::ControlModifier)) {
            PreviousTab();
            return true;
        }
    }
    // QTabBar would change the current tab on a wheel turn without asking the document.
    if (event->type() == QEvent::Wheel)
        return true;
    return QTabBar::event(event);
}

// A right click does not switch tabs, and the handler gets just the command id, not the tab under
// the mouse.
void CQueryDesignTabControl::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("518"));
    const struct {
        unsigned id;
        const char* text;
    } items[] = {{40478, "向导(&Z)"}, {40490, "重命名表(&R)"}, {40489, "删除表(&D)"}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        action->setObjectName(QString::number(item.id));
        const unsigned id = item.id;
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (m_command)
                m_command(id);
        });
    }
    menu.exec(event->globalPos());
    event->accept();
}

// Only a missing finder brings up the messages. A finder that returns null passes it on silently,
// and ClickTab then refuses the switch.
CQueryDoc* CQueryResultTabControl::FindDocument()
{
    if (!m_finder) {
        (void)MessageBox("返回文档指针错误", {}, MB_OK);
        (void)MessageBox("发生错误", {}, MB_OK);
        return nullptr;
    }
    return m_finder();
}

// The control comes without a parent, so the caller owns it until SetTabCtrl takes it over.
CZelkorTabCtrl* CTabCtrlFactory::CreateTabControl(int kind)
{
    CZelkorTabCtrl* tabs = nullptr;
    if (kind == 0)
        tabs = new CQueryDesignTabControl;
    else if (kind == 1)
        tabs = new CQueryResultTabControl;
    if (tabs)
        tabs->setMovable(false);
    return tabs;
}

CTableDialogBar::CTableDialogBar()
{
    setObjectName(QStringLiteral("430"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

CTableDialogBar::~CTableDialogBar() = default;

// The old control is deleted first, so tabs must not be the one already held. Null leaves the bar
// without a control.
void CTableDialogBar::SetTabCtrl(CZelkorTabCtrl* tabs)
{
    delete m_pTabs;
    m_pTabs = tabs;
    if (m_pTabs) {
        m_pTabs->setParent(this);
        layout()->addWidget(m_pTabs);
    }
}

bool CTableDialogBar::CreateBar(QWidget* frame)
{
    if (!m_pTabs) {
        (void)MessageBox("不能创建表的标签", {}, MB_OK);
        return false;
    }
    // Qt hides a widget when its parent changes, so the bar still has to be shown afterwards.
    setParent(frame);
    return true;
}

// m_nAccepted is not touched here and keeps its value from the old tabs until FollowDocument or
// ClickTab sets it.
void CTableDialogBar::SetTabLabels(const std::vector<std::string>& labels)
{
    if (!m_pTabs)
        return;
    const QSignalBlocker quiet(m_pTabs);
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    for (const std::string& label : labels)
        m_pTabs->addTab(QString::fromStdString(label));
}

}  // namespace Query
