// AssetHost [--card=<form> | --query=<type>] <launch parameter>: starts an
// asset program as the asset console would, with
// "user\password\yyyymmdd\module", and shows the card window of the named
// table form with the table tools, or the query window of the query-setting
// type through the query module.

#include <clocale>

#include <QApplication>

#include <string>

#include "asset/common/CommonApp.h"
#include "asset/host/CardMenus.h"
#include "asset/host/CardWindow.h"
#include "asset/host/QueryMainWindow.h"
#include "asset/print/AssetPrintServices.h"
#include "asset/print/PrintTableManager.h"
#include "platform/printui/QtPrintDialogHost.h"
#include "platform/ui/qt/ProgramStartUp.h"
#include "platform/ui/qt/QtFileDialog.h"
#include "platform/ui/qt/QtMessageSink.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt takes the user's locale for everything; numbers in files, cells and
    // the C formatting functions must keep "." as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("AssetHost"));
    StartProgramLook(ProgramKind::AssetHost);
    // Message boxes without a caption of their own carry the product's
    // name, as the about box names it; the program's name stays for its
    // settings.
    QtMessageSink sink("资产管理");
    SetMessageSink(&sink);
    // File dialogs open over the window the user works in.
    QtFileDialog files;
    FileDialogSink* const noFiles = SetFileDialogSink(&files);
    // Qt's print dialogs, whose destinations always hold a PDF file.
    QtPrintDialogHost printDialogs;
    SetPrintDialogHost(&printDialogs);

    std::string form = "设备卡片";
    std::string queryType;
    bool query = false;
    for (const QString& argument : QApplication::arguments()) {
        if (argument.startsWith(QStringLiteral("--card=")))
            form = argument.mid(7).toStdString();
        if (argument.startsWith(QStringLiteral("--query="))) {
            queryType = argument.mid(8).toStdString();
            query = true;
        }
    }

    CCommonApp app;
    const auto finish = [noFiles] {
        SetPrintDialogHost(nullptr);
        SetFileDialogSink(noFiles);
        SetMessageSink(nullptr);
    };
    if (!app.InitInstance()) {
        finish();
        return 1;
    }
    // The print window's grid, unit names and script engine: the
    // connection settings are read by now.
    Pelandro::InstallAssetPrintServices();
    int code = 1;
    if (query) {
        AssetHost::CQueryMainWindow window;
        window.resize(1024, 768);
        window.show();
        if (window.OpenQuery(queryType))
            code = application.exec();
    } else {
        CCardWindow window;
        if (window.Open(form)) {
            AssetHost::InstallCardMenus(window);
            window.resize(1024, 768);
            window.show();
            code = application.exec();
        }
    }
    // The print templates and their models go before the connection.
    Pelandro::CPrintTableManager::DestroyInstance();
    app.ExitInstance();
    finish();
    return code;
}
