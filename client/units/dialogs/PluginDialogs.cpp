// The dialogs of the task-data plug-in commands: the source folder, the
// source database when several hold the cover table, and the units of the
// source's cover file in the unit dialog. The command itself is the task
// document's; UnitCommands::Install hands it these.

#include <string>
#include <vector>

#include <QInputDialog>
#include <QStringList>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskPluginDialogs.h"
#include "client/units/UnitTreeBuilder_LoadDBF.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/units/dialogs/UnitCommands.h"
#include "common/config/Config.h"
#include "common/fileutil/ui/DirectoryDialog.h"
#include "platform/ui/MessageSink.h"

namespace UnitCommands {

namespace {

int ChooseDatabase(const std::vector<std::string>& names)
{
    QStringList items;
    for (const std::string& name : names)
        items << QString::fromStdString(name);
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(nullptr, QStringLiteral("请选择要导入的数据库"), QString(), items, 0, false, &ok);
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

int ChooseUnits(CQuorbinDoc& document, DbfCore::DfDbaseFile& cover, const std::string& prefix,
                std::set<std::string>& chosen)
{
    CUnitTreeBuilder_LoadDBF builder(document.GetConfig(), prefix);
    builder.SetDBFFile(&cover);
    builder.Build();
    CDlgUnitSel dialog;
    dialog.m_pDocument = &document;
    dialog.builder = &builder;
    const int answer = dialog.DoModal();
    if (answer == IDOK)
        chosen = dialog.selUnits;
    return answer;
}

}  // namespace

void InstallPluginDialogs()
{
    CTaskPluginDialogs::s_pChooseFolder = &getDirectory;
    CTaskPluginDialogs::s_pChooseDatabase = &ChooseDatabase;
    CTaskPluginDialogs::s_pChooseUnits = &ChooseUnits;
}

}  // namespace UnitCommands
