#include "client/exchange/DownLoadSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include <QDir>

#include "client/app/doc/FhBaseDoc.h"
#include "client/exchange/DownLoadPageGenerate.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/TaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

std::string DefaultPackagePath(const std::string& home, const std::string& unitName, const std::string& period)
{
    std::string name = unitName;
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    return home + "/" + name + "_" + period + ".fdt";
}

CDownLoadSheet::CDownLoadSheet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("上报数据 - 5步骤之5 - 上报"));
    m_pGenerate = new CDownLoadPageGenerate(this);
    m_pBack = new QPushButton(QStringLiteral("< 上一步(&B)"), this);
    m_pNext = new QPushButton(QStringLiteral("下一步(&N) >"), this);
    m_pFinish = new QPushButton(QStringLiteral("完成"), this);
    m_pCancel = new QPushButton(QStringLiteral("取消"), this);
    m_pNext->setObjectName("12324");
    m_pFinish->setObjectName("12325");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_pBack, m_pNext, m_pFinish, m_pCancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pGenerate, 1);
    layout->addLayout(buttons);
    connect(m_pNext, &QPushButton::clicked, this, [this] { OnWizardNext(); });
    connect(m_pFinish, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDownLoadSheet::~CDownLoadSheet() = default;

bool CDownLoadSheet::ChoosePackagePath()
{
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "fdt";
    const std::size_t dot = m_strPath.find_last_of('.');
    request.fileName = dot == std::string::npos ? m_strPath : m_strPath.substr(0, dot);
    request.filter = "快速DBF任务数据压缩文件(*.fdt)|*.fdt|标准xml任务数据压缩文件(*.fap)|*.fap|所有文件(*.*)|*.*||";
    std::string path;
    if (!GetFileName(request, path) || path.empty())
        return false;
    m_strPath = path;
    return true;
}

void CDownLoadSheet::OnSetActive()
{
    m_pGenerate->m_pInfo->setText(QString::fromStdString(
        Format("输出文件：%s\n单位户数：%d。", m_strPath.c_str(), static_cast<int>(m_units.size()))));
    m_pBack->setEnabled(false);
    m_pNext->setEnabled(true);
    m_pFinish->setEnabled(false);
    m_pCancel->setEnabled(true);
}

bool CDownLoadSheet::OnWizardNext()
{
    std::vector<std::string> tableIDs;
    if (m_pDoc)
        for (CTable* table : m_pDoc->GetTables())
            tableIDs.push_back(table->GetTableID());
    m_pGenerate->m_bAllLevels = m_bAllLevels;
    const bool written = m_pGenerate->WritePackage(m_pDoc, m_units, m_strPath.c_str(), 0, tableIDs) != 0;
    m_pGenerate->m_pProgressText->setText(written ? QStringLiteral("上报文件完成。") : QStringLiteral("上报文件失败。"));
    if (written)
        m_pGenerate->m_pProgress->setValue(m_pGenerate->m_pProgress->maximum());
    m_pBack->setEnabled(false);
    m_pNext->setEnabled(false);
    m_pFinish->setEnabled(true);
    m_pCancel->setEnabled(false);
    return written;
}

int CDownLoadSheet::DoModal()
{
    if (!ChoosePackagePath())
        return QDialog::Rejected;
    OnSetActive();
    return exec();
}

void RunUploadData(CFhBaseDoc* document, QWidget* parent, bool allLevels)
{
    if (!document || !document->GetCurrentDatabase() || !document->GetCurTaskTime() || !document->GetUnitManager())
        return;
    IUnitManager* units = document->GetUnitManager();
    std::vector<std::string> keys;
    units->GetAllUnits(keys);
    std::sort(keys.begin(), keys.end());
    const std::string& current = document->GetCurrentUnitKey();
    std::string name = current.empty() ? std::string() : units->GetUnitName(current.c_str());
    if (name.empty())
        name = document->GetCurrentDatabase()->GetDBName();

    CDownLoadSheet sheet(parent);
    sheet.m_pDoc = document;
    sheet.m_strPath = DefaultPackagePath(QDir::homePath().toStdString(), name, document->GetCurTaskTime()->toString());
    sheet.m_strCurUnit = current;
    sheet.m_units.assign(keys.begin(), keys.end());
    sheet.m_bAllLevels = allLevels;
    sheet.DoModal();
}

void RunUploadWizard(CFhBaseDoc* document, QWidget* parent, bool allLevels, const std::string& unitName,
                     const std::list<std::string>& unitKeys)
{
    if (!document || !document->GetCurrentDatabase() || !document->GetCurTaskTime())
        return;
    CDownLoadSheet sheet(parent);
    sheet.m_pDoc = document;
    sheet.m_strPath = DefaultPackagePath(QDir::homePath().toStdString(), unitName, document->GetCurTaskTime()->toString());
    sheet.m_strCurUnit = document->GetCurrentUnitKey();
    sheet.m_units = unitKeys;
    sheet.m_bAllLevels = allLevels;
    sheet.DoModal();
}
