/*
 * Keeps a row of tabs in step with a list of names and reports the chosen index to the frame.
 * Clicks and the next and previous commands all run through ClickTab, which checks the index,
 * sends it and then selects the tab. SetTableNames rebuilds the row, and the constructor calls it
 * too, so the bar starts with a tab.
 */
#include "asset/query/TabDialogBar.h"

#include <QTabBar>
#include <QVBoxLayout>

#include "asset/commonlib/grid/WindowThemeManager.h"
#include "asset/query/QueryErrors.h"
#include "platform/ui/qt/WindowMessageEvent.h"

namespace Kestrune {

CTabDialogBar::CTabDialogBar(QWidget* frame, QWidget* parent)
    : QWidget(parent), m_pFrame(frame), m_pTabs(new QTabBar(this))
{
    setObjectName(QString::number(ID_BAR));
    m_pTabs->setObjectName(QString::number(ID_TAB_CONTROL));
    m_pTabs->setExpanding(false);
    m_pTabs->setFocusPolicy(Qt::NoFocus);
    // Theme 2 draws the tabs as documents, the others as plain tabs.
    m_pTabs->setDocumentMode(Tessilon::CWindowThemeManager::GetInstance()->GetCurTheme() == 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabs);
    // The click path: the index goes to the frame before the tab is shown.
    connect(m_pTabs, &QTabBar::tabBarClicked, this, [this](int index) { ClickTab(index); });
    SetTableNames(nullptr);
}

void CTabDialogBar::SetTableNames(const std::vector<std::string>* names)
{
    // Without this, removing and adding tabs would emit currentChanged for states in between.
    const QSignalBlocker quiet(m_pTabs);
    while (m_pTabs->count() > 0)
        m_pTabs->removeTab(0);
    if (names)
        for (const std::string& name : *names)
            m_pTabs->addTab(QString::fromStdString(name));
    if (m_pTabs->count() == 0)
        m_pTabs->addTab(QStringLiteral("空"));
    m_pTabs->setCurrentIndex(0);
}

void CTabDialogBar::ClickTab(int index)
{
    // tabBarClicked gives -1 for a click beside the tabs, and nothing is sent for that.
    if (index < 0 || index >= m_pTabs->count())
        return;
    Guarded([&] { SendWindowMessage(m_pFrame, QM_SELECT_TABLE, static_cast<std::uintptr_t>(index), 0); });
    const QSignalBlocker quiet(m_pTabs);
    m_pTabs->setCurrentIndex(index);
}

void CTabDialogBar::OnNextTab()
{
    // With three tabs, 1 moves on to 2, while 2 stays because 2 + 1 is not below 3.
    const int current = m_pTabs->currentIndex();
    if (current + 1 < m_pTabs->count())
        ClickTab(current + 1);
}

void CTabDialogBar::OnPrevTab()
{
    const int current = m_pTabs->currentIndex();
    if (current > 0)
        ClickTab(current - 1);
}

}  // namespace Kestrune
