#pragma once

// The designer's toolbars, for every window that designs a layout:
// "自定义图形" (objectName "153", left) and "对齐" ("146", bottom), each
// button a QAction named by its command and bound to the window's router,
// the tool texts as tool tips. The bars neither move nor close.

#include <memory>

class CommandRouter;
class QObject;
class QMainWindow;

namespace ZelkorPrint {

// Without barcodes (the report client's designer) the shape bar is "130"
// and has no barcode button.
void AddDesignBars(QMainWindow& window, CommandRouter& router, bool barcodes = true);
// An event filter for the page: the buttons follow the layout and the
// selection after each click, double click and key.
std::unique_ptr<QObject> NewDesignInputWatch(CommandRouter& router);

} // namespace ZelkorPrint
