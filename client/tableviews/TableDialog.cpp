/*
 * Builds the shared parts of the small table dialogs: the window, its button row, edits named by
 * ID, and readers that check a field. OK runs the owner's callback instead of closing the window,
 * so a callback that gets false from a reader simply returns and the dialog stays open. Close ends
 * the modal loop that Run started, and Run turns its result into IDOK or IDCANCEL.
 */
#include "client/tableviews/TableDialog.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/NumberField.h"

namespace Quarne {

TableDialog::TableDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk)
    : QDialog(parent), m_onOk(std::move(onOk))
{
    setObjectName(QString::fromLatin1(id));
    setWindowTitle(caption);
}

int TableDialog::Run()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QBoxLayout* NewTableDialogButtons(TableDialog* dialog, const QString& okText, const QString& cancelText)
{
    return Report::NewOkCancelRow(dialog, okText, cancelText);
}

QLineEdit* NewTableDialogEdit(QWidget* dialog, const char* id)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

bool ReadTableDialogInteger(QLineEdit* field, int low, int high, int& value)
{
    return Report::ReadNumberDialogInteger(field, low, high, {}, value);
}

bool ReadTableDialogNumber(QLineEdit* field, double low, double high, double& value)
{
    bool number = false;
    const double read = field->text().trimmed().toDouble(&number);
    if (!number || !(read >= low && read <= high)) {
        MessageBox(Format("请输入一个介于%g到%g之间的数", low, high), "", MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    value = read;
    return true;
}

std::string TableDialogText(const QLineEdit* field)
{
    return field->text().toStdString();
}

}  // namespace Quarne
