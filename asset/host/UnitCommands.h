#pragma once

// The host's unit commands, added to a window's menu bar (made when the
// window has none): the menu "单位" with "设置使用单位..." (the top unit)
// and "单位选择..." (ticking units into the window's selection), and
// "设备盘点", which opens the inventory records (with its "打印(&P)").

#include <set>
#include <string>

class CInventoryWindow;
class QWidget;

namespace AssetHost {

void InstallUnitCommands(QWidget* window);

// The window's unit selection (decimal ids, "0" the inventory); null
// before InstallUnitCommands.
std::set<std::string>* SelectedUnits(QWidget* window);

// Opens "设备盘点" as a window of its own, deleted when closed; null after
// a message when the form cannot be read.
CInventoryWindow* OpenInventory(QWidget* owner);

}  // namespace AssetHost
