// The program's file dialog shows each filter of a request once: a name
// that carries its patterns keeps them as written, a bare name gets them.

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/ui/qt/QtFileDialog.h"

TEST(QtFileDialog, EachFilterShowsItsPatternsOnce)
{
    static int argc = 1;
    static char name[] = "qt_file_dialog_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    FileDialogRequest request;
    request.open = false;
    request.filter = "电子表格文件(*.xlsx)|*.xlsx|所有文件 (*.*)|*.*|文本|*.txt;*.csv||";
    QStringList shown;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->nameFilters();
            dialog->reject();
        }
    });
    watch.start();
    QtFileDialog files;
    std::string path;
    EXPECT_FALSE(files.Show(request, path));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("电子表格文件(*.xlsx)"), QStringLiteral("所有文件 (*.*)"),
                                  QStringLiteral("文本 (*.txt *.csv)")}));
}
