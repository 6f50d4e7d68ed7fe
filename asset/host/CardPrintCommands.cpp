/*
 * Gives a window its print menu and starts the print jobs. Both public constructors pass two
 * functions to the private one, which fetch the window's tables and make a record source. They are
 * called when a command runs, so a job sees the window as it is at that moment. Preview, print and
 * design go through RunJob with the first table and its records, while OnPrintAll takes the whole
 * table list without a record source.
 */
#include "asset/host/CardPrintCommands.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "asset/host/CardRecordSource.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/InventoryWindow.h"
#include "print/FloatTablePrintDataSource.h"
#include "print/PrintFrame.h"
#include "print/TablePrintPropertySheet.h"
#include "table/Table.h"

namespace AssetHost {

CCardPrintCommands::CCardPrintCommands(CCardWindow& card)
    : CCardPrintCommands(
          card, [&card] { return card.GetTables(); },
          [&card]() -> std::unique_ptr<Pelandro::IPrintDataSource> {
              return std::make_unique<CCardRecordSource>(card);
          })
{
}

CCardPrintCommands::CCardPrintCommands(CInventoryWindow& inventory)
    : CCardPrintCommands(
          inventory,
          [&inventory] {
              // Without a table the list is empty and does not hold a null pointer, so Table() and
              // OnPrintAll can go by emptiness alone.
              return inventory.GetTable() ? std::vector<CTable*>{inventory.GetTable()} : std::vector<CTable*>{};
          },
          [&inventory]() -> std::unique_ptr<Pelandro::IPrintDataSource> {
              // The rows as they are now: counted afresh for each job.
              auto rows = std::make_unique<Pelandro::FloatTablePrintDataSource>(inventory.GetTable());
              rows->Init();
              return rows;
          })
{
}

CCardPrintCommands::CCardPrintCommands(QWidget& window, std::function<std::vector<CTable*>()> tables,
                                       std::function<std::unique_ptr<Pelandro::IPrintDataSource>()> records)
    : QObject(&window), m_window(window), m_tables(std::move(tables)), m_records(std::move(records))
{
    AddMenu();
}

CCardPrintCommands::~CCardPrintCommands() = default;

void CCardPrintCommands::AddMenu()
{
    m_pMenu = WindowMenu(&m_window, "打印(&P)");
    // Without a menu no actions are made, and GetMenu gives null.
    if (!m_pMenu)
        return;
    m_pMenu->setObjectName(QStringLiteral("打印(&P)"));
    // Name becomes the action's objectName, text its caption, and handler the method it runs.
    const struct {
        const char* name;
        const char* text;
        void (CCardPrintCommands::*handler)();
    } commands[] = {{"40624", "页面设置...", &CCardPrintCommands::OnPageSetup},
                    {"57609", "打印预览", &CCardPrintCommands::OnPrintPreview},
                    {"57607", "打印...", &CCardPrintCommands::OnPrint},
                    {"打印全部表...", "打印全部表...", &CCardPrintCommands::OnPrintAll},
                    {"打印设计...", "打印设计...", &CCardPrintCommands::OnPrintDesign}};
    std::vector<QAction*> actions;
    for (const auto& c : commands) {
        QAction* action = m_pMenu->addAction(QString::fromUtf8(c.text));
        action->setObjectName(QString::fromUtf8(c.name));
        // The handler pointer is copied into the lambda, because the command table is gone when
        // AddMenu returns.
        connect(action, &QAction::triggered, this, [this, handler = c.handler] {
            AssetHost::RunCommand([this, handler] { (this->*handler)(); });
        });
        actions.push_back(action);
    }
    // A window without a table has nothing to set up or print.
    const auto update = [this, actions] {
        for (QAction* action : actions)
            action->setEnabled(Table() != nullptr);
    };
    // The window may gain or lose its table later, so the state is worked out each time the menu
    // opens. The direct call after this sets it for the time before the first opening.
    connect(m_pMenu, &QMenu::aboutToShow, this, update);
    update();
}

CTable* CCardPrintCommands::Table() const
{
    const std::vector<CTable*> tables = m_tables();
    return tables.empty() ? nullptr : tables.front();
}

void CCardPrintCommands::OnPageSetup()
{
    // A table without a print setup has nothing for the sheet to edit, so the command does
    // nothing.
    CTable* table = Table();
    if (!table || !table->GetPrintSetup())
        return;
    Pelandro::CTablePrintPropertySheet sheet(&m_window);
    (void)sheet.DoSetup(table->GetPrintSetup(), table->GetRowCount(), table->GetColumnCount(), table);
}

void CCardPrintCommands::OnPrintPreview()
{
    RunJob(true);
}

void CCardPrintCommands::OnPrint()
{
    RunJob(false);
}

void CCardPrintCommands::RunJob(bool preview)
{
    // Checked before m_records is called, since the inventory's function builds its source on the
    // table.
    CTable* table = Table();
    if (!table)
        return;
    // The records are read for this job only; the print view owns them.
    (void)Pelandro::OpenPrintWindow(table, m_records().release(), preview);
}

void CCardPrintCommands::OnPrintAll()
{
    // Fetched once, so the list that was tested for emptiness is the list that is printed.
    const std::vector<CTable*> tables = m_tables();
    if (!tables.empty())
        (void)Pelandro::OpenPrintWindow(tables, false);
}

void CCardPrintCommands::OnPrintDesign()
{
    // The preview is the designer.
    RunJob(true);
}

void InstallPrintCommands(CCardWindow& card)
{
    new CCardPrintCommands(card);  // owned by the card
}

void InstallPrintCommands(CInventoryWindow& inventory)
{
    new CCardPrintCommands(inventory);  // owned by the window
}

}  // namespace AssetHost
