#pragma once

// The menus of the host's card window, as the program shows them, in this
// order: 编辑, 窗口风格 and 工具 (the table tools, CardCommands.h; 设备目录,
// CatalogPane.h; 新增设备..., NewEquipmentCommand.h; 选择设备..., 撤销报废...,
// 设备浏览..., 设备清单..., ToolDialogCommands.h), 单位 and 设备盘点
// (UnitCommands.h), 查询(&Q) (QueryMainWindow.h), 数据库维护(&D)
// (MaintenanceCommands.h), 打印(&P) (CardPrintCommands.h), 财务(&F)
// (FinanceModuleHost.h), all on the card's one menu bar.

class CCardWindow;

namespace AssetHost {

void InstallCardMenus(CCardWindow& card);

}  // namespace AssetHost
