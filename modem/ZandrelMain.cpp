// The modem file-transfer program: one dialog, ended by closing it.

#include <QApplication>
#include <QLocale>

#include "modem/AboutZandrel.h"
#include "modem/ZandrelDlg.h"
#include "platform/fs/SettingsFolder.h"
#include "platform/ui/qt/ProgramStartUp.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtMessageSink.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("点对点传输"));
    InstallQtTranslations(QLocale::system());
    QApplication::setWindowIcon(ZandrelIcon());
    // Declared before the dialog and so destroyed after it: the sink object outlives the dialog.
    QtMessageSink messages("点对点传输");
    SetMessageSink(&messages);

    ZandrelOptions options;
    options.settingsFolder = Path::SettingsFolder();
    CZandrelDlg dialog(options);
    QtFileDialog files(&dialog);
    SetFileDialogSink(&files);
    dialog.exec();
    // Both sinks are pointers to locals of this function, so they are withdrawn before those
    // objects are destroyed. The dialog's result is not used; the exit code is 0 however it was
    // closed.
    SetFileDialogSink(nullptr);
    SetMessageSink(nullptr);
    return 0;
}
