/*
 * Builds the wizard page where the user picks a way of sending and sets up what that way needs.
 * The choice lives in m_nMode, and RefreshModeControls derives the enabled controls and the
 * information box from it, after a mode change as well as after either settings dialog. The page
 * works on its own mode and path; validatePage copies them to the sheet only when the user may
 * move on.
 */
#include "client/exchange/DownLoadPageOptions.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "client/exchange/DownLoadSheet.h"
#include "client/exchange/HttpConfigDlg.h"
#include "client/exchange/SMTPHelper.h"
#include "common/config/Config.h"
#include "platform/text/Text.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

CDownLoadPageOptions::CDownLoadPageOptions(CDownLoadSheet* sheet) : QWizardPage(sheet), m_pSheet(sheet)
{
    setObjectName(QStringLiteral("上报数据 - 5步骤之3 - 上报方式"));
    setTitle(QStringLiteral("上报数据 - 5步骤之3 - 上报方式"));
    const char* names[3] = {"文件上报", "网上直报", "邮件上报"};
    const char* ids[3] = {"1257", "1258", "1259"};
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_pModes[i] = new QRadioButton(QString::fromUtf8(names[i]), this);
        m_pModes[i]->setObjectName(QString::fromUtf8(ids[i]));
        // QRadioButton emits clicked for a user's click but not for setChecked, so the setChecked
        // calls in SetMode and initializePage don't come back here. The index is captured by value
        // because i changes with the loop.
        connect(m_pModes[i], &QRadioButton::clicked, this, [this, i] { SetMode(i); });
        modes->addWidget(m_pModes[i]);
    }
    modes->addStretch(1);
    layout->addLayout(modes);
    m_pPathLabel = new QLabel(QStringLiteral("请选择上报文件："), this);
    m_pPathLabel->setObjectName(QStringLiteral("1260"));
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("1187"));
    m_pBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBrowse->setObjectName(QStringLiteral("1188"));
    auto* path = new QHBoxLayout;
    path->addWidget(m_pPath, 1);
    path->addWidget(m_pBrowse);
    layout->addWidget(m_pPathLabel);
    layout->addLayout(path);
    m_pNetwork = new QPushButton(QStringLiteral("配置网络..."), this);
    m_pNetwork->setObjectName(QStringLiteral("1261"));
    m_pMail = new QPushButton(QStringLiteral("配置邮件..."), this);
    m_pMail->setObjectName(QStringLiteral("1262"));
    for (QPushButton* link : {m_pNetwork, m_pMail})
        link->setFlat(true);
    auto* links = new QHBoxLayout;
    links->addWidget(m_pNetwork);
    links->addWidget(m_pMail);
    links->addStretch(1);
    layout->addLayout(links);
    m_pInfo = new QTextEdit(this);
    m_pInfo->setObjectName(QStringLiteral("1263"));
    m_pInfo->setReadOnly(true);
    layout->addWidget(m_pInfo, 1);
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_pNetwork, &QPushButton::clicked, this, [this] { OnConfigureNetwork(); });
    connect(m_pMail, &QPushButton::clicked, this, [this] { OnConfigureMail(); });
}

void CDownLoadPageOptions::initializePage()
{
    // The sheet's caption names the step, as on the first two pages.
    if (wizard())
        wizard()->setWindowTitle(title());
    // CDownLoadSheet::DoModal fills m_strPath before the wizard runs; after that it holds the path
    // validatePage last accepted.
    m_pPath->setText(QString::fromStdString(m_strPath));
    // The three buttons share one parent, so Qt unchecks the other two. m_nMode must stay within 0
    // to 2, as it indexes the array.
    m_pModes[m_nMode]->setChecked(true);
    RefreshModeControls();
}

void CDownLoadPageOptions::SetMode(int mode)
{
    m_nMode = mode;
    m_pModes[mode]->setChecked(true);
    RefreshModeControls();
}

void CDownLoadPageOptions::RefreshModeControls()
{
    const bool file = m_nMode == 0;
    m_pPathLabel->setEnabled(file);
    m_pPath->setEnabled(file);
    m_pBrowse->setEnabled(file);
    m_pNetwork->setEnabled(m_nMode == 1);
    m_pMail->setEnabled(m_nMode == 2);
    // Stays empty in file mode, which clears the text an earlier mode left in the box.
    std::string info;
    if (m_nMode == 1) {
        info = DescribeNetworkSettings(m_pSheet->GlobalConfig());
    } else if (m_nMode == 2) {
        CSMTPHelper mail(&m_pSheet->GlobalConfig());
        info = mail.DescribeConfiguration();
    }
    m_pInfo->setPlainText(QString::fromStdString(info));
}

void CDownLoadPageOptions::OnBrowse()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "fdt";
    const std::string current = m_pPath->text().toStdString();
    const std::size_t dot = current.find_last_of('.');
    // The dialog gets the name without its extension, so "/data/a_2024.fdt" is offered as
    // "/data/a_2024" and the extension can follow the chosen filter.
    request.fileName = dot == std::string::npos ? current : current.substr(0, dot);
    request.filter = "快速DBF任务数据压缩文件(*.fdt)|*.fdt|标准xml任务数据压缩文件(*.fap)|*.fap|所有文件(*.*)|*.*||";
    std::string path;
    // A cancelled dialog or an empty answer leaves the typed path as it was.
    if (GetFileName(request, path) && !path.empty())
        m_pPath->setText(QString::fromStdString(path));
}

void CDownLoadPageOptions::OnConfigureNetwork()
{
    (void)RunNetworkSettings(m_pSheet->GlobalConfig(), this);
    // Runs whatever the dialog returned, so the summary is read again from the settings.
    RefreshModeControls();
}

void CDownLoadPageOptions::OnConfigureMail()
{
    CSMTPHelper mail(&m_pSheet->GlobalConfig());
    (void)mail.Configure(this);
    RefreshModeControls();
}

bool CDownLoadPageOptions::validatePage()
{
    if (m_nMode == 0) {
        const std::string path(Text::Trim(m_pPath->text().toStdString()));
        if (path.empty()) {
            (void)MessageBox("请指定上报文件名", {}, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // The page keeps the trimmed path to show it again, and the sheet gets it for the later
        // steps. In the other two modes both paths stay untouched.
        m_strPath = path;
        m_pSheet->m_strPath = path;
    } else if (m_nMode == 1) {
        Config& settings = m_pSheet->GlobalConfig();
        if (settings.GetString("login.name", "").empty()) {
            (void)MessageBox("请先配置服务器信息。", {}, MB_OK | MB_ICONEXCLAMATION);
            (void)RunNetworkSettings(settings, this);
            RefreshModeControls();
            // The name is read a second time so that a user who fills it in now moves on with the
            // same click; if it is still empty, the page stays.
            if (settings.GetString("login.name", "").empty())
                return false;
        }
    }
    // Reached only when nothing was refused, so a refused page leaves the sheet's mode unchanged.
    m_pSheet->m_nMode = m_nMode;
    return true;
}
