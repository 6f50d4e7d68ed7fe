#include "client/units/dbmaint/DownLoadPageSelTable.h"

#include <QListWidget>
#include <QVBoxLayout>

#include "table/Table.h"

CDownLoadPageSelTable::CDownLoadPageSelTable(QWidget* parent) : QWizardPage(parent), m_pList(new QListWidget(this))
{
    setObjectName(QStringLiteral("选择表"));
    setTitle(QStringLiteral("选择表"));
    m_pList->setObjectName(QStringLiteral("1039"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
}

void CDownLoadPageSelTable::SetTables(const std::vector<CTable*>& tables)
{
    m_tables = tables;
}

void CDownLoadPageSelTable::SetTitleText(const std::string& title)
{
    setTitle(QString::fromStdString(title));
}

void CDownLoadPageSelTable::initializePage()
{
    m_pList->clear();
    for (CTable* table : m_tables) {
        auto* item = new QListWidgetItem(QString::fromStdString(table->GetTableID() + " " + table->GetTableName()));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        m_pList->addItem(item);
    }
}

bool CDownLoadPageSelTable::validatePage()
{
    m_vecSelectedIDs.clear();
    for (int i = 0; i < m_pList->count() && i < static_cast<int>(m_tables.size()); ++i)
        if (m_pList->item(i)->checkState() == Qt::Checked)
            m_vecSelectedIDs.push_back(m_tables[static_cast<std::size_t>(i)]->GetTableID());
    return true;
}
