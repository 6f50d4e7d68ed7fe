/*
 * Offers the task's databases twice, as tick rows for the sources and as entries of an editable
 * box for the target, and turns the choice into names and paths in the shared sheet data. The rows
 * follow the document's order, and validatePage relies on that to get from a row back to its
 * database. The source lists and target path are cleared and rebuilt on each press of Next.
 */
#include "client/units/dbmaint/DlgDBCombinePage1.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "client/document/FhBaseDoc.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfFhDB.h"

CDlgDBCombinePage1::CDlgDBCombinePage1(DBCombineSheetData* sheet, QWidget* parent)
    : QWizardPage(parent), m_pSheet(sheet), m_pList(new QTreeWidget(this)), m_pTarget(new QComboBox(this))
{
    setObjectName(QStringLiteral("548"));
    setTitle(QStringLiteral("选择要合并的数据库"));
    m_pList->setObjectName(QStringLiteral("1559"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({QStringLiteral("database name")});
    m_pList->setColumnWidth(0, 200);
    m_pTarget->setObjectName(QStringLiteral("1199"));
    // Editable so that a name no database has yet can be typed as the target.
    m_pTarget->setEditable(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择要合并的数据库："), this));
    layout->addWidget(m_pList, 1);
    layout->addWidget(new QLabel(QStringLiteral("合并到数据库"), this));
    layout->addWidget(m_pTarget);
}

void CDlgDBCombinePage1::initializePage()
{
    // Rebuilt from the document on each entry, so ticks set on an earlier visit are gone.
    m_pList->clear();
    m_pTarget->clear();
    if (!m_pSheet || !m_pSheet->m_pDocument)
        return;
    for (const auto& database : m_pSheet->m_pDocument->GetDatabases()) {
        const QString name = QString::fromStdString(database->GetDBName());
        auto* item = new QTreeWidgetItem({name});
        // The flag lets the user change the tick; setting a check state is what makes the box
        // appear.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        m_pList->addTopLevelItem(item);
        m_pTarget->addItem(name);
    }
}

bool CDlgDBCombinePage1::validatePage()
{
    if (!m_pSheet || !m_pSheet->m_pDocument)
        return false;
    CFhBaseDoc& document = *m_pSheet->m_pDocument;
    // Cleared before the checks, so a refused press leaves no sources from an earlier one behind.
    m_pSheet->m_vecSourceRoots.clear();
    m_pSheet->m_vecSourceNames.clear();
    m_pSheet->m_strTargetPath.clear();
    const auto& databases = document.GetDatabases();
    // Row i stands for databases[i]. The second bound keeps the index valid should the document's
    // list be shorter than the rows.
    for (int i = 0; i < m_pList->topLevelItemCount() && i < static_cast<int>(databases.size()); ++i) {
        if (m_pList->topLevelItem(i)->checkState(0) != Qt::Checked)
            continue;
        // Root and name are pushed as a pair: the loading page reads both lists with the same
        // index.
        m_pSheet->m_vecSourceRoots.push_back(databases[static_cast<std::size_t>(i)]->GetDBRootPath());
        m_pSheet->m_vecSourceNames.push_back(databases[static_cast<std::size_t>(i)]->GetDBName());
    }
    if (m_pSheet->m_vecSourceRoots.empty()) {
        (void)MessageBox("选择数据库个数为空", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    std::string name(Text::Trim(m_pTarget->currentText().toStdString()));
    if (name.empty()) {
        (void)MessageBox("请选择或填写目标数据库名称", {}, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The name becomes a folder of the task: one that could leave it is
    // refused with the name check's message.
    if (!DfFhDB::IsLegalDBName(name))
        return false;
    // A name that matches a listed database but for ASCII letter case takes the listed spelling,
    // so typing data for DATA yields the path of the existing folder, not that of a second one.
    for (const auto& database : databases)
        if (Text::AsciiUpper(database->GetDBName()) == Text::AsciiUpper(name))
            name = database->GetDBName();
    m_pSheet->m_strTargetName = name;
    m_pSheet->m_strTargetPath = document.GetTaskDir() + "/" + name;
    m_pTarget->setEditText(QString::fromStdString(m_pSheet->m_strTargetPath));
    return true;
}
