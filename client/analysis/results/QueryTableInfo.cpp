/*
 * Asks for a query table's name and ID in a modal dialog and hands them back only when both pass
 * the checks. DoModal copies the two public strings into the edits and OnOK copies the edits back,
 * so a cancelled dialog leaves the caller's strings as they were.
 */
#include "client/analysis/results/QueryTableInfo.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "client/analysis/results/QueryDoc.h"
#include "client/tableviews/TableDialog.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

struct CQueryTableInfo::Window {
    // Declared before the edits because members are initialised in declaration order and both
    // edits are created on this dialog.
    TableDialog dialog;
    QLineEdit* name;
    QLineEdit* id;

    Window(QWidget* parent, std::function<void()> onOk)
        : dialog(parent, "517", QStringLiteral("查询表信息："), std::move(onOk)),
          name(NewTableDialogEdit(&dialog, "1525")), id(NewTableDialogEdit(&dialog, "1526"))
    {
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("表名称："), name);
        form->addRow(QStringLiteral("表ID标识："), id);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(form);
        layout->addLayout(NewTableDialogButtons(&dialog));
    }
};

CQueryTableInfo::CQueryTableInfo(QWidget* parent)
    : m_pWindow(std::make_unique<Window>(parent, [this] { (void)OnOK(); }))
{
}

// Defaulted here, where Window is complete, as unique_ptr needs to delete it.
CQueryTableInfo::~CQueryTableInfo() = default;

QDialog* CQueryTableInfo::GetSafeHwnd() const
{
    return &m_pWindow->dialog;
}

int CQueryTableInfo::DoModal()
{
    m_pWindow->name->setText(QString::fromStdString(m_strTableName));
    m_pWindow->id->setText(QString::fromStdString(m_strTableID));
    return m_pWindow->dialog.Run();
}

bool CQueryTableInfo::OnOK()
{
    Window& w = *m_pWindow;
    const std::string name = TableDialogText(w.name);
    const std::string id = TableDialogText(w.id);
    if (name.empty()) {
        MessageBox("表名称不能为空，请填写!", "", MB_ICONERROR);
        w.name->setFocus();
        return false;
    }
    if (id.empty()) {
        MessageBox("表ID不能为空，请填写!", "", MB_ICONERROR);
        w.id->setFocus();
        return false;
    }
    if (m_pDocument != nullptr && m_pDocument->IsTableIDUsed(id, false)) {
        MessageBox("有相同的表ID，请重新填写!", "", MB_ICONERROR);
        // Selects up to 100 characters from the start, so typing replaces a repeated ID such as
        // "T01" whole.
        w.id->setSelection(0, 100);
        w.id->setFocus();
        return false;
    }
    // Stored only after the three checks; a refusal has returned by now with the dialog still
    // open.
    m_strTableName = name;
    m_strTableID = id;
    w.dialog.Close(QDialog::Accepted);
    return true;
}

}  // namespace Quarne
