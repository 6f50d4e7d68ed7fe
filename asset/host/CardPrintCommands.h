#pragma once

// The menu "打印(&P)" of the host's card and inventory windows, on the
// window's one menu bar (HostMenuBar.h): "页面设置..." (40624) opens the
// page-setup sheet with its card page on the window's table; "打印预览"
// (57609) and "打印..." (57607) print the table, as cards when the table's
// card printing is on (the card window's records through CCardRecordSource,
// the inventory's rows through a FloatTablePrintDataSource counted afresh
// for each job); "打印全部表..." prints every table of the form as one
// document. Each job runs in the print window "打印预览" (print/PrintFrame),
// over the host's windows: "打印预览" and "打印设计..." show its preview,
// whose designer edits the table's layout; "打印..." and "打印全部表..."
// print through the print dialog at once. Printing changes neither the
// shown record nor the form's data. Actions are named by their command
// numbers, "打印全部表..." and "打印设计..." by their captions.

#include <functional>
#include <memory>
#include <vector>

#include <QObject>

class CCardWindow;
class CInventoryWindow;
class CTable;
class QMenu;
class QWidget;

namespace Pelandro {
class IPrintDataSource;
}  // namespace Pelandro

namespace AssetHost {

class CCardPrintCommands : public QObject {
public:
    // Adds the menu to the window's bar; owned by the window.
    explicit CCardPrintCommands(CCardWindow& card);
    explicit CCardPrintCommands(CInventoryWindow& inventory);
    ~CCardPrintCommands() override;

    void OnPageSetup();
    void OnPrintPreview();
    void OnPrint();
    void OnPrintAll();
    void OnPrintDesign();

    QMenu* GetMenu() const { return m_pMenu; }

private:
    CCardPrintCommands(QWidget& window, std::function<std::vector<CTable*>()> tables,
                       std::function<std::unique_ptr<Pelandro::IPrintDataSource>()> records);
    void AddMenu();
    CTable* Table() const;
    // Opens the print window over the window's table with its records.
    void RunJob(bool preview);

    QWidget& m_window;
    std::function<std::vector<CTable*>()> m_tables;
    std::function<std::unique_ptr<Pelandro::IPrintDataSource>()> m_records;
    QMenu* m_pMenu = nullptr;
};

// The menu on a card window and on an inventory window (CardMenus and
// OpenInventory install it).
void InstallPrintCommands(CCardWindow& card);
void InstallPrintCommands(CInventoryWindow& inventory);

}  // namespace AssetHost
