/*
 * Shows the document's tables in a modeless dialog, one tab per table over a single shared grid.
 * Create builds the controls and has to succeed before the other methods are of use; the document
 * must be set before it, because the tabs are made there. Tab changes and zoom commands both end
 * in ShowTable, which puts the table and the current zoom into the grid.
 */
#include "client/tableviews/DlgPopupTables.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "client/document/FhBaseDoc.h"
#include "table/Cell.h"
#include "table/CellModeGuard.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Quarne {

namespace {

// Zoom command ids run on from this one, and the offset indexes both arrays below: 40489 has
// offset 3, which is 1.0 and "100%". The arrays must keep the same order, and their length matches
// the 7 used in Create and OnZoom.
constexpr unsigned kFirstZoomCommand = 40486;
constexpr double kPopupZooms[] = {2.0, 1.6, 1.2, 1.0, 0.75, 0.5, 0.25};
const char* const kPopupZoomTexts[] = {"200%", "160%", "120%", "100%", "75%", "50%", "25%"};

}  // namespace

struct CDlgPopupTables::Window {
    QDialog dialog;
    QTabBar* tabs;
    QPushButton* zoom;
    // Declared after the dialog and so destroyed before it, as the grid is created inside that
    // dialog.
    CTableWnd grid;

    explicit Window(QWidget* parent)
        : dialog(parent), tabs(new QTabBar(&dialog)), zoom(new QPushButton(QStringLiteral("缩放"), &dialog))
    {
        dialog.setObjectName(QStringLiteral("439"));
        dialog.setWindowTitle(QStringLiteral("基本表"));
        dialog.setModal(false);
        dialog.setSizeGripEnabled(true);
        tabs->setObjectName(QStringLiteral("1370"));
        zoom->setObjectName(QStringLiteral("1519"));
    }
};

CDlgPopupTables::CDlgPopupTables(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent)) {}

CDlgPopupTables::~CDlgPopupTables() = default;

QDialog* CDlgPopupTables::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

bool CDlgPopupTables::Create()
{
    Window& w = *m_pWindow;
    // Held in a member rather than a local, so the guard lasts beyond Create.
    m_pModes = std::make_unique<CellModeGuard>(CCell::m_nDispContent, -1);
    if (!w.grid.Create(&w.dialog, 1025))
        return false;
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 3, 0, 0);
    top->addWidget(w.tabs, 1);
    top->addSpacing(5);
    top->addWidget(w.zoom);
    auto* layout = new QVBoxLayout(&w.dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(w.grid.GetWindow(), 1);

    auto* menu = new QMenu(w.zoom);
    menu->setObjectName(QStringLiteral("512"));
    for (unsigned i = 0; i < 7; ++i) {
        QAction* action = menu->addAction(QString::fromLatin1(kPopupZoomTexts[i]));
        action->setObjectName(QString::number(kFirstZoomCommand + i));
        // Copied into a local so that each action's lambda captures its own id.
        const unsigned id = kFirstZoomCommand + i;
        QObject::connect(action, &QAction::triggered, &w.dialog, [this, id] { OnZoom(id); });
    }
    QObject::connect(w.zoom, &QPushButton::clicked, &w.dialog, [menu, this] {
        // popup returns at once instead of waiting for a choice; the menu opens at the button's
        // lower left corner in screen coordinates.
        menu->popup(m_pWindow->zoom->mapToGlobal(m_pWindow->zoom->rect().bottomLeft()));
    });
    QObject::connect(w.tabs, &QTabBar::currentChanged, &w.dialog, [this](int index) { ShowTable(index); });

    // Tabs follow the order of GetTables, since ShowTable uses the tab index to look up the table.
    if (m_pDoc)
        for (CTable* table : m_pDoc->GetTables())
            w.tabs->addTab(QString::fromStdString(table->GetTableName() + "(" + table->GetTableID() + ")"));
    // Over the lower half of the main window, 50 pixels in from its sides.
    if (QWidget* main = w.dialog.parentWidget() ? w.dialog.parentWidget()->window() : nullptr) {
        const QRect frame = main->frameGeometry();
        const int height = frame.height() / 2;
        // A frame at 0,0 of 1200 by 800 gives left 50, top 799 - 400 = 399, width 1100 and height
        // 400. A frame narrower than 100 pixels would give a negative width, so 300 is used.
        const int width = frame.width() - 100 < 0 ? 300 : frame.width() - 100;
        w.dialog.setGeometry(frame.left() + 50, std::max(frame.bottom() - height, 0), width, height);
    }
    // Adding the first tab already made it current and showed table 0 through the signal; this
    // repeats it with the final geometry. Without tables it returns at once.
    ShowTable(0);
    return true;
}

void CDlgPopupTables::ShowWindow(bool show)
{
    m_pWindow->dialog.setVisible(show);
}

CTable* CDlgPopupTables::GetShownTable() const
{
    return m_pWindow->grid.GetTable();
}

void CDlgPopupTables::ShowTable(int index)
{
    // The tab bar reports -1 when it has no current tab.
    if (!m_pDoc || index < 0 || index >= static_cast<int>(m_pDoc->GetTables().size()))
        return;
    CTable* table = m_pDoc->GetTables()[static_cast<std::size_t>(index)];
    // The zoom is set on the table each time it is shown, so a table opened later takes the zoom
    // chosen on another tab.
    table->SetWndYScale(m_dZoom);
    table->SetWndXScale(m_dZoom);
    m_pWindow->grid.SetTable(table);
    m_pWindow->grid.Init();
    m_pWindow->grid.GetWindow()->update();
}

void CDlgPopupTables::OnZoom(unsigned id)
{
    if (id < kFirstZoomCommand || id >= kFirstZoomCommand + 7)
        return;
    // For example 40490 gives offset 4 and so 0.75. The zoom reaches the grid by showing the
    // current tab again.
    m_dZoom = kPopupZooms[id - kFirstZoomCommand];
    ShowTable(m_pWindow->tabs->currentIndex());
}

}  // namespace Quarne
