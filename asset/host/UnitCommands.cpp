/*
 * Gives a window its unit menu and the stock-taking command, and keeps the set of units ticked
 * there. The set lives in a QObject child of the window, which is found again by its object name;
 * that child is both the storage and the sign that the commands are installed. Inventory windows
 * opened from here are independent and delete themselves when closed.
 */
#include "asset/host/UnitCommands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/UnitManagerForTrans.h"
#include "asset/commonlib/database/ui/DlgSelectUnit.h"
#include "asset/host/CardPrintCommands.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/InventoryWindow.h"
#include "asset/host/TemplatePrintCommands.h"

namespace AssetHost {

namespace {

// What the commands keep for their window.
class UnitCommandState : public QObject {
public:
    // The class has no Q_OBJECT, so findChild tells it from other children by this name; no other
    // direct child of the window may use it.
    explicit UnitCommandState(QWidget* window) : QObject(window) { setObjectName(QStringLiteral("unitCommands")); }
    std::set<std::string> units;
};

// Takes a QWidget so that it serves both a menu and the menu bar. QWidget::addAction does not take
// ownership, hence the explicit parent.
QAction* UnitCommandsAction(QWidget* menu, const char* text)
{
    auto* action = new QAction(QString::fromUtf8(text), menu);
    action->setObjectName(QString::fromUtf8(text));
    menu->addAction(action);
    return action;
}

}  // namespace

std::set<std::string>* SelectedUnits(QWidget* window)
{
    // Direct children only, so the state of a nested window is not taken for this one's.
    auto* state = window ? window->findChild<UnitCommandState*>(QStringLiteral("unitCommands"),
                                                                Qt::FindDirectChildrenOnly)
                         : nullptr;
    return state ? &state->units : nullptr;
}

CInventoryWindow* OpenInventory(QWidget* owner)
{
    auto* inventory = new CInventoryWindow();
    inventory->setAttribute(Qt::WA_DeleteOnClose);
    if (!inventory->Open()) {
        // WA_DeleteOnClose acts only on closing, and this window was never shown.
        delete inventory;
        return nullptr;
    }
    InstallPrintCommands(*inventory);
    // Installed second, because the template items follow the print window's items in the same
    // menu.
    InstallTemplatePrintCommands(*inventory);
    if (owner)
        inventory->resize(owner->size());
    inventory->show();
    return inventory;
}

void InstallUnitCommands(QWidget* window)
{
    // A second call for the same window does nothing, which keeps the menus from appearing twice.
    if (!window || SelectedUnits(window))
        return;
    auto* state = new UnitCommandState(window);
    QMenuBar* bar = WindowMenuBar(window);
    QMenu* units = bar->addMenu(QStringLiteral("单位"));
    units->setObjectName(QStringLiteral("单位"));
    QObject::connect(UnitCommandsAction(units, "设置使用单位..."), &QAction::triggered, window,
                     [] { RunCommand([] { CUnitManagerForTrans::GetInstance()->ShowAddUnitDlg(); }); });
    QObject::connect(UnitCommandsAction(units, "单位选择..."), &QAction::triggered, window, [window, state] {
        RunCommand([window, state] {
            Tessilon::CDlgSelectUnit dialog(window);
            dialog.Init(COMMON::CEquipCoreEngine::GetInstance()->GetUnitManager());
            // The dialog works on the window's own set, so the selection lasts from one opening to
            // the next.
            dialog.SetSelUnitSet(&state->units);
            dialog.DoModal();
        });
    });
    QObject::connect(UnitCommandsAction(bar, "设备盘点"), &QAction::triggered, window,
                     [window] { RunCommand([window] { OpenInventory(window); }); });
}

}  // namespace AssetHost
