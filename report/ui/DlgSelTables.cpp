/*
 * Shows the tables as a check list and turns the ticks back into indices. OnInitDialog adds one
 * row for each entry of m_tables, in order, so the row number is the index; OnBnClickedOk relies
 * on that when it rebuilds m_selTables. The list must therefore not be sorted or filtered.
 */
#include "report/ui/DlgSelTables.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/MessageSink.h"
#include "report/ui/OkDialog.h"
#include "table/Table.h"

namespace Report {

struct CDlgSelTables::Window {
    OkDialog dialog;
    QListWidget* list = nullptr;

    Window(QWidget* parent, CDlgSelTables* owner) : dialog(parent, [owner] { owner->OnBnClickedOk(); }) {}
};

CDlgSelTables::CDlgSelTables(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, this))
{
    Window& w = *m_pWindow;
    OkDialog& d = w.dialog;
    d.setObjectName(QStringLiteral("555"));
    d.setWindowTitle(QStringLiteral("请选择基本表"));
    w.list = new QListWidget(&d);
    w.list->setObjectName(QStringLiteral("1571"));
    LayOutChoiceDialog(&d, w.list, NewChoiceButtonColumn(&d, QStringLiteral("确定")));
}

CDlgSelTables::~CDlgSelTables() = default;

QDialog* CDlgSelTables::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgSelTables::DoModal()
{
    OnInitDialog();
    return ChoiceDialogAnswer(m_pWindow->dialog.exec());
}

bool CDlgSelTables::OnInitDialog()
{
    QListWidget* list = m_pWindow->list;
    list->clear();
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        const CTable* table = m_tables[i];
        // A null table still gets a row, with empty text; skipping it would shift the index of the
        // tables after it.
        const std::string text = table ? table->GetTableName() + "[" + table->GetTableID() + "]" : std::string();
        auto* item = new QListWidgetItem(QString::fromStdString(text), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_selTables.count(static_cast<int>(i)) ? Qt::Checked : Qt::Unchecked);
    }
    return true;
}

// Ticks in rows 0 and 2 give the set {0, 2}. With no tick the method returns before Close, so the
// dialog stays open after the message.
void CDlgSelTables::OnBnClickedOk()
{
    std::set<int> ticked;
    QListWidget* list = m_pWindow->list;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            ticked.insert(row);
    m_selTables = ticked;
    if (ticked.empty()) {
        MessageBox("请至少选择一个基本表", {}, MB_OK | MB_ICONERROR);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Report
