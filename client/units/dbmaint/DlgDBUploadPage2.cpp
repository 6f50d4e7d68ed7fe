/*
 * Loads several source databases into one target in a single run started by Next. In mode 0 the
 * package files are received first, then the current database joins as the last source and is also
 * named as the target; in other modes the sheet's sources and target are used as they are. Units
 * recorded in m_sameUnits are put to the user, and then the sources are merged one after another,
 * period by period. An Outcome is passed along to note refusals and failures, and it becomes the
 * closing text.
 */
#include "client/units/dbmaint/DlgDBUploadPage2.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <filesystem>
#include <set>

#include "client/document/FhBaseDoc.h"
#include "client/units/DBFMergeJob.h"
#include "client/units/dbmaint/DownLoadPageSelTable.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "common/fileutil/FileUtil.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/database/FhDBFDatabase.h"
#include "report/task/DfCodeDef.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/ui/ProgressCallbackSimpleImpl.h"
#include "table/Table.h"

namespace fs = std::filesystem;

CDlgDBUploadPage2::CDlgDBUploadPage2(CSheetDataBaseCombine* sheet)
    : QWizardPage(sheet), m_dlgSameUnits(sheet), m_pSheet(sheet), m_pProgress(new QProgressBar(this)),
      m_pText(new QLabel(this))
{
    setObjectName(QStringLiteral("装入数据"));
    setTitle(QStringLiteral("装入数据"));
    m_pProgress->setObjectName(QStringLiteral("1301"));
    m_pText->setObjectName(QStringLiteral("1163"));
    m_pText->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addStretch(1);
}

CDlgDBUploadPage2::~CDlgDBUploadPage2() = default;

void CDlgDBUploadPage2::initializePage()
{
    m_bDone = false;
    m_pText->setText(QStringLiteral("\n点击下一步进行数据装入"));
    m_pProgress->setValue(0);
}

bool CDlgDBUploadPage2::validatePage()
{
    if (!m_bDone) {
        // Raised before the work starts, because OnWizardNext can show a dialog: a call arriving
        // meanwhile must not begin a second run.
        m_bDone = true;
        OnWizardNext();
        m_pSheet->SetFinishOnly();
    }
    // False every time, so the page stays in view with its result text.
    return false;
}

std::string CDlgDBUploadPage2::OutcomeText(const Outcome& outcome)
{
    // The first case that holds gives the sentence: cancelling outranks a failed source, which
    // outranks the count of files not loaded. The note on refused units can join any of them.
    std::string text;
    if (outcome.cancelled)
        text = "已取消装入，数据库没有改变。";
    else if (!outcome.failedSource.empty())
        text = Format("装入数据库未完成：%s没有装入。", outcome.failedSource.c_str());
    else if (outcome.notLoaded > 0)
        text = Format("装入数据库完成：%d个文件没有装入。", outcome.notLoaded);
    else
        text = "装入数据库完成";
    if (outcome.refusedUnits > 0) {
        const std::string units = Format("（%d个单位没有装入）", outcome.refusedUnits);
        // The note goes in front of a closing full stop: two files not loaded and three refused
        // units give "装入数据库完成：2个文件没有装入（3个单位没有装入）。". The plain success text has no full stop, so
        // the note is appended. The stop takes several bytes, hence the size of the string and not
        // 1.
        if (text.ends_with("。"))
            text.insert(text.size() - std::string("。").size(), units);
        else
            text += units;
    }
    return text;
}

std::string CDlgDBUploadPage2::NextFreeSubfolder(const std::string& folder)
{
    // Counts up from 0 to the first name the disk does not have: with 0 and 1 present the answer
    // is folder/2. The folder is only named here, not created.
    for (int n = 0;; ++n) {
        const std::string path = folder + "/" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path, ec)))
            return path;
    }
}

bool CDlgDBUploadPage2::FindFirstSubfolder(const std::string& folder, std::string& name)
{
    // True means the folder could be opened, even when it has no subfolder; name is then empty, so
    // a caller has to look at both.
    name.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return false;
        // Plain files and links to folders are passed over.
        if (!it->is_directory(ec) || it->is_symlink(ec))
            continue;
        const std::string entry = it->path().filename().string();
        // A directory is listed in no fixed order, so the smallest name under GbkKeyLess is kept
        // to make the result repeatable.
        if (name.empty() || GbkKeyLess::Compare(entry, name) < 0)
            name = entry;
    }
    return true;
}

std::vector<std::string> CDlgDBUploadPage2::SourceNames(const std::vector<std::string>& files)
{
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (const std::string& file : files) {
        const std::size_t slash = file.find_last_of("/\\");
        std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        // Equal file names from different folders get a number, as FillSourceChoices looks a
        // source up by its name alone: x/a.fdt and y/A.fdt become a.fdt and A.fdt (2). Counting by
        // the upper-case form makes letter case irrelevant.
        const int count = ++seen[Text::AsciiUpper(name)];
        if (count > 1)
            name += Format(" (%d)", count);
        names.push_back(name);
    }
    return names;
}

