#pragma once

// The host's side of the finance module: libFinance.so opened with dlopen
// from the program's folder (or the library folder beside it), its
// contract version compared before any call, and the menu "财务(&F)" of a
// card window whose commands call the module's operations with the host's
// finance bag, the card's catalogue, the shared connection and the core
// engine's dictionaries and units. Commands whose operation the loaded
// module lacks are disabled; the library stays loaded until the host ends.

#include <string>

#include <QObject>

#include "asset/finance/FinanceHost.h"
#include "table/Properties.h"

class CCardWindow;

namespace mysqlpp {
class Connection;
}
class QAction;
class QMenu;

namespace AssetHost {

class CFinanceModuleHost {
public:
    CFinanceModuleHost() = default;
    CFinanceModuleHost(const CFinanceModuleHost&) = delete;
    CFinanceModuleHost& operator=(const CFinanceModuleHost&) = delete;

    static std::string DefaultLibraryPath();

    // Opens the library and takes its operations; false after "加载%s失败"
    // (a library that does not open, lacks an entry or was built for
    // another contract than `version`).
    bool Load(const std::string& path, int version = FINANCE_HOST_VERSION);
    bool IsLoaded() const { return m_pOperations != nullptr; }
    const FinanceOperations* GetOperations() const { return m_pOperations; }

private:
    void* m_pLibrary = nullptr;
    const FinanceOperations* m_pOperations = nullptr;
};

// The finance commands of one card window, owned by the card.
class CFinanceCommands : public QObject {
public:
    CFinanceCommands(CCardWindow& card, int catalogue);
    ~CFinanceCommands() override;

    // Loads the module the first time (the menu's showing or a command);
    // false after the message when it cannot be loaded.
    bool EnsureLoaded();
    // A command of the menu by its caption; the card reloads its records
    // after a run, settlement or revoke that returned 1.
    void OnCommand(const std::string& caption);
    // Whether the loaded module offers the command's operation.
    bool Offers(const std::string& caption) const;
    // Whether a new asset bought on the date may be entered: not once
    // depreciation has started and the date is past the finance month
    // ("已经开始折旧，不能录入购置日期在%s之后的设备"); without a finance
    // month or a module, yes.
    bool AllowsPurchaseDate(const std::string& date);

    QMenu* GetMenu() const { return m_pMenu; }
    // The bag every finance operation gets.
    Properties& GetBag() { return m_bag; }
    // The library the commands load (tests point it elsewhere).
    void SetLibraryPath(const std::string& path) { m_strLibrary = path; }

private:
    void UpdateActions();
    // 折旧状态: whether depreciation has started and this month is booked.
    void ShowStatus(mysqlpp::Connection* connection);
    // Puts the chooser texts and record list of a list command into the bag.
    void ChooserFor(const std::string& command);

    CCardWindow& m_card;
    int m_nCatalogue;
    CFinanceModuleHost m_host;
    Properties m_bag;
    QMenu* m_pMenu = nullptr;
    std::string m_strLibrary;
    bool m_bTried = false;
};

// Adds "财务(&F)" to the card's menu bar, for the card's catalogue.
CFinanceCommands* InstallFinanceCommands(CCardWindow& card, int catalogue = 0);
// The card's finance commands, null before they are installed.
CFinanceCommands* FinanceCommandsOf(CCardWindow& card);

}  // namespace AssetHost
