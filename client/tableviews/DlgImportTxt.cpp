/*
 * Lets the user pick a float template row and a start line for a text import. DoModal fills the
 * controls from the public fields through OnInitDialog, then runs the dialog; OnOK checks the
 * input, writes the fields and closes the dialog only when everything passed.
 */
#include "client/tableviews/DlgImportTxt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/ZmRC.h"
#include "table/ZmRCArray.h"

namespace Quarne {

struct CDlgImportTxt::Window {
    // The dialog is declared first because the controls after it are built as its children.
    TableDialog dialog;
    QComboBox* rows;
    QLineEdit* start;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "546", QStringLiteral("导入文本选项："), std::move(onOk)),
          rows(new QComboBox(&dialog)),
          start(NewTableDialogEdit(&dialog, "1903"))
    {
        rows->setObjectName(QStringLiteral("1482"));
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("浮动模板行："), &dialog), 0, 0);
        grid->addWidget(rows, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("源数据开始行："), &dialog), 1, 0);
        grid->addWidget(start, 1, 1);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CDlgImportTxt::CDlgImportTxt(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

CDlgImportTxt::~CDlgImportTxt() = default;

QDialog* CDlgImportTxt::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CDlgImportTxt::DoModal()
{
    OnInitDialog();
    return m_pWindow->dialog.Run();
}

bool CDlgImportTxt::OnInitDialog()
{
    Window& w = *m_pWindow;
    // Emptied first, so a second DoModal does not list the rows twice.
    w.rows->clear();
    w.start->setText(QString::number(m_nStartLine));
    if (!m_pTable)
        return true;
    const ZmRCArray& rows = m_pTable->GetRowArray();
    for (int i = 0; i < rows.GetSize(); ++i) {
        if (!rows.GetAt(i).IsFloatTempl())
            continue;
        const int order = rows.GetOrder(i);
        // The logical row number is kept as the item's data as well as shown: row 5 reads "~5" and
        // carries 5, so OnOK need not parse the text.
        w.rows->addItem(QString::fromStdString(Format("~%d", order)), order);
    }
    if (w.rows->count() > 0)
        w.rows->setCurrentIndex(0);
    return true;
}

void CDlgImportTxt::OnOK()
{
    Window& w = *m_pWindow;
    // The start line as typed; its range is checked last, as the dialog's
    // own check on closing did.
    bool number = false;
    const int start = w.start->text().trimmed().toInt(&number);
    // The index is -1 when the table has no float template row, so such a table cannot be
    // confirmed.
    if (w.rows->currentIndex() < 0 || !m_pTable) {
        MessageBox("没有选择浮动模板行!", "", MB_ICONERROR);
        return;
    }
    const int order = w.rows->currentData().toInt();
    // Goes from logical to physical row, takes one off, and then to the float row. The field is
    // set before the start line is checked, so it may change while the dialog stays open.
    m_nTemplateRow = m_pTable->OriPhyRowToFloatRow(m_pTable->LogicRowToPhyRow(order) - 1);
    // Catches only real numbers below 1, such as 0 or -3. Text such as "abc" leaves number false
    // and, like 101, goes on to the reader below, which is given the range 1 to 100.
    if (number && start <= 0) {
        MessageBox("开始行错误", "", MB_ICONERROR);
        return;
    }
    if (!ReadTableDialogInteger(w.start, 1, 100, m_nStartLine))
        return;
    w.dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
