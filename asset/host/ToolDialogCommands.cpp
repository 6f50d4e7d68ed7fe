/*
 * Puts four actions on a card window's menu and runs the dialog behind each one modally.
 * Installing pairs a caption with a plain handler function; a click passes through RunCommand to
 * that handler, and the three dialogs take their connection, dictionaries and units from the
 * equipment engine singleton. The chooser and the revoke dialog share one template and differ in
 * dialog class, form and settings. Picked ids come back through a set that the handler owns, and
 * the revoke handler uses them to decide on a reload.
 */
#include "asset/host/ToolDialogCommands.h"

#include <set>
#include <string>

#include <QAction>
#include <QMenu>

#include "asset/common/DlgCardBrowse.h"
#include "asset/common/DlgChoose.h"
#include "asset/common/DlgUndo.h"
#include "asset/common/EquipCoreEngine.h"
#include "asset/commonlib/database/CloseAccountDateFactory.h"
#include "asset/host/CardWindow.h"
#include "asset/host/EquipListWindow.h"
#include "asset/host/HostMenuBar.h"
#include "asset/host/demo/AssetDemoDatabase.h"
#include "platform/ui/MessageSink.h"
#include "table/Properties.h"

namespace AssetHost {

namespace {

ICloseAccountDate* FinanceMonth()
{
    return CloseAccountDateFactory::getInstance()->getCloseAccountDate(0);
}

// The chooser or the revoke dialog over a form of the demo's, run to its
// end; Cancel after the message when the form is missing or no pick list.
template <class Dialog>
int RunChooser(CCardWindow& card, const char* form, Properties& settings, std::set<std::string>& keys)
{
    COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
    Dialog dialog(core->GetConnection(), core->GetDictFactory(), core->GetUnitManager(), FinanceMonth(), &card);
    // Set before InitTable and DoModal. The set belongs to the caller, so its contents are still
    // there after the dialog is destroyed on return.
    dialog.m_pSelectedIDs = &keys;
    if (!dialog.InitTable(form, &settings)) {
        MessageBox(std::string("没有找到表单") + form, {}, MB_OK | MB_ICONERROR);
        return QDialog::Rejected;
    }
    return dialog.DoModal();
}

void AddToolAction(CCardWindow& card, const char* caption, void (*handler)(CCardWindow&))
{
    QAction* action = WindowMenu(&card, "工具")->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromUtf8(caption));
    // The menu already owns the action; this also lists it among the window's own actions.
    card.addAction(action);
    // With the card as context the connection ends when the window is destroyed, so the captured
    // reference is not used after that.
    QObject::connect(action, &QAction::triggered, &card, [&card, handler] {
        RunCommand([&card, handler] { handler(card); });
    });
}

}  // namespace

void ChooserSettings(Properties& settings)
{
    settings.SetString("id", "sbid");
    settings.SetString("caption", "选择设备");
    settings.SetString("note", "勾选设备后按确定");
    // Only the chooser names a condition form; RevokeSettings leaves this key unset.
    settings.SetString("condition_table", AssetDemo::kConditionForm);
}

void RevokeSettings(Properties& settings)
{
    settings.SetString("id", "sbid");
    settings.SetString("caption", "撤销报废");
    settings.SetString("note", "勾选要撤销报废的设备");
}

void OnChooseEquipment(CCardWindow& card)
{
    Properties settings;
    ChooserSettings(settings);
    std::set<std::string> keys;
    (void)RunChooser<CDlgChoose>(card, AssetDemo::kChooserForm, settings, keys);
}

void OnRevokeScrapping(CCardWindow& card)
{
    Properties settings;
    RevokeSettings(settings);
    std::set<std::string> keys;
    // Confirming with nothing ticked changes no record, so the card is reloaded only for a
    // non-empty set.
    if (RunChooser<CDlgUndo>(card, AssetDemo::kRevokeForm, settings, keys) == QDialog::Accepted && !keys.empty())
        (void)card.Reload();
}

void OnBrowseEquipment(CCardWindow& card)
{
    COMMON::CEquipCoreEngine* core = COMMON::CEquipCoreEngine::GetInstance();
    CDlgCardBrowse dialog(AssetDemo::kBrowseForm, "", "order by sbid", 0, &card);
    Properties settings;
    settings.SetString("sbid", "");
    dialog.Init(core->GetUnitManager(), core->GetConnection(), core->GetDictFactory(), settings);
    (void)dialog.DoModal();
}

void OnEquipmentList(CCardWindow& card)
{
    CEquipListWindow window(&card);
    if (!window.Open())
        return;
    // Or-ing the flag in keeps the other window state bits.
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    (void)window.exec();
}

void InstallToolDialogCommands(CCardWindow& card)
{
    AddToolAction(card, "选择设备...", &OnChooseEquipment);
    AddToolAction(card, "撤销报废...", &OnRevokeScrapping);
    AddToolAction(card, "设备浏览...", &OnBrowseEquipment);
    AddToolAction(card, "设备清单...", &OnEquipmentList);
}

}  // namespace AssetHost
