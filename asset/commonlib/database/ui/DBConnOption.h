#pragma once

// The dialog in which an administrator picks the MySQL server and database
// of the asset line: server, port, user, password and a database from the
// list the server reports. OK writes them to the settings file given with
// SetConfig (mode 0600), the password scrambled.
//
// Controls by object name: "2001" host, "2003" port (digits only), "2002"
// user, "2004" password (hidden), "2005" database (editable drop-down,
// sorted), "1" OK, "2" Cancel.

#include <memory>
#include <string>

#include "asset/commonlib/TessilonExport.h"

class Config;
class QDialog;
class QWidget;

class TESSILON_API CDBConnOption {
public:
    explicit CDBConnOption(QWidget* parent = nullptr);
    ~CDBConnOption();
    CDBConnOption(const CDBConnOption&) = delete;
    CDBConnOption& operator=(const CDBConnOption&) = delete;

    // The settings to show and write back; not owned.
    void SetConfig(Config* config) { m_pConfig = config; }

    // Loads the settings into the boxes and shows the dialog modally;
    // IDOK or IDCANCEL.
    int DoModal();

    // Fills the boxes from the settings (DoModal calls it first).
    bool OnInitDialog();
    // Checks the boxes and stores them; the dialog stays open after a
    // refused check.
    void OnBnClickedOk();
    // Lists the server's databases, from the values in the boxes.
    void OnCbnDropdown();

    // The dialog window, for placing and testing.
    QDialog* GetSafeHwnd() const;

private:
    struct Window;
    void ToControls();
    void FromControls();

    std::unique_ptr<Window> m_pWindow;
    Config* m_pConfig = nullptr;
    std::string m_strHost;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strPort = "3306";
};
