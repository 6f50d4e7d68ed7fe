/*
 * Starts the Qt application, enters the event loop only when InitInstance succeeds, and detaches
 * the message sink after ExitInstance.
 */
#include <QApplication>

#include "client/app/ui/QtMessageSink.h"
#include "client/app/ui/QuorbinApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QtMessageSink messages;
    SetMessageSink(&messages);
    CQuorbinApp app;
    int result = 0;
    if (app.InitInstance())
        result = QApplication::exec();
    app.ExitInstance();
    SetMessageSink(nullptr);
    return result;
}
