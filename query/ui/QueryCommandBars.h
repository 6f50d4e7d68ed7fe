#pragma once

// The menus and toolbars of the query windows in the client's command bars
// (the main window the query environment holds): menus 509 (design) and
// 448 (result), toolbars "Query.toolbar.509" "标准", ".144" "设计", ".515"
// "编辑", ".139" "缩放" of the design and ".448" "标准", ".514" "编辑" of the
// result; the zoom bar is one bar shown by both kinds. Every action is
// named by its command ID. Bars are made once and shown again later; a
// query window that is left hides them all.

#include "query/QueryExport.h"

class CTaskTime;
class CTaskTimeManager;
class QComboBox;
class QMainWindow;
class QToolBar;

namespace Query {

struct DesignBars {
    QToolBar* standard = nullptr;
    QToolBar* design = nullptr;
    QToolBar* edit = nullptr;
    QToolBar* zoom = nullptr;
};

// Menu 509 and the four design bars; the serial-count combo 32816 is made
// anew, empty, each time; the period label 32810 gets the caption of the
// period each time (hidden for a task of one period).
QUERY_API DesignBars UpdateTemplateQuery(QMainWindow* bars, const CTaskTime* time, const CTaskTimeManager* manager);
// Menu 448 and the three result bars.
QUERY_API void UpdateResultQuery(QMainWindow* bars);
// Hides every bar of the query windows.
QUERY_API void HideQueryToolBars(QMainWindow* bars);
QUERY_API QToolBar* FindQueryToolBar(QMainWindow* bars, unsigned id);
// The zoom combo 32804 of bar 139, or null.
QUERY_API QComboBox* FindZoomCombo(QMainWindow* bars);
// The split button 32600 shows the icon of the display content.
QUERY_API void SetDisplayContentIcon(QMainWindow* bars, int content);

}  // namespace Query
