/*
 * Builds a card window's menus for finding, columns, saving, looks and the code correspondence,
 * and carries out their commands. Each action goes through AssetHost::RunCommand to a handler, and
 * the handlers that work on tables ask the card for them at each call and return quietly when it
 * has none. The find object is made once and kept, while the dialogs live for one call. Units and
 * dictionaries come from the shared CEquipCoreEngine, the look from the shared
 * CWindowThemeManager.
 */
#include "asset/host/CardCommands.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/ui/DlgWsAndGb.h"
#include "asset/commonlib/grid/DlgShowTableCol.h"
#include "asset/commonlib/grid/FindInTable.h"
#include "asset/commonlib/grid/TableToSave.h"
#include "asset/commonlib/grid/ToolTipTableWnd.h"
#include "asset/commonlib/grid/WindowThemeManager.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "platform/ui/MessageSink.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// The paint-theme numbers of the three looks.
const struct {
    const char* caption;
    int theme;
} kCardThemes[] = {{"办公XP风格", 1}, {"办公2003风格", 2}, {"系统原生风格", 3}};

QAction* AddCardAction(QWidget& card, QMenu* menu, const char* caption)
{
    // The menu creates and owns the action. Adding it to the card further down just lists it
    // there, so it is not deleted twice.
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(caption));
    // Also on the card, so that its shortcut works wherever the focus is
    // inside the card.
    card.addAction(action);
    return action;
}

// What the column chooser shows for a column: the heading of a list form
// (its first row, above the records), else the column's letter as the
// grid's header shows it. A card form's first row is a field, no heading.
std::string ColumnCaption(const CTable& table, int col)
{
    // The pointer is null when the first row has no cell in this column, and the letter is used
    // then.
    const CCell* head = table.GetCellPtr(0, col);
    if (table.IsFloatTable() && head && !head->IsStore() && !head->GetText().empty())
        return head->GetText();
    // Columns count from 0 here and from 1 in the conversion, so column 0 is passed as 1.
    return CTable::ConvertColToColLabel(col + 1);
}

}  // namespace

// The card is the QObject parent and deletes this object, so the reference m_card needs no check
// in the handlers.
CCardCommands::CCardCommands(CCardWindow& card)
    : QObject(&card), m_card(card), m_pPaint(std::make_unique<Tessilon::CThemePaintManager>())
{
    m_pMenuBar = AssetHost::WindowMenuBar(&card);

    QMenu* edit = m_pMenuBar->addMenu(QString::fromUtf8("编辑"));
    QAction* find = AddCardAction(card, edit, "查找");
    find->setShortcut(QKeySequence(QKeySequence::Find));
    find->setShortcutContext(Qt::WindowShortcut);
    // Passing this as the context ends the connection together with the object. The same holds for
    // the other actions.
    connect(find, &QAction::triggered, this, [this] { AssetHost::RunCommand([this] { OnFind(); }); });
    connect(AddCardAction(card, edit, "选择显示列"), &QAction::triggered, this, [this] { AssetHost::RunCommand([this] { OnChooseColumns(); }); });
    connect(AddCardAction(card, edit, "另存为..."), &QAction::triggered, this, [this] { AssetHost::RunCommand([this] { OnSaveAs(); }); });

    AddThemeMenu(m_pMenuBar);

    QMenu* tools = m_pMenuBar->addMenu(QString::fromUtf8("工具"));
    connect(AddCardAction(card, tools, "对照表..."), &QAction::triggered, this, [this] { AssetHost::RunCommand([this] { OnCorrespondence(); }); });

    // The stored theme is read and given to this window's painter. The manager's own current theme
    // is not set here, as OnWindowTheme does.
    m_pPaint->SetTheme(Tessilon::CWindowThemeManager::GetInstance()->GetCurTheme());
}

// Defined here because the header merely forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
CCardCommands::~CCardCommands() = default;

void CCardCommands::AddThemeMenu(QMenuBar* bar)
{
    QMenu* menu = bar->addMenu(QString::fromUtf8("窗口风格"));
    menu->menuAction()->setObjectName(QString::fromUtf8("窗口风格"));
    // An action group is exclusive by default, so ticking one look unticks the others.
    auto* group = new QActionGroup(menu);
    const int current = Tessilon::CWindowThemeManager::GetInstance()->GetCurTheme();
    for (const auto& look : kCardThemes) {
        QAction* action = AddCardAction(m_card, menu, look.caption);
        action->setCheckable(true);
        // Theme 0 is the toolkit's default: the first look.
        action->setChecked(look.theme == current || (current == 0 && look.theme == 1));
        group->addAction(action);
        // The theme number is captured by value, so each action keeps its own after the loop has
        // moved on.
        connect(action, &QAction::triggered, this, [this, theme = look.theme] {
            AssetHost::RunCommand([this, theme] { OnWindowTheme(theme); });
        });
    }
}

void CCardCommands::OnFind()
{
    CTable* table = m_card.GetTable();
    if (!table)
        return;
    // Made at the first find and used again by later ones, with the grid and table of that first
    // call.
    if (!m_pFind) {
        m_pFind = std::make_unique<Tessilon::FindInTable>(m_card.GetGrid(), table);
        m_pFind->SetUnitManager(COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager());
    }
    (void)m_pFind->Create();
}

void CCardCommands::OnChooseColumns()
{
    CTable* table = m_card.GetTable();
    if (!table)
        return;
    Tessilon::CDlgShowTableCol dialog(table, &m_card);
    // Hidden columns are listed too, or they could not be brought back. With three columns and
    // column 1 hidden, m_vecCols is 0, 1, 2 and m_vecCheckedCols is 0, 2.
    for (int col = 0; col < table->GetColumnCount(); ++col) {
        dialog.m_vecCols.push_back(col);
        dialog.m_vecNames.push_back(ColumnCaption(*table, col));
        if (!table->IsColHidden(col))
            dialog.m_vecCheckedCols.push_back(col);
    }
    // Without OK no column has been touched yet, so there is nothing to undo.
    if (dialog.DoModal() != IDOK)
        return;
    // Sets each column both ways: if m_vecShowCols comes back as 0, 1, column 1 is shown again and
    // column 2 is hidden.
    for (int col = 0; col < table->GetColumnCount(); ++col) {
        const bool shown = std::find(dialog.m_vecShowCols.begin(), dialog.m_vecShowCols.end(), col) !=
                           dialog.m_vecShowCols.end();
        table->SetColHidden(col, !shown);
    }
    if (QWidget* window = m_card.GetGrid()->GetWindow())
        window->update();
}

void CCardCommands::OnSaveAs()
{
    if (m_card.GetTables().empty())
        return;
    Tessilon::TableToSave saver;
    // 使用单位 as the card shows it: the unit's name, not its id.
    saver.SetUnitManager(COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager());
    (void)saver.SaveFile(m_card.GetTables(), 0, &m_card.GetSettings(),
                         COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory(), &m_card.GetScript());
}

void CCardCommands::OnWindowTheme(int theme)
{
    Tessilon::CWindowThemeManager::GetInstance()->SetCurTheme(m_pPaint.get(), nullptr, theme);
}

void CCardCommands::OnCorrespondence()
{
    Tessilon::CDlgWsAndGb dialog(&m_card);
    dialog.m_pDictionFactory = COMMON::CEquipCoreEngine::GetInstance()->GetDictFactory();
    (void)dialog.DoModal();
}
