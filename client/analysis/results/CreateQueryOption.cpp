/*
 * Asks for the size, ID and name of a new query table and checks them. The public members carry
 * the values in and out: DoModal copies them to the edits, and OnOK, called from the dialog's OK,
 * copies them back once the checks have passed. The test for a used ID is a separate function,
 * because changing the ID of an existing table needs it too.
 */
#include "client/analysis/results/CreateQueryOption.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "client/analysis/results/QueryDoc.h"
#include "client/tableviews/TableDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

namespace Quarne {

// skipIndex is the place of a table that may keep its ID while it is edited; -1 equals no index,
// so every table is compared. The wanted ID is trimmed first: " Table1 " collides with "TABLE1".
bool IsTableIDTaken(const CQueryDoc& document, const std::string& id, int skipIndex)
{
    const std::string wanted(Text::Trim(id));
    const std::vector<CTable*>& tables = document.GetTables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (static_cast<int>(i) != skipIndex && Text::EqualsNoCase(tables[i]->GetTableID(), wanted))
            return true;
    return false;
}

struct CCreateQueryOption::Window {
    // Declared first because members are built in this order and the edits take the dialog as
    // their parent.
    TableDialog dialog;
    QLineEdit* rows;
    QLineEdit* cols;
    QLineEdit* id;
    QLineEdit* name;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "514", QStringLiteral("创建查询"), std::move(onOk)),
          rows(NewTableDialogEdit(&dialog, "1521")), cols(NewTableDialogEdit(&dialog, "1048")),
          id(NewTableDialogEdit(&dialog, "1531")), name(NewTableDialogEdit(&dialog, "1530"))
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("行数："), rows);
        form->addRow(QStringLiteral("列数："), cols);
        form->addRow(QStringLiteral("表ID："), id);
        form->addRow(QStringLiteral("表名称："), name);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CCreateQueryOption::CCreateQueryOption(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { (void)OnOK(); }))
{
}

// Defined here, where Window is complete, since unique_ptr needs the full type to delete it.
CCreateQueryOption::~CCreateQueryOption() = default;

QDialog* CCreateQueryOption::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

void CCreateQueryOption::UpdateControls()
{
    Window& w = *m_pWindow;
    w.rows->setText(QString::number(m_nRows));
    w.cols->setText(QString::number(m_nCols));
    w.id->setText(QString::fromStdString(m_strTableID));
    w.name->setText(QString::fromStdString(m_strTableName));
}

int CCreateQueryOption::DoModal()
{
    if (s_pRunner != nullptr)
        return s_pRunner(*this);
    UpdateControls();
    return m_pWindow->dialog.Run();
}

bool CCreateQueryOption::OnOK()
{
    Window& w = *m_pWindow;
    int rows = 0, cols = 0;
    // The || stops at the first number refused, so the columns are read only after the rows are in
    // range.
    if (!ReadTableDialogInteger(w.rows, 1, 200, rows) || !ReadTableDialogInteger(w.cols, 1, 200, cols))
        return false;
    const std::string id(Text::Trim(TableDialogText(w.id)));
    const std::string name(Text::Trim(TableDialogText(w.name)));
    if (id.empty()) {
        MessageBox("表ID不能为空，请填写!", "", MB_ICONERROR);
        w.id->setFocus();
        return false;
    }
    if (name.empty()) {
        MessageBox("表名称不能为空，请填写!", "", MB_ICONERROR);
        w.name->setFocus();
        return false;
    }
    if (m_pDocument != nullptr && IsTableIDTaken(*m_pDocument, id, -1)) {
        MessageBox("有相同的表ID，请重新填写!", "", MB_ICONERROR);
        w.id->setSelection(0, 100);
        w.id->setFocus();
        return false;
    }
    // Reached only when every check has passed, so a refused OK leaves the members as they were.
    m_nRows = rows;
    m_nCols = cols;
    m_strTableID = id;
    m_strTableName = name;
    w.dialog.Close(QDialog::Accepted);
    return true;
}

}  // namespace Quarne
