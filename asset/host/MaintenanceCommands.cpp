/*
 * Fills the card window's database menu and runs each item as a blocking dialog on the GUI thread.
 * Each click builds a new dialog and, for the commands, a command object writing to that dialog's
 * output; MaintenanceRun then configures the dialog and waits until it closes. Receiving a package
 * and exporting to DBF take their own paths, because they ask for a file first and report the
 * outcome in message boxes. Handlers that may have changed the database end by reloading the card,
 * so that it doesn't go on showing old records.
 */
#include "asset/host/MaintenanceCommands.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/MysqlppConnectionManager.h"
#include "asset/commonlib/maintenance/DbCommands.h"
#include "asset/commonlib/maintenance/DlgRunUpload.h"
#include "asset/commonlib/maintenance/DumpFiles.h"
#include "asset/commonlib/maintenance/MysqlToDBF.h"
#include "asset/commonlib/maintenance/StagedLoad.h"
#include "asset/common/AppManager.h"
#include "asset/host/CardWindow.h"
#include "asset/host/HostMenuBar.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"

using namespace Tessilon;

namespace AssetHost {

namespace {

// Names are separated by single blanks. Export and upload share this list and the marker, so both
// carry the same tables; import and receipt pass the same marker, so a change here has to suit
// both directions.
constexpr const char kMaintenanceTables[] = "equip_main danwei dic_sblb dic_syzk";
constexpr const char kMaintenanceMarker[] = "Z";

// A run dialog of the card window, titled by its menu text.
void MaintenanceRun(CCardWindow* card, CDlgRun& dialog, CDlgRun::CommandRun& command, const char* title, bool open,
                    const char* filter, const char* extension)
{
    // The dialog holds only the command's address. Callers therefore keep both as locals of one
    // handler and create the command second: it takes the dialog's output and is destroyed before
    // it.
    dialog.m_pCommand = &command;
    dialog.m_strTitle = title;
    dialog.m_bOpenFile = open;
    dialog.m_strFilter = filter;
    dialog.m_strDefExt = extension;
    // The flags are passed again because setParent with a parent alone clears the window flags,
    // which would embed the dialog in the card as a plain child widget.
    dialog.setParent(card, dialog.windowFlags() | Qt::Dialog);
    dialog.DoModal();
}

std::string MaintenanceDatabase()
{
    // Read at the time of the click, from a copy of the connection settings; "viredo" stands in
    // when they have no "database" entry.
    Properties settings;
    MysqlppConnectionManager::GetInstance()->CopySettings(settings);
    return settings.GetString("database", "viredo");
}

std::string MaintenanceReportFolder()
{
    // No separator is inserted, so the application path has to end with one.
    return CAppManager::GetInstance()->GetAppPath() + "report/";
}

// Asks for a table, then for a target file, and exports only when both are given. Cancelling
// either dialog ends the command without a message.
void MaintenanceExportDbf(CCardWindow* card)
{
    QStringList tables;
    try {
        // The connection is fetched inside the try, so a mysqlpp exception from connecting ends in
        // the same message box as one from the query.
        mysqlpp::Query query = MysqlppConnectionManager::GetInstance()->GetConnection()->query("SHOW TABLES");
        mysqlpp::StoreQueryResult rows = query.store();
        // A failed store can also come back as a result that tests false; throwing here leads both
        // kinds of failure to the one handler below.
        if (!rows)
            throw mysqlpp::BadQuery(query.error(), query.errnum());
        for (const mysqlpp::Row& row : rows)
            tables << QString::fromUtf8(row[0].data(), static_cast<qsizetype>(row[0].length()));
    } catch (const mysqlpp::Exception& error) {
        MessageBox(error.what(), {}, MB_OK | MB_ICONERROR);
        return;
    }
    QInputDialog chooser(card);
    chooser.setObjectName(QStringLiteral("导出表为DBF"));
    chooser.setWindowTitle(QStringLiteral("导出表为DBF"));
    chooser.setLabelText(QStringLiteral("表:"));
    chooser.setComboBoxItems(tables);
    chooser.setComboBoxEditable(false);
    // With no tables the chooser isn't shown at all. Since the box can't be edited, an accepted
    // text is one of the listed names.
    if (tables.isEmpty() || chooser.exec() != QDialog::Accepted)
        return;
    const std::string table = chooser.textValue().toStdString();
    FileDialogRequest request;
    request.open = false;
    request.filter = "DBF文件(*.dbf)|*.dbf||";
    request.defaultExt = "dbf";
    // The suggestion follows the chosen table: "danwei" gives "danwei.dbf".
    request.fileName = table + ".dbf";
    std::string path;
    if (!GetFileName(request, path))
        return;
    CMysqlToDBF exporter;
    // There are three outcomes: false is a failure, true with a non-empty error text is a finished
    // export with a remark that is appended to the message, and true with an empty text is plain
    // success.
    if (!exporter.Excute(table, path))
        MessageBox(exporter.GetLastError(), {}, MB_OK | MB_ICONERROR);
    else if (!exporter.GetLastError().empty())
        MessageBox("导出完成。" + exporter.GetLastError(), {}, MB_OK | MB_ICONWARNING);
    else
        MessageBox("导出完成。", {}, MB_OK | MB_ICONINFORMATION);
}

// Picks the package before any dialog exists and lets the dialog's Receive drive the import
// command, instead of going through MaintenanceRun.
void MaintenanceReceive(CCardWindow* card)
{
    FileDialogRequest request;
    request.filter = "上报数据包(*.zip)|*.zip||";
    std::string package;
    if (!GetFileName(request, package))
        return;
    CDlgRunUpload dialog(card);
    dialog.m_bShow = false;
    CommandImport command(nullptr, dialog.Output(), kMaintenanceMarker, MaintenanceDatabase().c_str(), "");
    dialog.m_pCommand = &command;
    std::string error;
    if (dialog.Receive(package.c_str(), &error)) {
        MessageBox("上报包接收完成。", {}, MB_OK | MB_ICONINFORMATION);
        // Reloaded only on success here, while restore, initialise and import reload whatever the
        // outcome, as MaintenanceRun returns none.
        card->Reload();
    } else {
        MessageBox(Format("上报包接收失败：%s", error.c_str()), {}, MB_OK | MB_ICONERROR);
    }
}

QAction* MaintenanceAction(QMenu* menu, const char* text)
{
    auto* action = menu->addAction(QString::fromUtf8(text));
    // The object name equals the visible text, dots included, so changing a caption also changes
    // the name by which findChild finds the action.
    action->setObjectName(QString::fromUtf8(text));
    return action;
}

}  // namespace

void InstallMaintenanceCommands(CCardWindow* card)
{
    // Work folders and staging databases of maintenance runs that a killed
    // host left behind.
    RemoveWorkLeftovers();
    // Without a connection the staging databases are left for a later start, and the menu is built
    // all the same.
    if (mysqlpp::Connection* connection = MysqlppConnectionManager::GetInstance()->TryGetConnection())
        RemoveDeadStages(connection);
    QMenu* menu = WindowMenuBar(card)->addMenu(QStringLiteral("数据库维护(&D)"));
    menu->setObjectName(QStringLiteral("数据库维护"));
    // The card is the context object of each connection, so Qt drops the handlers with it and the
    // captured pointer is not used afterwards.
    QObject::connect(MaintenanceAction(menu, "备份数据库..."), &QAction::triggered, card, [card] {
        CDlgRun dialog;
        CommandBackup command(nullptr, dialog.Output(), "");
        MaintenanceRun(card, dialog, command, "备份数据库", false, "数据库备份文件(*.gz)|*.gz||", "gz");
    });
    QObject::connect(MaintenanceAction(menu, "恢复数据库..."), &QAction::triggered, card, [card] {
        // Asked before the dialog opens; an answer other than Yes leaves the database untouched.
        if (MessageBox("恢复将覆盖当前数据库中的数据，继续吗?", {}, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        CDlgRun dialog;
        CommandRestore command(nullptr, dialog.Output());
        MaintenanceRun(card, dialog, command, "恢复数据库", true, "数据库备份文件(*.gz)|*.gz||", "gz");
        card->Reload();
    });
    QObject::connect(MaintenanceAction(menu, "初始化数据库..."), &QAction::triggered, card, [card] {
        CDlgRun dialog;
        CommandInitDB command(nullptr, dialog.Output());
        MaintenanceRun(card, dialog, command, "初始化数据库", true, "SQL文件(*.sql)|*.sql||", "sql");
        card->Reload();
    });
    QObject::connect(MaintenanceAction(menu, "导出数据..."), &QAction::triggered, card, [card] {
        CDlgRun dialog;
        CommandExport command(nullptr, dialog.Output(), kMaintenanceTables, kMaintenanceMarker, "");
        MaintenanceRun(card, dialog, command, "导出数据", false, "数据文件(*.gz)|*.gz||", "gz");
    });
    QObject::connect(MaintenanceAction(menu, "导入数据..."), &QAction::triggered, card, [card] {
        CDlgRun dialog;
        CommandImport command(nullptr, dialog.Output(), kMaintenanceMarker, MaintenanceDatabase().c_str(), "");
        MaintenanceRun(card, dialog, command, "导入数据", true, "数据文件(*.gz)|*.gz||", "gz");
        card->Reload();
    });
    QObject::connect(MaintenanceAction(menu, "上报数据包..."), &QAction::triggered, card, [card] {
        CDlgRunUpload dialog;
        CommandExport command(nullptr, dialog.Output(), kMaintenanceTables, kMaintenanceMarker, "");
        // Has to be set before MaintenanceRun, which returns only after the dialog has closed.
        dialog.m_strReportDir = MaintenanceReportFolder();
        MaintenanceRun(card, dialog, command, "上报数据包", false, "上报数据包(*.zip)|*.zip||", "zip");
    });
    QObject::connect(MaintenanceAction(menu, "接收上报包..."), &QAction::triggered, card,
                     [card] { MaintenanceReceive(card); });
    QObject::connect(MaintenanceAction(menu, "导出表为DBF..."), &QAction::triggered, card,
                     [card] { MaintenanceExportDbf(card); });
}

}  // namespace AssetHost
