/*
 * Rewrites chosen numeric cells of a table as divisions. DoModal collects the distinct cell texts
 * into the check list, and OnOK walks the same cells again through ForEachMoneyCell, comparing
 * each text with the ticked entries. Cells are matched by text, not by position, so one tick
 * covers all visited cells with that text. m_pTable has to be set before DoModal and stay alive
 * until it returns; without a table the list is empty and nothing is rewritten.
 */
#include "query/ui/DlgMoneyTransfer.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/text/Format.h"
#include "query/ui/QueryDialog.h"
#include "table/Table.h"

namespace {

// Calls back with every stored numeric data cell of the table whose text
// is not empty, row by row.
void ForEachMoneyCell(CTable* table, const std::function<void(CCell&)>& visit)
{
    const CRect area = table->GetDataAreaRect();
    // Both ends of the area are inclusive and cut to the table: an area from row 2 to 9 in a table
    // of 8 inner rows visits rows 2 to 7. An area whose bottom lies above its top visits nothing.
    for (int r = std::max(0, static_cast<int>(area.top)); r <= area.bottom && r < table->GetInnerRowCount(); ++r)
        for (int c = std::max(0, static_cast<int>(area.left)); c <= area.right && c < table->GetColumnCount(); ++c) {
            CCell& cell = table->GetCell(r, c);
            if (cell.IsStore() && cell.IsNumeric() && !cell.GetText().empty())
                visit(cell);
        }
}

}  // namespace

namespace Query {

struct CDlgMoneyTransfer::Window {
    QueryDialog dialog;
    QListWidget* list;
    QLineEdit* divisor;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "138", QStringLiteral("金额转换"), std::move(onOk)),
          list(new QListWidget(&dialog)),
          divisor(NewQueryDialogEdit(&dialog, "1008"))
    {
        list->setObjectName(QStringLiteral("1007"));
        // The pattern lets in an empty edit but no sign, so reading the number and the test for
        // zero are left to OnOK.
        divisor->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), divisor));
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("除以"), &dialog));
        row->addWidget(divisor, 1);
        auto* buttons = new QHBoxLayout;
        const std::pair<const char*, const char*> choices[] = {{"5", "全选"}, {"6", "全清"}, {"1009", "反选"}};
        for (const auto& [id, text] : choices) {
            auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
            button->setObjectName(QString::fromLatin1(id));
            buttons->addWidget(button);
            const std::string which = id;
            QObject::connect(button, &QPushButton::clicked, &dialog, [this, which] { Tick(which); });
        }
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(list, 1);
        layout->addLayout(buttons);
        layout->addLayout(row);
        layout->addLayout(NewQueryDialogButtons(&dialog));
    }

    void Tick(const std::string& which)
    {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // 5 ticks, 6 unticks and 1009 inverts: for 1009 a ticked item fails the last test and
            // is cleared.
            const bool on = which == "5" || (which == "1009" && item->checkState() != Qt::Checked);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
};

CDlgMoneyTransfer::CDlgMoneyTransfer(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); }))
{
}

CDlgMoneyTransfer::~CDlgMoneyTransfer() = default;

QDialog* CDlgMoneyTransfer::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgMoneyTransfer::DoModal()
{
    Window& w = *m_pWindow;
    w.list->clear();
    if (m_pTable) {
        std::set<std::string> listed;
        ForEachMoneyCell(m_pTable, [&](CCell& cell) {
            // insert reports false for a text already listed, so just its first cell makes an
            // entry and the order stays that of the table.
            if (!listed.insert(cell.GetText()).second)
                return;
            auto* item = new QListWidgetItem(QString::fromStdString(cell.GetText()), w.list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        });
    }
    w.divisor->setText(QString::number(m_nDivisor));
    return w.dialog.Run();
}

void CDlgMoneyTransfer::OnOK()
{
    Window& w = *m_pWindow;
    int divisor = 0;
    if (!ReadQueryDialogInteger(w.divisor, INT32_MIN, INT32_MAX, divisor))
        return;
    if (divisor == 0) {
        RefuseQueryDialog("除数不能为0");
        return;
    }
    m_nDivisor = divisor;
    std::set<std::string> ticked;
    for (int i = 0; i < w.list->count(); ++i)
        if (w.list->item(i)->checkState() == Qt::Checked)
            ticked.insert(w.list->item(i)->text().toStdString());
    // Each cell is visited once, so a rewritten text is not divided again in the same pass. The
    // parentheses keep the expression whole: with 100, a+b becomes (a+b)/100. A divisor of 1 is
    // stored above but leaves the texts alone.
    if (divisor != 1 && !ticked.empty() && m_pTable)
        ForEachMoneyCell(m_pTable, [&](CCell& cell) {
            if (ticked.count(cell.GetText()))
                cell.SetText(Format("(%s)/%d", cell.GetText().c_str(), divisor));
        });
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Query
