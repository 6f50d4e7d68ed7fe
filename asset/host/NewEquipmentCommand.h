#pragma once

// 工具 → 新增设备... of the card window: the input form "设备录入" of a new
// record; once it is saved the card reads its records again.

class CCardWindow;

namespace AssetHost {

void InstallNewEquipmentCommand(CCardWindow& card);

}  // namespace AssetHost
