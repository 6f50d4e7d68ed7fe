#pragma once

// The client's print preview of a table view, which is at the same time the
// designer of the table's print layout: the application-modal window
// "打印预览" with the preview bar "274", the toolbars "自定义图形" ("130")
// and "对齐" ("146") and the layout designer over the view's pages. Its
// "打印(&P)" closes it and then prints from the view (57607).

#include <functional>

class CommandRouter;
class QMainWindow;

namespace ZelkorPrint {
class CMyPreviewView;
}

namespace Quarne {

class CBaseView;

// The main window's preview switch around the designer. Entering gives the
// preview window the designer's toolbars "自定义图形" ("130") and "对齐"
// ("146") and puts the main window into preview; leaving takes it out
// again. Every Enter is followed by a Leave, however the preview ends.
class IPrintPreviewModeHost {
public:
    virtual ~IPrintPreviewModeHost() = default;
    virtual void EnterPrintPreview(QMainWindow& preview, CommandRouter& router) = 0;
    virtual void LeavePrintPreview() = 0;
};

// Set by the program while its main window lives; without one the designer
// gives its window the toolbars itself.
void SetPrintPreviewModeHost(IPrintPreviewModeHost* host);

// Opens the designer over the view's current table and returns once it has
// closed.
void RunPrintDesigner(CBaseView& view);

// Sets the table views' 57609 to the designer and the designer's page setup
// and clipboard to the client's.
void InstallPrintDesigner();

// When set, the open designer goes to it rather than waiting for its close
// (tests drive the window through it).
extern std::function<void(QMainWindow& window, ZelkorPrint::CMyPreviewView& preview, CommandRouter& router)>
    g_printDesignerRunner;

}  // namespace Quarne
