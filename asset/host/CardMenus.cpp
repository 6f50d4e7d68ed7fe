/*
 * Equips a card window by calling the installer of each command group in turn. The order of the
 * calls is the order of the menus on the shared bar. CCardCommands comes first, as it makes the 工具
 * menu that some later groups add to.
 */
#include "asset/host/CardMenus.h"

#include "asset/host/CardCommands.h"
#include "asset/host/CardPrintCommands.h"
#include "asset/host/CardWindow.h"
#include "asset/host/MaintenanceCommands.h"
#include "asset/host/CatalogPane.h"
#include "asset/host/FinanceModuleHost.h"
#include "asset/host/NewEquipmentCommand.h"
#include "asset/host/QueryMainWindow.h"
#include "asset/host/TemplatePrintCommands.h"
#include "asset/host/ToolDialogCommands.h"
#include "asset/host/UnitCommands.h"

namespace AssetHost {

void InstallCardMenus(CCardWindow& card)
{
    new CCardCommands(card);  // owned by the card
    InstallCatalogPane(card);
    InstallNewEquipmentCommand(card);
    InstallToolDialogCommands(card);
    InstallUnitCommands(&card);
    InstallQueryCommands(&card);
    InstallMaintenanceCommands(&card);
    InstallPrintCommands(card);
    InstallTemplatePrintCommands(card);
    InstallFinanceCommands(card);
}

}  // namespace AssetHost
