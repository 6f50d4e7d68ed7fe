#pragma once

// The common module's dialogs on the card window's menu 工具:
// "选择设备..." (the chooser over the form "设备选择"), "撤销报废..." (the
// revoke of scrapping records over "撤销报废"; the card reads its records
// again after a revoke), "设备浏览..." (the card browser over "设备浏览",
// ordered by sbid) and "设备清单..." (EquipListWindow.h). Each action's
// objectName is its caption.

class CCardWindow;
class Properties;

namespace AssetHost {

void InstallToolDialogCommands(CCardWindow& card);

// The settings the chooser and the revoke dialog of the menu are opened
// with.
void ChooserSettings(Properties& settings);
void RevokeSettings(Properties& settings);

void OnChooseEquipment(CCardWindow& card);
void OnRevokeScrapping(CCardWindow& card);
void OnBrowseEquipment(CCardWindow& card);
void OnEquipmentList(CCardWindow& card);

}  // namespace AssetHost
