#include <clocale>

#include <QApplication>

#include "platform/printui/QtPrintDialogHost.h"
#include "platform/ui/qt/QtMessageSink.h"
#include "client/frame/QueryWindows.h"
#include "client/document/QuorbinDoc.h"
#include "client/frame/QuorbinApp.h"
#include "client/tableviews/InputChildFrame.h"
#include "client/exchange/QuarneWebService.h"
#include "platform/ui/qt/ClipboardQt.h"
#include "platform/ui/qt/ProgramStartUp.h"
#include "platform/ui/qt/WaitCursorQt.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Qt takes the user's locale for everything; numbers in files, cells and
    // the C formatting functions must keep "." as the decimal point.
    std::setlocale(LC_NUMERIC, "C");
    StartProgramLook(ProgramKind::ReportClient);
    QtMessageSink messages("报表录入端");
    SetMessageSink(&messages);
    QtWaitCursorSink waitCursor;
    SetWaitCursorSink(&waitCursor);
    InstallQtClipboard();
    // Qt's print dialogs, whose destinations always hold a PDF file.
    QtPrintDialogHost printDialogs;
    SetPrintDialogHost(&printDialogs);
    CQuorbinApp app;
    // The data-entry window.
    app.SetInputFrameFactory([](CQuorbinDoc& document) { return new Quarne::CInputChildFrame(document); });
    // The query result window (40441, 1124) with its panes.
    app.SetFrameInstaller([&app](CMainFrame& frame) {
        Quarne::InstallQueryResultWindow(frame, [&app] { return app.GetTaskDocument(); });
    });
    int result = 0;
    if (app.InitInstance())
        result = QApplication::exec();
    app.ExitInstance();
    // Requests stopped by the user end within one time-out.
    QuarneWebService::JoinAbandonedWorkers();
    SetPrintDialogHost(nullptr);
    SetWaitCursorSink(nullptr);
    SetMessageSink(nullptr);
    return result;
}
