#include "report/ui/OkDialog.h"

#include <QFont>
#include <QStringList>

#include "platform/ui/MessageSink.h"

namespace Report {

void SetChoiceDialogFont(QWidget* dialog, int points)
{
    static const bool substituted = [] {
        const QStringList faces{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
        for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
            QFont::insertSubstitutions(name, faces);
        return true;
    }();
    (void)substituted;
    dialog->setFont(QFont(QStringLiteral("宋体"), points));
}

int ChoiceDialogAnswer(int execResult)
{
    return execResult == QDialog::Accepted ? IDOK : IDCANCEL;
}

}  // namespace Report
