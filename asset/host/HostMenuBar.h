#pragma once

// The one menu bar of a host window, which every package of commands adds
// its menus to in turn: a main window's own bar, else the bar at the top of
// the window's layout, made by the first package that asks. A second bar
// would take the first one's place in the layout and hide its menus.

#include <functional>

class QMenu;
class QMenuBar;
class QWidget;

namespace AssetHost {

QMenuBar* WindowMenuBar(QWidget* window);
// The menu of that title on the window's bar, added at its end when no
// package has made it yet.
QMenu* WindowMenu(QWidget* window, const char* title);

// Runs the body of a command, a button or a pane's signal. Nothing may
// leave a Qt slot: a database error (the server gone away) or a value
// that does not convert shows its own text, anything else "未知错误.", and
// the window stays as it was, usable for the next action.
void RunCommand(const std::function<void()>& body);

}  // namespace AssetHost
