/*
 * Runs the database reorganisation as a two-page wizard. The first page writes the ticked
 * databases into the sheet's m_vecDatabases, and the second calls ReorganiseAll, which makes each
 * of them m_pDatabase in turn and lets Reorganise work on it. Progress and result go to the status
 * label of the second page, which stays open after the run so that they can be read. The document
 * must be set before the pages are shown.
 */
#include "client/units/dbmaint/PackupSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>

#include "client/document/DBFPackup.h"
#include "client/document/FhBaseDoc.h"
#include "client/tableviews/CheckLists.h"
#include "client/units/dbmaint/PackupPages.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"

namespace {

constexpr const char* kPackupExplanation =
    "通过数据库整理可以重建数据库索引, 压缩数据存储空间,达到保证数据正确，减少冗余的目的。";

void ShowStatus(QLabel* status, const std::string& text)
{
    if (status) {
        status->setText(QString::fromStdString(text));
        // The work runs inside the event handler, so a normal update would not be painted until it
        // is over; repaint draws the text at once.
        status->repaint();
    }
}

}  // namespace

CPageDBPackupSelDB::CPageDBPackupSelDB(CPackupSheet* sheet)
    : QWizardPage(sheet), m_pList(new Quarne::CAutoCheckListBox(this)), m_pSheet(sheet)
{
    setObjectName(QStringLiteral("390"));
    setTitle(QStringLiteral("数据库整理"));
    m_pList->setObjectName(QStringLiteral("1321"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请选择要整理的数据库："), this));
    layout->addWidget(m_pList, 1);
}

void CPageDBPackupSelDB::initializePage()
{
    m_pList->clear();
    if (!m_pSheet->m_pDocument)
        return;
    // One row per database in the document's order, because validatePage finds the database again
    // by its row number.
    for (const auto& database : m_pSheet->m_pDocument->GetDatabases()) {
        QListWidgetItem* item = m_pList->AddCheckItem(QString::fromStdString(database->GetDBName()));
        if (database.get() == m_pSheet->m_pDatabase)
            item->setCheckState(Qt::Checked);
    }
}

bool CPageDBPackupSelDB::validatePage()
{
    // Rebuilt at each attempt, so going back and changing the ticks leaves no earlier choice
    // behind.
    m_pSheet->m_vecDatabases.clear();
    const auto& databases = m_pSheet->m_pDocument->GetDatabases();
    for (int i = 0; i < m_pList->count() && i < static_cast<int>(databases.size()); ++i)
        if (m_pList->item(i)->checkState() == Qt::Checked)
            m_pSheet->m_vecDatabases.push_back(databases[static_cast<std::size_t>(i)].get());
    if (m_pSheet->m_vecDatabases.empty()) {
        QApplication::beep();
        (void)MessageBox("请选择要整理的数据库", {}, MB_OK);
        return false;
    }
    return true;
}

CPackupPage1::CPackupPage1(CPackupSheet* sheet)
    : QWizardPage(sheet), m_pIndexesOnly(new QCheckBox(QStringLiteral("仅重建数据库索引"), this)),
      m_pStatus(new QLabel(QStringLiteral("要开始整理，请单击下一步。"), this)), m_pSheet(sheet)
{
    setObjectName(QStringLiteral("161"));
    setTitle(QStringLiteral("数据库整理"));
    m_pIndexesOnly->setObjectName(QStringLiteral("1288"));
    m_pStatus->setObjectName(QStringLiteral("1012"));
    auto* explanation = new QLabel(QString::fromUtf8(kPackupExplanation), this);
    explanation->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(m_pIndexesOnly);
    layout->addWidget(m_pStatus);
    layout->addStretch(1);
}

void CPackupPage1::initializePage()
{
    m_bDone = false;
}

bool CPackupPage1::validatePage()
{
    // After a successful run a further press does nothing until the page is initialised again. A
    // failed run leaves the flag clear and can be repeated.
    if (m_bDone)
        return false;
    CWaitCursor wait;
    if (m_pSheet->ReorganiseAll(m_pStatus, m_pIndexesOnly->isChecked())) {
        m_bDone = true;
        m_pSheet->SetFinishOnly();
    }
    // False even on success keeps the wizard on this page with the final status in view.
    return false;
}

CPackupSheet::CPackupSheet(QWidget* parent) : CWizardSheet(parent)
{
    setObjectName(QStringLiteral("PackupSheet"));
    setWindowTitle(QStringLiteral("数据库整理"));
}

CPackupSheet::~CPackupSheet() = default;

int CPackupSheet::DoModal()
{
    // The pages are made once and belong to the wizard; a second DoModal reuses them.
    if (!m_pSelPage) {
        m_pSelPage = new CPageDBPackupSelDB(this);
        m_pWorkPage = new CPackupPage1(this);
        (void)addPage(m_pSelPage);
        (void)addPage(m_pWorkPage);
    }
    return CWizardSheet::DoModal();
}

bool CPackupSheet::ReorganiseAll(QLabel* status, bool indexesOnly)
{
    m_nReorganised = 0;
    for (CFhDBFDatabase* database : m_vecDatabases) {
        // Reorganise reads m_pDatabase, not a parameter. The sheet's current database is therefore
        // the last one tried when the run ends.
        m_pDatabase = database;
        if (!Reorganise(status, indexesOnly))
            return false;
    }
    // A database without the period's folder is passed over without a
    // word; when every one was, the run did nothing and must say so.
    if (m_nReorganised == 0)
        ShowStatus(status, "所选数据库没有当前报表时间的数据，没有整理任何数据库。");
    return true;
}

bool CPackupSheet::Reorganise(QLabel* status, bool indexesOnly)
{
    if (!m_pDocument || m_pDocument->GetTables().empty() || !m_pDatabase)
        return false;
    const CTaskTime* period = m_pDocument->GetCurTaskTime();
    std::error_code ec;
    // The error_code form does not throw. A missing folder returns true without raising
    // m_nReorganised, so with three databases chosen and one lacking the period the count ends at
    // 2 and the run still succeeds.
    if (!std::filesystem::is_directory(m_pDatabase->GetDBPathWithTime(period), ec))
        return true;
    CDBFPackup packer(m_pDatabase, m_pDocument->GetTables());
    if (indexesOnly) {
        ShowStatus(status, "正在重建数据库索引...");
        packer.ReIndexTables(period);
    } else {
        ShowStatus(status, "正在整理所有单位...");
        // The packer works through the task's temporary folder, which is cleared first so that
        // files of an earlier run are not in its way.
        const std::string work = m_pDocument->GetTempDir();
        (void)dfDeleteFiles(work);
        // Only 1 means that every table was packed. The false return stops ReorganiseAll before
        // the remaining databases, while those already done stay reorganised.
        if (packer.PackTo(period, work) != 1) {
            ShowStatus(status, Format("数据库整理未完成：表%s没有整理。", packer.GetFailedTableID().c_str()));
            return false;
        }
    }
    ShowStatus(status, "数据库整理完成。");
    ++m_nReorganised;
    return true;
}
