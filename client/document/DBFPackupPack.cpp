// Packing: each table's set is rebuilt in a work folder and then put in
// place of the old set as one step.

#include "client/document/DBFPackup.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/fileutil/FileUtil.h"
#include "dbf/Database.h"
#include "platform/fs/FileException.h"
#include "platform/fs/FileSetSwap.h"
#include "platform/types/Variant.h"
#include "report/database/FhDBFDatabase.h"
#include "report/database/FloatRegions.h"
#include "report/tables/TableUtil.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace {

bool OpenPackTable(MnDatabase& table, const std::string& folder, const std::string& name)
{
    try {
        return table.Open(folder.c_str(), name.c_str());
    } catch (const FileException&) {
        return false;
    }
}

// The names of a float table's float-row sets.
std::vector<std::string> FloatRowSetNames(CTable* table)
{
    std::vector<std::string> names;
    for (FloatRegion& region : FloatRegions(table))
        names.push_back(std::move(region.name));
    return names;
}

// The files of the work folder (one table's set) in place of the folder's
// files of those names, as one step (FileSetSwap): a kill at any moment
// leaves the old set or, once the replacement committed, the new one, which
// the next open completes.
bool ReplaceFromWorkFolder(const std::string& work, const std::string& folder)
{
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::directory_iterator it(work, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->symlink_status()))
            files.push_back(it->path().string());
    if (ec || files.empty())
        return false;
    std::sort(files.begin(), files.end());
    std::string error;
    // The work folder's files are the pack's own: moved in, not copied, so
    // each set is written once.
    return FileSetSwap::ReplaceMoving(folder, files, error);
}

}  // namespace

bool CDBFPackup::CollectUnits(std::set<std::string>& units)
{
    if (!m_pDatabase || m_tables.empty() || !m_pDatabase->IsInsideTaskFolder(nullptr))
        return false;
    MnDatabase cover;
    if (!OpenPackTable(cover, m_pDatabase->GetDBRootPath(), m_tables[0]->GetTableID()))
        return false;
    for (bool more = cover.MoveFirst(); more && !cover.IsEOF(); more = cover.MoveNext())
        units.insert(cover.Unit());
    (void)cover.Close();
    return true;
}

bool CDBFPackup::CopyUnitRecords(MnDatabase& source, MnDatabase& target, const std::set<std::string>& units)
{
    const int count = std::min(source.GetFieldCount(), target.GetFieldCount());
    // The records reach the rebuilt set in large blocks, its record count
    // once at the end, as the merge writes. A write the disk refuses fails
    // the set at once: the pack stops at this table and the old set stays
    // in place whole.
    target.BeginAppends(true);
    bool written = true;
    for (bool more = source.MoveFirst(); written && more && !source.IsEOF(); more = source.MoveNext()) {
        if (!units.count(source.Unit()))
            continue;
        if (!target.AddRecord(source.Date(), source.Unit())) {
            written = false;
            break;
        }
        for (int i = 2; i < count; ++i) {
            Variant value;
            if (source.GetFieldValue(i, value))
                (void)target.SetFieldValue(i, value);
        }
        target.Date() = source.Date();
        target.Unit() = source.Unit();
        written = target.Update();
    }
    return target.EndAppends() && written;
}

bool CDBFPackup::CopyTable(CTable* table, const std::string& source, const std::string& target,
                           const std::set<std::string>& units)
{
    std::vector<std::string> names{table->GetTableID()};
    for (std::string& name : FloatRowSetNames(table))
        names.push_back(std::move(name));
    for (const std::string& name : names) {
        MnDatabase from, to;
        if (!OpenPackTable(from, source, name) || !OpenPackTable(to, target, name))
            return false;
        const bool copied = CopyUnitRecords(from, to, units);
        (void)from.Close();
        if (!to.Close() || !copied)
            return false;
    }
    return true;
}

int CDBFPackup::PackTo(const CTaskTime* time, const std::string& workFolder)
{
    m_strFailedTable.clear();
    std::set<std::string> units;
    if (!CollectUnits(units)) {
        if (!m_tables.empty())
            m_strFailedTable = m_tables[0]->GetTableID();
        return 0;
    }
    if (time && !m_pDatabase->IsInsideTaskFolder(time)) {
        m_strFailedTable = m_tables[0]->GetTableID();
        return 0;
    }
    const int keyWidth = CTableUtil::GetKeyWidth(m_tables[0]);
    const std::string root = m_pDatabase->GetDBRootPath();
    const std::string period = time ? m_pDatabase->GetDBPathWithTime(time) : root;
    for (std::size_t i = 0; i < m_tables.size(); ++i) {
        CTable* table = m_tables[i];
        const std::string& folder = i == 0 ? root : period;
        createSubdir(workFolder + "/");
        (void)dfDeleteFiles(workFolder);
        std::error_code ec;
        const bool packed = fs::is_directory(workFolder, ec) &&
                            m_pDatabase->CreateDBTable(workFolder.c_str(), table, keyWidth, i == 0 ? 1 : 0) &&
                            CopyTable(table, folder, workFolder, units) && ReplaceFromWorkFolder(workFolder, folder);
        if (!packed) {
            m_strFailedTable = table->GetTableID();
            return 0;
        }
    }
    (void)dfDeleteFiles(workFolder);
    return 1;
}
