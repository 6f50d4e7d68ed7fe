#pragma once

// The application class of an asset program. A program makes one after
// its QApplication; InitInstance then reads the launch parameter from the
// program's arguments, selects the asset category, opens the one MySQL
// connection, logs the user in, checks the module's right, opens the core
// engine and reads the category's finance month. Every failure is shown in
// a message box and InitInstance gives false: the program does not start.
//
// The password of the launch parameter stays in this object, for logging
// the user in again after the groups were reloaded, and nowhere else.

#include <string>
#include <vector>

#include "asset/common/CorvasseExport.h"
#include "asset/common/LaunchParameter.h"
#include "common/config/Config.h"

namespace COMMON {
class CEquipCoreEngine;
}

class QWidget;

class CORVASSE_API CCommonApp {
public:
    // The module table: category file, close-account catalogue and rights.
    struct Module {
        const char* file;
        int catalog;
        int right;
        int subRight;
        int nextRight;
    };
    // Null for a number outside 0 to 7.
    static const Module* FindModule(int number);

    CCommonApp();
    virtual ~CCommonApp();
    CCommonApp(const CCommonApp&) = delete;
    CCommonApp& operator=(const CCommonApp&) = delete;

    // The start-up over the arguments of the running QCoreApplication.
    virtual bool InitInstance();
    // The start-up over the given arguments (the first is the program).
    bool InitInstance(const std::vector<std::string>& arguments);
    // Closes the core engine and releases the table-form factories it
    // registered; 0.
    virtual int ExitInstance();

    // Logs the launch user in on first use (and again when the groups were
    // reloaded since) and checks one right.
    bool VerifyUser(int right, bool& enabled);
    int GetCurModule() const { return m_nModule; }
    COMMON::CEquipCoreEngine* GetCoreEngine();
    Config GetDBConfig() const { return m_dbConfig; }
    std::string GetString(const std::string& key) const;
    std::string GetAppPath() const;
    // The about box, modal.
    void OnAppAbout(QWidget* parent = nullptr);

    const std::string& GetUserName() const { return m_strUserName; }
    const std::string& GetLoginDate() const { return m_strLoginDate; }
    int GetCloseAccountCatalog() const { return m_nCatalog; }
    int GetRight() const { return m_nRight; }
    int GetSubRight() const { return m_nSubRight; }
    int GetNextRight() const { return m_nNextRight; }

private:
    bool StartDatabase();
    void ReadFinanceMonth();

    // The editor component is linked in: the handle only says it is there.
    void* m_hEditorLibrary = nullptr;
    Config m_dbConfig;
    bool m_bLogin = false;
    // The group of the logged-in user; its manager is asked for at every
    // check, since a reload of the groups replaces the managers.
    std::string m_strGroupName;
    std::string m_strUserName;
    std::string m_strPassword;
    std::string m_strLoginDate;
    int m_nYear = 0;
    int m_nMonth = 0;
    int m_nDay = 0;
    int m_nModule = 0;
    int m_nCatalog = 0;
    int m_nRight = 0;
    int m_nSubRight = 0;
    int m_nNextRight = 0;
};
