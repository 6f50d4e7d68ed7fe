/*
 * Two wizard pages that work through the sheet object they share. The first page stores the chosen
 * units there as code to name, and the trimmed new database name once it has passed the checks;
 * the second reads both, adds the tables chosen on the page between them and builds a split
 * request. The split runs synchronously inside the second page's validatePage, which answers false
 * that time so that the result text stays on screen. The request relies on the cover table being
 * first in the document's table list.
 */
#include "client/units/dbmaint/DBSplitPages.h"

#include <filesystem>
#include <vector>

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizard>

#include "client/document/QuorbinDoc.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/DatabaseSplit.h"
#include "client/units/dbmaint/DBSplitSheet.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfFhDB.h"
#include "report/ui/ProgressCallbackSimpleImpl.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Table.h"

namespace fs = std::filesystem;

CDBSplitPage1::CDBSplitPage1(CDBSplitSheet* sheet)
    : m_pSheet(sheet), m_pUnitList(new QTreeWidget(this)), m_pNewName(new QLineEdit(this))
{
    setObjectName(QStringLiteral("106"));
    setTitle(QStringLiteral("选择单位和目标数据库"));
    m_pUnitList->setObjectName(QStringLiteral("1426"));
    m_pUnitList->setRootIsDecorated(false);
    m_pUnitList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pUnitList->setHeaderLabels({QStringLiteral("单位代码"), QStringLiteral("单位名称")});
    m_pUnitList->setColumnWidth(0, 100);
    m_pUnitList->setColumnWidth(1, 200);
    m_pNewName->setObjectName(QStringLiteral("1047"));
    auto* choose = new QPushButton(QStringLiteral(".."), this);
    choose->setObjectName(QStringLiteral("1148"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("选择单位："), this), 0, 0);
    grid->addWidget(choose, 0, 1, Qt::AlignRight);
    grid->addWidget(m_pUnitList, 1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("分离到新数据库名称："), this), 2, 0);
    grid->addWidget(m_pNewName, 2, 1);
    connect(choose, &QPushButton::clicked, this, [this] { OnSelectUnits(); });
}

void CDBSplitPage1::OnSelectUnits()
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    IUnitTreeBuilder* builder = document ? document->GetUnitTreeBuilder() : nullptr;
    CDlgUnitSel dialog;
    dialog.builder = builder;
    // The dialog opens even without a tree builder, but its answer is then ignored. On this return
    // the sheet keeps the units chosen earlier.
    if (dialog.DoModal() != IDOK || !builder)
        return;
    // An accepted dialog replaces the former choice instead of adding to it. Going through the
    // tree's nodes, not the selected codes, supplies the names; a selected code without a node is
    // left out.
    m_pSheet->m_mapUnits.clear();
    std::vector<ITreeNodeBuilder::Node*> nodes;
    builder->GetAllNodes(nodes);
    for (const ITreeNodeBuilder::Node* node : nodes)
        if (dialog.selUnits.count(node->code))
            m_pSheet->m_mapUnits[node->code] = node->name;
    FillUnitList();
}

void CDBSplitPage1::FillUnitList()
{
    m_pUnitList->clear();
    // The map yields codes in ascending order and each row is inserted at index 0, so 01, 02, 03
    // appear as 03, 02, 01.
    for (const auto& [code, name] : m_pSheet->m_mapUnits)
        m_pUnitList->insertTopLevelItem(0, new QTreeWidgetItem({QString::fromStdString(code),
                                                                QString::fromStdString(name)}));
}

