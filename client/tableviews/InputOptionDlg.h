#pragma once

// Dialog 294 "选项": the task's data-entry options, pure data exchange. Its
// command (TableViewCommands.cpp) fills the members from the task options
// before DoModal and gives them to the task document after IDOK. Tests answer through s_pRunner in place of
// the window.

#include "client/document/TaskOptions.h"

struct CInputOptionDlg {
    CInputOptionDlg();

    // The options in the dialog's exchange order (TaskOptions.h); the
    // browse status is shown nowhere.
    TaskOptions options{};
    // Control 1321 "允许修改汇总结果": the inverse of bHzReadOnly.
    int bHzEditable = 0;
    // Control 1373: the task property "calculate.auto.whenTableSelected".
    bool bCalcWhenTableSelected = false;

    // Null shows the window.
    static int (*s_pRunner)(CInputOptionDlg& dialog);
    // IDOK (1) or IDCANCEL (2).
    int DoModal();

private:
    int RunWindow();
};
