#pragma once

// What the editor core's tests share: one application for the run, a plain
// widget that hosts an editor window, and reading the control's state back
// through its messages.

#include <QApplication>
#include <QWidget>

#include <memory>
#include <string>

#include <Qsci/qsciscintilla.h>

#include "common/scintilla/ScintillaWndCore.h"

namespace ScintillaTest {

using Sci = QsciScintillaBase;

// An editor window in a host widget of 800 x 600, created and set up as an
// owner does it.
struct HostedEditor {
    explicit HostedEditor(const ScintillaCore::ScintillaOptions& options = {}, bool init = true)
        : window(options)
    {
        host.resize(800, 600);
        window.Create("editor", ScintillaCore::WND_STYLE_VISIBLE | ScintillaCore::WND_STYLE_BORDER,
                      CRect(0, 0, 800, 600), &host, 1034);
        if (init)
            window.Init();
    }
    long Send(unsigned message, unsigned long wParam = 0, long lParam = 0)
    {
        return window.SendEditor(message, wParam, lParam);
    }
    QWidget host;
    ScintillaCore::CScintillaWndCore window;
};

}  // namespace ScintillaTest
