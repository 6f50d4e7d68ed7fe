#include "query/ui/QueryDialog.h"

#include <QFont>
#include <QLineEdit>

#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "query/ui/QueryNumberDialogs.h"
#include "report/ui/NumberField.h"

namespace Query {

QueryDialog::QueryDialog(QWidget* parent, const char* id, const QString& caption, std::function<void()> onOk)
    : QDialog(parent), m_onOk(std::move(onOk))
{
    setObjectName(QString::fromLatin1(id));
    setWindowTitle(caption);
    // "宋体" 9 points.
    QFont font(QStringList{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPointSize(9);
    setFont(font);
}

int QueryDialog::Run()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QBoxLayout* NewQueryDialogButtons(QueryDialog* dialog)
{
    return Report::NewOkCancelRow(dialog, QStringLiteral("确定"), QStringLiteral("取消"));
}

QLineEdit* NewQueryDialogEdit(QWidget* dialog, const char* id)
{
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QString::fromLatin1(id));
    return edit;
}

std::string QueryDialogText(const QLineEdit* field)
{
    return std::string(Text::Trim(field->text().toStdString()));
}

bool ReadQueryDialogInteger(QLineEdit* field, int low, int high, int& value)
{
    return Report::ReadNumberDialogInteger(field, low, high, kQueryNumberStyle, value);
}

void RefuseQueryDialog(const char* text)
{
    MessageBox(text, "", MB_ICONSTOP);
}

}  // namespace Query