bool CDBSplitPage1::validatePage()
{
    const std::string name(Text::Trim(m_pNewName->text().toStdString()));
    // The rows mirror the sheet's units, because OnSelectUnits refills the list whenever it
    // changes them.
    if (m_pUnitList->topLevelItemCount() == 0) {
        (void)MessageBox("选择单位数为0", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (name.empty()) {
        (void)MessageBox("请输入新数据库名称", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The name becomes a folder of the task: one that could leave it is
    // refused with the name check's message.
    if (!DfFhDB::IsLegalDBName(name))
        return false;
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    // A name can be taken in two ways: by an entry in the task folder, listed or not, or by a
    // listed database whose name differs only in ASCII letter case, so DATA is refused when data
    // is listed.
    bool taken = false;
    std::error_code ec;
    if (document) {
        // symlink_status looks at the link itself, so a link whose target is gone still counts as
        // an existing entry.
        taken = fs::exists(fs::symlink_status(fs::path(document->GetTaskDir()) / name, ec));
        for (const auto& database : document->GetDatabases())
            taken = taken || Text::AsciiUpper(database->GetDBName()) == Text::AsciiUpper(name);
    }
    if (taken) {
        (void)MessageBox("数据库名称已经存在，请重新输入数据库名称!", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_pSheet->m_strNewName = name;
    return true;
}

CDBSplitPage2::CDBSplitPage2(CDBSplitSheet* sheet)
    : m_pSheet(sheet), m_pProgress(new QProgressBar(this)), m_pStatus(new QLabel(this))
{
    setObjectName(QStringLiteral("3609"));
    setTitle(QStringLiteral("点击下一步开始分离数据"));
    m_pProgress->setObjectName(QStringLiteral("1301"));
    m_pStatus->setObjectName(QStringLiteral("1561"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("点击下一步开始分离"), this));
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pStatus);
    layout->addStretch(1);
}

void CDBSplitPage2::initializePage()
{
    // QWizard calls this when the page is entered with Next, so going back before the split and
    // forward again starts from a clean page.
    m_bDone = false;
    m_pProgress->setValue(0);
    m_pStatus->clear();
}

bool CDBSplitPage2::validatePage()
{
    // The second press gets through here and ends the wizard without copying again.
    if (m_bDone)
        return true;
    RunSplit();
    // Set whatever the run achieved: from this page the split is started once per entry.
    m_bDone = true;
    // Back and Cancel are disabled once the split has run. A cancelled wizard makes DoModal return
    // IDCANCEL, and the split command adds the new database to the document only on IDOK.
    if (QWizard* wizard = m_pSheet->GetWizard()) {
        wizard->setButtonText(QWizard::FinishButton, QStringLiteral("完成"));
        wizard->button(QWizard::BackButton)->setEnabled(false);
        wizard->button(QWizard::CancelButton)->setEnabled(false);
    }
    return false;
}

void CDBSplitPage2::RunSplit()
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    if (!document || !document->GetCurrentDatabase())
        return;
    DatabaseSplitRequest request;
    request.source = document->GetCurrentDatabase();
    request.taskFolder = document->GetTaskDir();
    request.newName = m_pSheet->m_strNewName;
    request.allTables = document->GetTables();
    request.periods = document->GetTaskTimeManager();
    const std::vector<std::string> ids =
        m_pSheet->m_pPageSelTable ? m_pSheet->m_pPageSelTable->GetSelectedTableIDs() : std::vector<std::string>();
    // The cover table always goes along: without their cover records the
    // units' data could not be reached in the new database.
    for (CTable* table : request.allTables) {
        // Pointer comparison picks out the first table whatever the user ticked. The chosen tables
        // end up in the document's order, each entered once even when its ID is also in ids.
        bool chosen = table == request.allTables.front();
        for (const std::string& id : ids)
            chosen = chosen || table->GetTableID() == id;
        if (chosen)
            request.chosenTables.push_back(table);
    }
    for (const auto& [code, name] : m_pSheet->m_mapUnits)
        request.units.insert(code);

    Report::ProgressCallbackSimpleImpl progress(m_pStatus, m_pProgress);
    // One step for each chosen table in each folder: 3 folders and 5 tables, the cover table
    // included, give a range of 15.
    progress.SetRange(CountSplitFolders(*request.source) * static_cast<int>(request.chosenTables.size()));
    progress.SetMessage("正在分离数据库中的数据");
    // The count of periods left out decides the closing message; 0 means that none was.
    const int skipped = SplitDatabase(request, &progress);
    progress.SetMessage(skipped == 0 ? "数据库分离已完成"
                                     : Format("数据库分离未全部完成：%d个期间没有分离。", skipped).c_str());
}
