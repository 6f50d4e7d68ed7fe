#pragma once

// The menu "打印(&P)" of the host's card and inventory windows, on the
// window's one menu bar (HostMenuBar.h): "页面设置..." (40624) opens the
// page-setup sheet with its card page on the window's table; "打印预览"
// (57609) and "打印..." (57607) print the table, as cards when the table's
// card printing is on (the card window's records through CCardRecordSource,
// the inventory's rows through a FloatTablePrintDataSource counted afresh
// for each job); "打印全部表..." prints every table of the form as one
// document. "打印设计..." opens the window "打印设计" on the window's table,
// whose 打印预览 and 打印... are the menu's. A table without a script-engine factory gets the host's for
// the job and loses it afterwards. Printing changes neither the shown
// record nor the form's data. Actions are named by their command numbers,
// "打印全部表..." and "打印设计..." by their captions.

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
class CLayoutDesignStandIn;
class CTablePrintRunner;
class IPrintDataSource;
class IPrintTable;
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
    // The runner of every job of the window (tests script its preview).
    Pelandro::CTablePrintRunner& GetRunner() { return *m_pRunner; }
    // The design window once opened, else null.
    Pelandro::CLayoutDesignStandIn* GetDesign() const { return m_pDesign.get(); }

private:
    CCardPrintCommands(QWidget& window, std::function<std::vector<CTable*>()> tables,
                       std::function<std::unique_ptr<Pelandro::IPrintDataSource>()> records);
    void AddMenu();
    CTable* Table() const;
    // Runs the job over the window's table with its records.
    void RunJob(bool preview);
    // Runs the printing with every listed table holding a script-engine
    // factory, and takes away the ones it gave.
    void WithScriptEngine(const std::vector<CTable*>& tables, const std::function<void()>& job);

    QWidget& m_window;
    std::function<std::vector<CTable*>()> m_tables;
    std::function<std::unique_ptr<Pelandro::IPrintDataSource>()> m_records;
    std::unique_ptr<Pelandro::CTablePrintRunner> m_pRunner;
    QMenu* m_pMenu = nullptr;
    std::unique_ptr<Pelandro::CLayoutDesignStandIn> m_pDesign;
};

// The menu on a card window and on an inventory window (CardMenus and
// OpenInventory install it).
void InstallPrintCommands(CCardWindow& card);
void InstallPrintCommands(CInventoryWindow& inventory);

}  // namespace AssetHost
