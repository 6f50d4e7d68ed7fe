#pragma once

// The one menu bar of a host window, which every package of commands adds
// its menus to in turn: a main window's own bar, else the bar at the top of
// the window's layout, made by the first package that asks. A second bar
// would take the first one's place in the layout and hide its menus.

class QMenuBar;
class QWidget;

namespace AssetHost {

QMenuBar* WindowMenuBar(QWidget* window);

}  // namespace AssetHost
