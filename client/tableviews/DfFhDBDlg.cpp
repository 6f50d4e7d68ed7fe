/*
 * Holds the Qt widgets of the new-database dialog and the check made when OK is pressed. The
 * caller fills m_existing and m_strName before DoModal, which copies the name into the edit and
 * runs the dialog. The OK button calls OnOK, which closes the dialog only for a legal name that is
 * not yet taken.
 */
#include "client/tableviews/DfFhDBDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "client/tableviews/TableDialog.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/task/DfFhDB.h"

namespace Quarne {

struct DfFhDBDlg::Window {
    TableDialog dialog;
    QLineEdit* number;
    QLineEdit* name;

    // The dialog must stay the first member, because both edits are created with it while the
    // members are being initialised.
    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "130", QStringLiteral("新建数据库"), std::move(onOk)),
          number(NewTableDialogEdit(&dialog, "1000")),
          name(NewTableDialogEdit(&dialog, "1035"))
    {
        number->setReadOnly(true);
        auto* grid = new QGridLayout;
        grid->addWidget(new QLabel(QStringLiteral("序    号:"), &dialog), 0, 0);
        grid->addWidget(number, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("数据库名:"), &dialog), 1, 0);
        grid->addWidget(name, 1, 1);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(grid);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

DfFhDBDlg::DfFhDBDlg(QWidget* parent) : m_pWindow(std::make_unique<Window>(parent, [this] { OnOK(); })) {}

DfFhDBDlg::~DfFhDBDlg() = default;

QDialog* DfFhDBDlg::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int DfFhDBDlg::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strName));
    return m_pWindow->dialog.Run();
}

void DfFhDBDlg::OnOK()
{
    // The text is stored before the checks, so m_strName also holds a refused name, with the
    // blanks around it kept.
    m_strName = TableDialogText(m_pWindow->name);
    if (!DfFhDB::IsLegalDBName(m_strName))
        return;
    // Only the typed name is trimmed: " sales " becomes "SALES" and clashes with an existing
    // "Sales".
    const std::string wanted = Text::AsciiUpper(std::string(Text::Trim(m_strName)));
    for (const std::string& existing : m_existing) {
        if (Text::AsciiUpper(existing) != wanted)
            continue;
        MessageBox(std::string(Text::Trim(m_strName)) == "新数据库" ? " 该名称为系统保留名称。\n\n 请重新命名!"
                                                                    : " 已经有这个数据库。\n\n 请重新命名!",
                   "", MB_OK);
        return;
    }
    m_pWindow->dialog.Close(QDialog::Accepted);
}

}  // namespace Quarne
