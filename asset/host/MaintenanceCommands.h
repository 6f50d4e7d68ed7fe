#pragma once

// The card window's menu "数据库维护(&D)": backing up, restoring and
// initialising the database, exporting and importing the asset data, the
// annual upload package and its receipt, and one table as a DBF file.

class CCardWindow;

namespace AssetHost {

void InstallMaintenanceCommands(CCardWindow* card);

}  // namespace AssetHost
