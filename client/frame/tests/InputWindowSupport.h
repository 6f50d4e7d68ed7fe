#pragma once

// The program's data-entry window in screen tests: the factory the program
// installs, a guard that closes the windows before the document goes
// however the test ends, and the window "131" of the main frame.

#include <QWidget>

#include "client/document/QuorbinDoc.h"
#include "client/frame/QuorbinApp.h"
#include "client/tableviews/InputChildFrame.h"

namespace InputWindowTest {

inline void InstallInputWindow(CQuorbinApp& app)
{
    app.SetInputFrameFactory([](CQuorbinDoc& document) { return new Quarne::CInputChildFrame(document); });
}

struct AppExit {
    CQuorbinApp& app;
    ~AppExit() { app.ExitInstance(); }
};

inline Quarne::CInputChildFrame* FindInputWindow(QWidget* frame)
{
    Quarne::CInputChildFrame* window = nullptr;
    for (QWidget* named : frame->findChildren<QWidget*>(QStringLiteral("131")))
        if (auto* input = dynamic_cast<Quarne::CInputChildFrame*>(named))
            window = input;
    return window;
}

}  // namespace InputWindowTest
