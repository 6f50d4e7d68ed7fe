/*
 * Offers a list of tables with check boxes on a wizard page and collects the IDs of the ticked
 * ones. SetTables and SetTitleText store their values, initializePage turns them into list rows,
 * and validatePage reads the ticks back. Row i of the list stands for m_tables[i], so the list
 * must not be sorted or reordered. Code that fills or rewrites the list clears m_bFilled
 * meanwhile, which keeps OnItemChanged quiet.
 */
#include "client/units/dbmaint/DownLoadPageSelTable.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWizard>

#include "platform/ui/MessageSink.h"
#include "table/Table.h"

CDownLoadPageSelTable::CDownLoadPageSelTable(QWidget* parent) : QWizardPage(parent), m_pList(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("选择表"));
    setTitle(QStringLiteral("选择表"));
    m_pList->setObjectName(QStringLiteral("1039"));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setHeaderLabels({QStringLiteral("表ID"), QStringLiteral("表名称")});
    m_pList->setColumnWidth(0, 100);
    m_pList->setColumnWidth(1, 200);
    // Qt sends itemChanged for changes made by code as well as by the user, so the handler has to
    // tell them apart through m_bFilled.
    connect(m_pList, &QTreeWidget::itemChanged, this, &CDownLoadPageSelTable::OnItemChanged);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* id;
        const char* text;
        void (CDownLoadPageSelTable::*run)();
    } commands[] = {{"1150", "全选", &CDownLoadPageSelTable::OnSelectAll},
                    {"1151", "全不选", &CDownLoadPageSelTable::OnSelectNone},
                    {"1152", "反选", &CDownLoadPageSelTable::OnSelectInvert}};
    // The member pointer is copied into the lambda, because the command array is gone once the
    // constructor ends.
    for (const auto& command : commands) {
        auto* button = new QPushButton(QString::fromUtf8(command.text), this);
        button->setObjectName(QString::fromUtf8(command.id));
        connect(button, &QPushButton::clicked, this, [this, run = command.run] { (this->*run)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    layout->addLayout(buttons);
}

// The page keeps the pointers without owning them. They must not be null and must stay valid until
// the page is left, as validatePage uses them again. The list itself changes at the next
// initializePage.
void CDownLoadPageSelTable::SetTables(const std::vector<CTable*>& tables)
{
    m_tables = tables;
}

void CDownLoadPageSelTable::SetTitleText(const std::string& title)
{
    m_strTitle = title;
}

void CDownLoadPageSelTable::initializePage()
{
    if (!m_strTitle.empty() && wizard()) {
        // The sheet's own caption comes back as the page is left.
        m_strSheetTitle = wizard()->windowTitle();
        wizard()->setWindowTitle(QString::fromStdString(m_strTitle));
    }
    // The list is built anew with all rows ticked, so ticks from an earlier fill are not kept.
    m_bFilled = false;
    m_pList->clear();
    for (CTable* table : m_tables) {
        auto* item = new QTreeWidgetItem(
            {QString::fromStdString(table->GetTableID()), QString::fromStdString(table->GetTableName())});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        m_pList->addTopLevelItem(item);
    }
    m_bFilled = true;
}

void CDownLoadPageSelTable::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // Changes to other rows, to the name column or to a ticked first row need no answer.
    if (!m_bFilled || column != 0 || m_pList->indexOfTopLevelItem(item) != 0 ||
        item->checkState(0) == Qt::Checked)
        return;
    (void)MessageBox("封面表必须选中", {}, MB_OK | MB_ICONEXCLAMATION);
    // This sends itemChanged once more, but that nested call finds the row ticked and returns, so
    // the message does not repeat.
    item->setCheckState(0, Qt::Checked);
}

void CDownLoadPageSelTable::OnSelectAll()
{
    // m_bFilled can stay set here, since the handler ignores rows that become ticked.
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        m_pList->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void CDownLoadPageSelTable::OnSelectNone()
{
    m_bFilled = false;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i)
        m_pList->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
    m_bFilled = true;
}

void CDownLoadPageSelTable::OnSelectInvert()
{
    m_bFilled = false;
    for (int i = 0; i < m_pList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_pList->topLevelItem(i);
        // Row 0 is ticked whatever its state was. With three rows ticked, ticked and unticked the
        // result is ticked, unticked and ticked.
        item->setCheckState(0, i == 0 || item->checkState(0) != Qt::Checked ? Qt::Checked : Qt::Unchecked);
    }
    m_bFilled = true;
}

void CDownLoadPageSelTable::cleanupPage()
{
    // The wizard calls this when the user goes back, and validatePage when he goes on, so the
    // caption is restored in both directions.
    QWizardPage::cleanupPage();
    RestoreSheetTitle();
}

void CDownLoadPageSelTable::RestoreSheetTitle()
{
    // An empty saved caption means there is nothing to put back, for example when the page has not
    // been shown yet.
    if (!m_strTitle.empty() && wizard() && !m_strSheetTitle.isEmpty())
        wizard()->setWindowTitle(m_strSheetTitle);
}

bool CDownLoadPageSelTable::validatePage()
{
    RestoreSheetTitle();
    // The page can be left forward more than once, so the IDs of the earlier pass have to go
    // first.
    m_vecSelectedIDs.clear();
    // The second bound keeps the index inside m_tables should SetTables have given a shorter list
    // since the rows were made.
    for (int i = 0; i < m_pList->topLevelItemCount() && i < static_cast<int>(m_tables.size()); ++i)
        if (m_pList->topLevelItem(i)->checkState(0) == Qt::Checked)
            m_vecSelectedIDs.push_back(m_tables[static_cast<std::size_t>(i)]->GetTableID());
    return true;
}
