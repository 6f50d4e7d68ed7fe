// The database commands: copying the previous period over the current one
// and the current-database pane; and what the wizards of the database tools
// (client/units/dbmaint/DatabaseCommands.cpp: merging and receiving data,
// reorganising the database, extracting data from other tasks) leave to the
// document: around every wizard that rewrites the current database the
// database is closed and opened again, inside a CTaskDataReloader that
// brings the unit back. The unit-tree sort cell is kept here too, in the
// task settings.

#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "client/document/QuorbinDoc.h"
#include "client/document/TaskDataReloader.h"
#include "client/document/TaskDocumentHost.h"
#include "common/config/Config.h"
#include "common/fileutil/FileUtil.h"
#include "platform/fs/FolderSwap.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/tasktime/DailyTaskTime.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/QuarterTaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/tasktime/YearTaskTime.h"
#include "report/unit/IUnitManager.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

// A period's folder without the separator at its end.
std::string PeriodFolder(const CFhDBFDatabase& database, const CTaskTime* time)
{
    std::string folder = database.GetDBPathWithTime(time);
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

// Puts the copied period in place of the current one in one step (the two
// folders are exchanged), so that a kill leaves one of them whole under the
// period's name; where the file system cannot exchange, the current folder
// waits aside until the copy is in place, and the next open puts a lone
// aside folder back. False, with the current folder as it was, when that
// fails.
bool SwapPeriodFolders(const std::string& current, const std::string& copied, const std::string& aside)
{
    std::string error;
    return FolderSwap::Replace(copied, current, aside, error);
}

}  // namespace

bool CQuorbinDoc::ReopenAfterRewrite()
{
    if (!OpenDatabase(m_pConfig && m_pConfig->GetBool("display.lkx", false) ? 1 : 0)) {
        (void)MessageBox("打开数据库失败.");
        return false;
    }
    return true;
}

bool CQuorbinDoc::RequireCurrentDatabase()
{
    const int index = GetCurrentDatabaseIndex();
    if (index < 0 || index >= static_cast<int>(m_databases.size()) || !m_pCurDatabase) {
        (void)MessageBox("没有当前数据库!");
        return false;
    }
    return true;
}

std::unique_ptr<CTaskTime> CQuorbinDoc::GetPreviousTaskTime() const
{
    const CTaskTime* time = m_pCurTaskTime.get();
    if (!time)
        return nullptr;
    if (dynamic_cast<const CDailyTaskTime*>(time)) {
        using namespace std::chrono;
        const year_month_day today{year{time->getYear()}, month{static_cast<unsigned>(time->getMonth())},
                                   day{static_cast<unsigned>(time->getDay())}};
        if (!today.ok())
            return nullptr;
        const year_month_day before{sys_days{today} - days{1}};
        return time->clone(int(before.year()) - time->getYear(),
                           static_cast<int>(unsigned(before.month())) - time->getMonth(),
                           static_cast<int>(unsigned(before.day())) - time->getDay(), 0, 0, 0);
    }
    if (dynamic_cast<const CMonthTaskTime*>(time))
        return time->getMonth() == 1 ? time->clone(-1, 11, 0, 0, 0, 0) : time->clone(0, -1, 0, 0, 0, 0);
    if (dynamic_cast<const CQuarterTaskTime*>(time))
        return time->getQuarter() == 1 ? time->clone(-1, 9, 0, 0, 0, 0) : time->clone(0, -3, 0, 0, 0, 0);
    if (dynamic_cast<const CYearTaskTime*>(time))
        return time->clone(-1, 0, 0, 0, 0, 0);
    return nullptr;
}

bool CQuorbinDoc::CanExtractLastPeriod()
{
    if (!m_pTaskTimeManager || !m_pTaskTimeManager->isMultiTimes())
        return false;
    const std::unique_ptr<CTaskTime> previous = GetPreviousTaskTime();
    if (!previous)
        return true;
    return m_pCurDatabase && (IsFolder(PeriodFolder(*m_pCurDatabase, previous.get())) ||
                              IsFolder(m_pCurDatabase->GetPeriodAsideFolder(previous.get())));
}

void CQuorbinDoc::OnExtractLastPeriod()
{
    const std::unique_ptr<CTaskTime> previous = GetPreviousTaskTime();
    if (!previous || !m_pCurDatabase)
        return;
    // The previous period may itself wait aside after a kill.
    m_pCurDatabase->RecoverInterruptedReplacements(previous.get());
    const std::string from = PeriodFolder(*m_pCurDatabase, previous.get());
    const std::string current = PeriodFolder(*m_pCurDatabase, m_pCurTaskTime.get());
    if (!IsFolder(from)) {
        (void)MessageBox("上期数据不存在", {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (MessageBox("提取上期数据会覆盖本期数据，请问继续吗？", {}, MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    CTaskDataReloader reloader(this);
    if (!reloader.IsAllowed())
        return;
    (void)SendToUnitPanes(1129, 0, 1);
    (void)CloseDatabase();
    SetCurrentUnitKey("");
    // The copy goes beside the period first: only a whole copy replaces it,
    // so a failure leaves the current data as they were.
    const std::string copied = current + ".new";
    std::error_code ec;
    fs::remove_all(copied, ec);
    const int failures = CopyDirectory(copied.c_str(), from.c_str(), "提取上期数据文件", 1);
    const std::string aside = m_pCurDatabase->GetPeriodAsideFolder(m_pCurTaskTime.get());
    if (failures != 0 || !SwapPeriodFolders(current, copied, aside)) {
        fs::remove_all(copied, ec);
        (void)MessageBox("提取上期数据失败，本期数据没有改变。", {}, MB_OK | MB_ICONERROR);
    }
    if (ReopenAfterRewrite() && m_pHost)
        m_pHost->SendToAllPanes(1128, 0, 0);
}

std::string CQuorbinDoc::GetCurrentDatabaseText()
{
    if ((m_nMode != 1 && m_nMode != 3) || !m_pCurDatabase)
        return {};
    return m_pCurDatabase->GetDBName();
}

void CQuorbinDoc::OpenDatabaseAfterMerge()
{
    std::set<std::string> none;
    m_selUnits = none;
    ResetUnitTree();
    if (m_nMode == 0)
        return;
    if (m_databases.empty()) {
        (void)MessageBox("没有可用的数据库.");
        return;
    }
    if (!m_pCurDatabase)
        m_pCurDatabase = m_databases.front().get();
    if (!ReopenAfterRewrite())
        return;
    (void)SendToUnitPanes(1128, 0, 1);
    ShowCoverWithoutUnits();
}

void CQuorbinDoc::OnSortUnitTree()
{
    CTable* cover = GetCoverTable();
    if (!cover || !m_pHost)
        return;
    // The dialog shows the cover's design only; the copy goes with the command.
    auto copy = std::make_unique<CTable>(cover->GetStyleManager(), "A", cover->GetTableName().c_str());
    copy->Copy(cover);
    copy->SetTableID("A");
    copy->ClearDataArea();
    copy->CreateRefTable();
    std::string field;
    int ascending = 1;
    if (!m_pHost->RunUnitTreeSortDialog(*copy, field, ascending))
        return;
    m_strSortField = field;
    m_bSortAscend = ascending ? 1 : 0;
    if (m_pConfig) {
        m_pConfig->SetString("sortUnitTreeByDBName", field.c_str());
        m_pConfig->SetString("sortUnitTreeAscend", ascending ? "true" : "false");
        if (!m_pConfig->Save())
            ReportSaveFailure(m_pConfig->GetFileName());
    }
    (void)SendToUnitPanes(1128, 1, 1);
}
