/*
 * Gives a dialog its font by name, with four Windows family names falling back to two CJK
 * families.
 */
#include "client/frame/DialogFont.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

void InstallFontSubstitutions()
{
    // The static's initialiser runs at the first call only, however many dialogs ask.
    static const bool installed = [] {
        const QStringList families{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Micro Hei")};
        for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                                    QStringLiteral("NSimSun")})
            QFont::insertSubstitutions(name, families);
        return true;
    }();
    (void)installed;
}

void UseDialogFont(QWidget* dialog)
{
    InstallFontSubstitutions();
    dialog->setFont(QFont(QStringLiteral("宋体"), 9));
}
