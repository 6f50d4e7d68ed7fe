/*
 * Puts an action into the card window's tool menu that runs a modal input form and, if it was
 * accepted, reloads the card.
 */
#include "asset/host/NewEquipmentCommand.h"

#include <QAction>
#include <QMenu>

#include "asset/host/CardWindow.h"
#include "asset/host/FinanceModuleHost.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/InputForm.h"

namespace AssetHost {

void InstallNewEquipmentCommand(CCardWindow& card)
{
    QAction* action = WindowMenu(&card, "工具")->addAction(QString::fromUtf8("新增设备..."));
    action->setObjectName(QString::fromUtf8("新增设备..."));
    card.addAction(action);
    QObject::connect(action, &QAction::triggered, &card, [&card] {
        RunCommand([&card] {
            CInputForm form(&card);
            // The date guard is optional: without finance commands the form opens with none set.
            // The form is local to the handler, so each click starts afresh.
            if (CFinanceCommands* finance = FinanceCommandsOf(card))
                form.SetPurchaseDateGuard(
                    [finance](const std::string& date) { return finance->AllowsPurchaseDate(date); });
            if (form.Open("设备录入") && form.exec() == QDialog::Accepted)
                static_cast<void>(card.Reload());
        });
    });
}

}  // namespace AssetHost
