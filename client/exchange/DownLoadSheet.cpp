/*
 * Ties the upload steps together: the sheet creates three pages itself, takes two from its
 * creator, and adds them when it is first run. SetSelectionPages has to come before AddPages,
 * because the pages are added once and a later call would not bring new ones in.
 */
#include "client/exchange/DownLoadSheet.h"

#include "client/exchange/DownLoadPageAudit.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "client/exchange/DownLoadPageOptions.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"

std::string DefaultPackagePath(const std::string& home, const std::string& unitName, const std::string& period)
{
    std::string name = unitName;
    // The cast keeps UTF-8 bytes from 0x80 up out of the control range where char is signed.
    // "../x" becomes ".._x" here and "_._x" after the check of the first character.
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    return home + "/" + name + "_" + period + ".fdt";
}

std::string DescribeNetworkSettings(const Config& settings)
{
    return Format("网络配置信息：\r\n    服务器登录用户名：\t%s\r\n    服务器登录地址：\t%s",
                  settings.GetString("login.name", "").c_str(), settings.GetString("server.url", "").c_str());
}

CDownLoadSheet::CDownLoadSheet(QWidget* parent)
    : CWizardSheet(parent), m_pOptions(new CDownLoadPageOptions(this)), m_pAudit(new CDownLoadPageAudit(this)),
      m_pGenerate(new CDownLoadPageGenerate(this))
{
    setObjectName(QStringLiteral("DownLoadSheet"));
    setWindowTitle(QStringLiteral("上报数据"));
    // Children of a window appear along with it unless hidden, and these pages are not yet steps
    // of the wizard.
    m_pOptions->hide();
    m_pAudit->hide();
    m_pGenerate->hide();
}

CDownLoadSheet::~CDownLoadSheet() = default;

void CDownLoadSheet::SetSelectionPages(QWizardPage* unitPage, QWizardPage* tablePage,
                                       std::function<std::vector<std::string>()> selectedTableIDs)
{
    m_pUnitPage = unitPage;
    m_pTablePage = tablePage;
    m_selectedTableIDs = std::move(selectedTableIDs);
    for (QWizardPage* page : {unitPage, tablePage})
        if (page) {
            page->setParent(this);
            page->hide();
        }
}

std::vector<std::string> CDownLoadSheet::GetSelectedTableIDs() const
{
    // Calling an empty std::function would throw, so a sheet without a reader reports no tables.
    return m_selectedTableIDs ? m_selectedTableIDs() : std::vector<std::string>();
}

Config& CDownLoadSheet::GlobalConfig() const
{
    // Static, so that the returned reference outlives the call.
    static Config none;
    return m_pGlobalConfig ? *m_pGlobalConfig : none;
}

void CDownLoadSheet::AddPages()
{
    if (!m_bPagesAdded) {
        // addPage numbers the pages as they come, so this list is the order of the steps; pages
        // that were not handed in are left out.
        for (QWizardPage* page : {m_pUnitPage, m_pTablePage, static_cast<QWizardPage*>(m_pOptions),
                                  static_cast<QWizardPage*>(m_pAudit), static_cast<QWizardPage*>(m_pGenerate)})
            if (page)
                (void)addPage(page);
        m_bPagesAdded = true;
    }
}

int CDownLoadSheet::DoModal()
{
    AddPages();
    // Must precede the run, since the options page copies this path into its edit field when it is
    // initialised.
    m_pOptions->m_strPath = m_strPath;
    return CWizardSheet::DoModal();
}