void CDlgDBUploadPage2::OnWizardNext()
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    if (!document || document->GetTables().empty())
        return;
    CWaitCursor wait;
    const std::string work = document->GetTempDir();
    (void)dfDeleteFiles(work);
    Outcome outcome;
    // The loader binds models of its own; the task's go back afterwards.
    std::vector<std::pair<CTable*, ZelkorTable::TableModel*>> models;
    for (CTable* table : document->GetTables())
        models.emplace_back(table, table->GetTableModel());

    // Mode 0 builds the source lists from the packages, so whatever an earlier use left in them is
    // dropped first.
    if (m_pSheet->m_nMode == 0) {
        m_pSheet->m_vecSourceRoots.clear();
        m_pSheet->m_vecSourceNames.clear();
        const std::vector<std::string> names = SourceNames(m_pSheet->m_vecPackageFiles);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!ReceivePackage(m_pSheet->m_vecPackageFiles[i], names[i], work, outcome))
                ++outcome.notLoaded;
        // Added after the packages, so the data already present is the last source to be merged.
        // Its root serves as the target path too.
        if (CFhDBFDatabase* current = document->GetCurrentDatabase()) {
            m_pSheet->m_vecSourceRoots.push_back(current->GetDBRootPath());
            m_pSheet->m_vecSourceNames.push_back(current->GetDBName());
            m_pSheet->m_strTargetPath = current->GetDBRootPath();
            m_pSheet->m_strTargetName = current->GetDBName();
        }
    }
    // The task's own models return before units are collected and merged, not at the end of the
    // method.
    for (const auto& [table, model] : models)
        table->SetTableModel(model);

    std::vector<std::string> tableIDs;
    const std::vector<std::string>& selected = m_pSheet->m_pPageSelTable->GetSelectedTableIDs();
    // The outer loop puts the IDs in the document's table order, and an ID that no table of the
    // document has drops out.
    for (CTable* table : document->GetTables())
        for (const std::string& id : selected)
            if (table->GetTableID() == id)
                tableIDs.push_back(id);

    // Without a target path, or when CollectUnits answers false, nothing is merged and only the
    // closing text is set.
    if (!m_pSheet->m_strTargetPath.empty() && CollectUnits()) {
        m_dlgSameUnits.m_pSameUnits = &m_sameUnits;
        m_dlgSameUnits.m_vecTableKeys.clear();
        m_dlgSameUnits.m_mapTableLoadMethod.clear();
        for (CTable* table : document->GetTables())
            for (const std::string& id : tableIDs)
                if (table->GetTableID() == id) {
                    const std::string key = MakeTableKey(table->GetTableName(), id);
                    m_dlgSameUnits.m_vecTableKeys.push_back(key);
                    // Each table starts out as overriding; MergeSources later reads the methods
                    // back from the dialog, so these defaults hold when the dialog is not shown.
                    m_dlgSameUnits.m_mapTableLoadMethod[key] = kLoadOverride;
                }
        // The dialog opens only when there are units to decide on. Any answer but IDOK counts as
        // cancelling, and MergeSources is then not called.
        if (!m_sameUnits.empty() && m_dlgSameUnits.DoModal() != IDOK)
            outcome.cancelled = true;
        else if (MergeSources(tableIDs, outcome))
            m_pProgress->setValue(m_pProgress->maximum());  // the steps are estimated per period
    }
    (void)dfDeleteFiles(work);
    m_pText->setText(QString::fromStdString(OutcomeText(outcome)));
    setFocus();
}

void CDlgDBUploadPage2::FillSourceChoices(const std::string& sourceName, UnitMergeChoices& choices) const
{
    for (const auto& [key, entries] : m_sameUnits) {
        // A unit this source does not have gets no entry in the choices, rather than an empty one.
        const auto entry = entries.find(sourceName);
        if (entry != entries.end())
            choices.m_mapUnits[key] = entry->second;
    }
}

bool CDlgDBUploadPage2::MergeSources(const std::vector<std::string>& tableIDs, Outcome& outcome)
{
    CFhBaseDoc* document = m_pSheet->m_pDocument;
    const auto& roots = m_pSheet->m_vecSourceRoots;
    // The periods of each source, as its folder names give them.
    std::vector<std::vector<std::unique_ptr<CTaskTime>>> periods(roots.size());
    int steps = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        std::error_code ec;
        for (fs::directory_iterator it(roots[i], ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_directory(ec))
                continue;
            // A folder whose name the time manager cannot turn into a period gives null and is
            // left out of the merge and of the step count.
            if (std::unique_ptr<CTaskTime> time =
                    document->GetTaskTimeManager()->getTaskTime(it->path().filename().string().c_str()))
                periods[i].push_back(std::move(time));
        }
        // Two steps per period are added to those for the tables: 3 periods and 4 tables count as
        // 3 * (4 + 2) = 18.
        steps += static_cast<int>(periods[i].size() * (tableIDs.size() + 2));
    }
    Report::ProgressCallbackSimpleImpl progress(nullptr, m_pProgress);
    // At least 1, so the range is not empty when no source has a period.
    progress.SetRange(steps > 0 ? steps : 1);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        // The unit choices are made afresh for each source, while the load methods are the same
        // for them all. The object is declared before the job, which keeps a pointer to it.
        UnitMergeChoices choices;
        choices.m_mapTableLoadMethod = m_dlgSameUnits.m_mapTableLoadMethod;
        // Index i has to mean the same source in the roots, the names and the periods.
        FillSourceChoices(m_pSheet->m_vecSourceNames[i], choices);
        DBFMergeJob job(roots[i], m_pSheet->m_strTargetPath, document, &choices);
        job.m_vecTableIDs = tableIDs;
        for (const auto& time : periods[i]) {
            // Borrowed: the period stays owned by periods, which outlives the job.
            job.m_pTaskTime = time.get();
            if (!CombineDatabases(job, &progress)) {
                // The first failure ends the whole merge, and later periods and sources are not
                // tried. With tables X and Y left out of a.fdt the text becomes "a.fdt的表X、Y"; with
                // no such tables it is the bare source name.
                outcome.failedSource = m_pSheet->m_vecSourceNames[i];
                // The sets the target could not take in, when the merge
                // went on past them.
                for (std::size_t k = 0; k < job.m_vecNotMerged.size(); ++k)
                    outcome.failedSource += (k ? "、" : "的表") + job.m_vecNotMerged[k];
                return false;
            }
        }
    }
    return true;
}
