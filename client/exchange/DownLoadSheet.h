#pragma once

// The upload wizard "上报数据": units (step 1), tables (2), the way of
// sending (3), the audit (4) and the sending (5). The unit and table pages
// belong to the unit tools above this room: the creator hands them in,
// with the way to read the ticked tables, and the sheet owns them from
// then on. The pages share the sheet's data.

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/ui/qt/WizardSheet.h"

class CDownLoadPageAudit;
class CDownLoadPageGenerate;
class CDownLoadPageOptions;
class CFhBaseDoc;
class Config;

class CDownLoadSheet : public CWizardSheet {
public:
    explicit CDownLoadSheet(QWidget* parent = nullptr);
    ~CDownLoadSheet() override;

    void SetSelectionPages(QWizardPage* unitPage, QWizardPage* tablePage,
                           std::function<std::vector<std::string>()> selectedTableIDs);
    // Adds the pages in their order, puts the path into the options page
    // and runs the wizard; IDOK after "完成".
    int DoModal();
    // The pages in their order (DoModal does it once).
    void AddPages();
    // The ticked tables of step 2.
    std::vector<std::string> GetSelectedTableIDs() const;
    // The application settings ("login.name", "server.url", "server.mail").
    Config& GlobalConfig() const;

    CFhBaseDoc* m_pDoc = nullptr;
    std::string m_strPath;
    std::string m_strCurUnit;
    std::list<std::string> m_units;
    int m_nMode = 0;
    // The data-level choice of step 1 (false: "二级数据").
    bool m_bAllLevels = true;
    // Not owned; null reads an empty set of settings.
    Config* m_pGlobalConfig = nullptr;

    QWizardPage* m_pUnitPage = nullptr;
    QWizardPage* m_pTablePage = nullptr;
    CDownLoadPageOptions* m_pOptions;
    CDownLoadPageAudit* m_pAudit;
    CDownLoadPageGenerate* m_pGenerate;

private:
    std::function<std::vector<std::string>()> m_selectedTableIDs;
    bool m_bPagesAdded = false;
};

// The path the upload proposes: the home folder, the unit name (the
// database name when it is empty) with "/", "\", control characters and a
// leading "." made "_", "_", the period and ".fdt".
std::string DefaultPackagePath(const std::string& home, const std::string& unitName, const std::string& period);

// The information box of the web mode: login name and server address.
std::string DescribeNetworkSettings(const Config& settings);
