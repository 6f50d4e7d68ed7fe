/*
 * Keeps a report's data in sets of keyed dBASE tables: the cover set lies in the database's root
 * folder, and the other tables lie in a subfolder for each period. Creation turns the layout of a
 * CTable into plans of fields and keys, checks them and writes them out. OpenDatabase opens files
 * of the same names into m_pCover and m_periods, where GetTableDatabase finds them for the calls
 * that read, delete or copy unit data. Period folders and file sets left half replaced must be
 * recovered before they are probed or opened. Creation failures leave their reason in
 * m_strLastError.
 */
#include "report/database/FhDBFDatabase.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "common/fileutil/FileUtil.h"
#include "platform/fs/FileException.h"
#include "platform/fs/FileSetSwap.h"
#include "platform/fs/FolderSwap.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/database/FloatRegions.h"
#include "report/database/UnitKey.h"
#include "report/tasktime/TaskTime.h"
#include "report/tables/TableUtil.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace {

// A dBASE field descriptor has room for ten name bytes and a closing zero, so cell names are cut
// to this length.
constexpr int kFhFieldNameBytes = 10;
// The largest number the nine digits of P_FLOAT can hold.
constexpr int kFhMaxRowNumber = 999999999;

// The displayed row of a physical row, so that the design is read alike
// whether or not a model is bound.
int FhDisplayRow(const CTable* table, int phyRow)
{
    return table->OriPhyRowToFloatRow(phyRow);
}

// stat follows links, so a link that points to a folder counts as a folder here.
bool FhIsFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FhIsFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Creates one folder level; true when the folder exists afterwards.
bool FhMakeFolder(const std::string& path)
{
    ::mkdir(path.c_str(), 0777);
    // The result of mkdir is not needed: a folder that was already there is as good as a new one.
    // The parent must exist, so Create makes the root before the period.
    return FhIsFolder(path);
}

// The width is narrowed to one byte, so callers must keep it at 255 or below.
DBASE_FIELD FhField(const char* name, char type, int width)
{
    return CDbfFieldArray::MakeField(name, type, static_cast<unsigned char>(width), 0);
}

// The number in the last nine characters of a float-row key.
int FhRowNumberOfKey(const std::string& key)
{
    // A key of a float row ends in its zero-filled row number: one that ends in "000000040" gives
    // 40. A key that is too short or has another character there gives 0, which AppendFloatTable's
    // search for the highest number then ignores. Nine digits fit an int.
    if (key.size() < 9)
        return 0;
    int value = 0;
    for (std::size_t i = key.size() - 9; i < key.size(); ++i) {
        if (!Text::IsAsciiDigit(key[i]))
            return 0;
        value = value * 10 + (key[i] - '0');
    }
    return value;
}

} // namespace

CFhDatabase::~CFhDatabase() = default;

// A null root or name becomes an empty string, which IsInsideTaskFolder refuses, so such an object
// creates, opens and deletes nothing.
CFhDBFDatabase::CFhDBFDatabase(const char* root, const char* name)
    : m_strRoot(root ? root : ""), m_strName(name ? name : "")
{
}

CFhDBFDatabase::~CFhDBFDatabase()
{
    CloseDatabase();
}

// --- Paths ----------------------------------------------------------------------

std::string CFhDBFDatabase::GetDBRootPath() const
{
    return m_strRoot + "/" + m_strName;
}

// Without a time the result is the root path with a closing slash.
std::string CFhDBFDatabase::GetDBPathWithTime(const CTaskTime* time) const
{
    return GetDBRootPath() + "/" + (time ? time->toString() : std::string());
}

std::string CFhDBFDatabase::GetPeriodAsideFolder(const CTaskTime* time) const
{
    return GetDBPathWithTime(time) + ".old";
}

void CFhDBFDatabase::RecoverInterruptedReplacements(const CTaskTime* time)
{
    if (!IsInsideTaskFolder(time))
        return;
    // The root's own files come first and do not depend on a period. For the period, the folder is
    // put back before the file sets in it are recovered, because those are looked for under the
    // folder's final name.
    FileSetSwap::Recover(GetDBRootPath());
    if (!time)
        return;
    const std::string period = GetDBPathWithTime(time);
    FolderSwap::Recover(period, GetPeriodAsideFolder(time));
    FileSetSwap::Recover(period);
}

// Tells whether a text can be one folder or file name; the database name, the period, table IDs
// and unit keys all pass through it. "A.1" is accepted, while "A..1" is refused, since any ".." is
// kept for names the program makes itself.
bool CFhDBFDatabase::IsPlainUnitKey(const std::string& unit)
{
    if (unit.empty() || unit == "." || unit.find("..") != std::string::npos)
        return false;
    // The bytes are read as unsigned: with a signed char, each byte of a Chinese character would
    // be negative, fall below 0x20 and be refused.
    for (unsigned char c : unit)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
            return false;
    return true;
}

// A null time is allowed and leaves only the root and the name to be checked, which is what Delete
// needs.
bool CFhDBFDatabase::IsInsideTaskFolder(const CTaskTime* time) const
{
    return !m_strRoot.empty() && IsPlainUnitKey(m_strName) && (!time || IsPlainUnitKey(time->toString()));
}

std::string CFhDBFDatabase::GetAttachmentFolder(const char* unit, const CTaskTime* time) const
{
    // An empty result tells the caller that no folder may be used. Any other result ends in '/',
    // which the attachment calls take off with pop_back, so the slash must stay.
    if (!unit || !IsPlainUnitKey(unit) || !time || !IsInsideTaskFolder(time))
        return {};
    return GetDBPathWithTime(time) + "/附件/" + unit + "/";
}

std::string CFhDBFDatabase::GetFloatRowDBTableName(CTable* table, int n)
{
    return Format("%s_Float%d", table->GetTableID().c_str(), n);
}

void CFhDBFDatabase::SetReadThrough(CTable* copy, CTable* source)
{
    if (!copy)
        return;
    // The map holds plain pointers and owns neither table. A null source, or the copy itself, ends
    // the redirection; do this before either table is destroyed.
    if (source && source != copy)
        m_readThrough[copy] = source;
    else
        m_readThrough.erase(copy);
}

CTable* CFhDBFDatabase::ReadThrough(CTable* table) const
{
    // Only one step is followed: if A reads through B and B through C, A gives B.
    auto found = m_readThrough.find(table);
    return found == m_readThrough.end() ? table : found->second;
}

TableDBFDatabase* CFhDBFDatabase::GetTableDatabase(CTable* table, const CTaskTime* time) const
{
    // The redirection comes first, so a copy finds the set that was opened for its source. Sets
    // are found by the table's address, not by its ID.
    table = ReadThrough(table);
    if (!table)
        return nullptr;
    // The cover set is shared by all periods, so the time is not looked at and may be null.
    if (table->IsFaceTable())
        return m_pCover.get();
    if (!time)
        return nullptr;
    auto period = m_periods.find(time->toString());
    if (period == m_periods.end())
        return nullptr;
    auto it = period->second.find(table);
    return it == period->second.end() ? nullptr : it->second.get();
}

// Lists the period sets only; the cover set is not among them. The pointers stay owned by this
// object and end with CloseDatabase.
std::map<std::string, CFhDBFDatabase::PeriodTables> CFhDBFDatabase::GetAllOpenDatabase() const
{
    std::map<std::string, PeriodTables> all;
    for (const auto& [period, tables] : m_periods) {
        PeriodTables& copy = all[period];
        for (const auto& [table, set] : tables)
            copy[table] = set.get();
    }
    return all;
}

// --- Fields -----------------------------------------------------------------------

int CFhDBFDatabase::GetDbaseField(CTable* table, int row, int col, DBASE_FIELD& field)
{
    // The row is a displayed row, so callers that count physical rows convert it first. A result
    // of 0 means that the cell has no field, and the given field is left as it was.
    const CCell* cell = table->GetCellPtr(row, col);
    if (!cell || !cell->IsEffective() || !cell->IsStore())
        return 0;
    // Cutting can make two names equal: "REVENUE_2023" and "REVENUE_2024" both become
    // "REVENUE_20". CheckKeyedTable finds such pairs before a file is written.
    const std::string name = Text::GbkTruncate(table->GetCellDBFieldName(row, col), kFhFieldNameBytes);
    char type = 0;
    int width = 0;
    switch (cell->GetDataType()) {
    case 0:
        if (cell->IsVarText()) {
            type = 'M';
            width = 4;
        } else {
            type = 'C';
            // A character field needs at least one byte and holds at most 254, so a width of 0
            // becomes 1 and a width of 300 becomes 254.
            width = std::clamp(cell->GetTextWidth(), 1, 254);
        }
        break;
    case 1:
        type = 'B';
        width = 8;
        break;
    case 2:
        type = 'L';
        width = 1;
        break;
    case 3:
        type = 'D';
        width = 8;
        break;
    case 4:
        type = 'C';
        width = 80;
        break;
    default:
        // No other kind of cell is stored: a field of no type would make a
        // table the library refuses.
        return 0;
    }
    field = FhField(name.c_str(), type, width);
    return 1;
}

void CFhDBFDatabase::GetCoverTablePrivateDBFields(CDbfFieldArray& fields, int keyWidth)
{
    fields.Add(FhField("P_TABLESET", 'C', 10));
    fields.Add(FhField("P_PARENT", 'C', keyWidth));
    fields.Add(FhField("P_TYPE", 'C', 1));
    fields.Add(FhField("P_TRANS", 'C', 1));
    fields.Add(FhField("P_CHECK", 'C', 1));
    fields.Add(FhField("P_SEL", 'C', 1));
}

// Both row bounds are physical and inclusive. The fields follow the cells row by row and, within a
// row, column by column, and this order becomes the field order of the file.
void CFhDBFDatabase::CellFields(CDbfFieldArray& fields, CTable* table, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow; ++r) {
        const int row = FhDisplayRow(table, r);
        for (int c = 0; c < table->GetColumnCount(); ++c) {
            DBASE_FIELD field;
            if (GetDbaseField(table, row, c, field))
                fields.Add(field);
        }
    }
}

// The system fields stand before the cell fields. On the cover the private fields come between the
// two groups.
void CFhDBFDatabase::GetTableDBFields(CDbfFieldArray& fields, CTable* table, int keyWidth, int isCover)
{
    fields.Add(FhField("P_DATE", 'C', 8));
    fields.Add(FhField("P_MAINCODE", 'C', keyWidth));
    if (isCover)
        GetCoverTablePrivateDBFields(fields, keyWidth);
    CellFields(fields, table, 0, table->GetInnerRowCount() - 1);
}

// The three system fields take the indexes 0 to 2 and the cells start at 3. AppendFloatTable
// relies on this when it copies a row, so a system field added here changes its starting index
// too. One template row describes all rows of the region.
void CFhDBFDatabase::GetTableFloatRowDBFields(CDbfFieldArray& fields, CTable* table, int keyWidth,
                                              int templateRow)
{
    fields.Add(FhField("P_DATE", 'C', 8));
    fields.Add(FhField("P_MAINCODE", 'C', keyWidth));
    fields.Add(FhField("P_FLOAT", 'C', 9));
    CellFields(fields, table, templateRow, templateRow);
}

// --- Creating ----------------------------------------------------------------------

bool CFhDBFDatabase::CheckKeyedTable(const KeyedTablePlan& plan)
{
    const CDbfFieldArray& fields = plan.fields;
    CTable* table = plan.table;
    // A table ID is a file name in the folder: it must not lead out of it.
    if (!IsPlainUnitKey(plan.name)) {
        m_strLastError = Format("表%s的名称不能用作文件名", plan.name.c_str());
        return false;
    }
    // Two cells whose names agree in their first ten bytes would share one
    // field.
    for (int i = 0; i < fields.GetSize(); ++i) {
        // Each pair is compared once and the check stops at the first clash, so the message names
        // one field even when several clash.
        for (int j = i + 1; j < fields.GetSize(); ++j) {
            if (fields[i].Name() == fields[j].Name()) {
                m_strLastError = Format("表%s中字段%s重复：", table->GetTableID().c_str(),
                                        std::string(fields[i].Name()).c_str());
                // Name the cells that give the field.
                std::vector<std::string> cells;
                // The fields no longer know their cells, so the cells are walked again and each is
                // turned into its field to find those that give the clashing name.
                for (int r = 0; r < table->GetInnerRowCount(); ++r) {
                    const int row = FhDisplayRow(table, r);
                    for (int c = 0; c < table->GetColumnCount(); ++c) {
                        DBASE_FIELD field;
                        if (GetDbaseField(table, row, c, field) && field.Name() == fields[i].Name())
                            cells.push_back(table->GetCellLabel(row, c) + "(" + table->GetCellDBFieldName(row, c)
                                            + ")");
                    }
                }
                for (std::size_t k = 0; k < cells.size(); ++k)
                    m_strLastError += (k ? "、" : "") + cells[k];
                // When no cell of the inner rows gives the field, its name alone is shown.
                if (cells.empty())
                    m_strLastError += std::string(fields[i].Name());
                return false;
            }
        }
    }
    return true;
}

int CFhDBFDatabase::CreateKeyed(const KeyedTablePlan& plan)
{
    if (!CheckKeyedTable(plan))
        return 0;
    MnDatabase database;
    if (!database.Create(plan.folder.c_str(), plan.name.c_str(), plan.fields.GetData(), plan.fields.GetSize(),
                         plan.keys, 0)) {
        // The database object ends with this call, so its error text is copied out first.
        m_strLastError = database.GetLastError();
        return 0;
    }
    // The new set does not stay open; OpenDatabase opens it later. A failure to close counts as a
    // failure to create.
    if (!database.Close()) {
        m_strLastError = database.GetLastError();
        return 0;
    }
    return 1;
}

CFhDBFDatabase::KeyedTablePlan CFhDBFDatabase::FixTablePlan(const char* folder, CTable* table, int keyWidth,
                                                            int isCover)
{
    KeyedTablePlan plan{folder, table->GetTableID(), {}, {}, table};
    GetTableDBFields(plan.fields, table, keyWidth, isCover);
    if (isCover) {
        struct KeyCell {
            int order;
            std::string name;
        };
        std::vector<KeyCell> keyCells;
        for (int r = 0; r < table->GetInnerRowCount(); ++r) {
            const int row = FhDisplayRow(table, r);
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                const CCell* cell = table->GetCellPtr(row, c);
                if (cell && cell->IsEffective() && cell->IsStore() && cell->GetAttribute(CCell::ATTR_KEY))
                    keyCells.push_back(KeyCell{cell->GetKeyOrder(),
                                        Text::GbkTruncate(table->GetCellDBFieldName(row, c), kFhFieldNameBytes)});
            }
        }
        // Key cells are ordered by their key order, and equal orders keep their place on the
        // sheet: cells with the orders 2, 1, 1 give the second, the third and then the first. The
        // names were cut as the field names are, so each key matches its field.
        std::stable_sort(keyCells.begin(), keyCells.end(),
                         [](const KeyCell& a, const KeyCell& b) { return a.order < b.order; });
        for (const KeyCell& k : keyCells)
            plan.keys.push_back(k.name);
    } else {
        plan.keys.push_back("P_MAINCODE");
    }
    return plan;
}

std::vector<CFhDBFDatabase::KeyedTablePlan> CFhDBFDatabase::FloatTablePlans(const char* folder, CTable* table,
                                                                             int keyWidth)
{
    std::vector<KeyedTablePlan> plans;
    for (FloatRegion& region : FloatRegions(table)) {
        KeyedTablePlan& plan =
            plans.emplace_back(KeyedTablePlan{folder, std::move(region.name), {}, {"P_MAINCODE", "P_FLOAT"}, table});
        // The region's name has already been moved into the plan; only phyRow may still be read
        // from the region.
        GetTableFloatRowDBFields(plan.fields, table, keyWidth, region.phyRow);
    }
    return plans;
}

int CFhDBFDatabase::CreateTableFixDBFTable(const char* folder, CTable* table, int keyWidth, int isCover)
{
    return CreateKeyed(FixTablePlan(folder, table, keyWidth, isCover));
}

int CFhDBFDatabase::CreateTableFloatRowDBFTables(const char* folder, CTable* table, int keyWidth)
{
    for (const KeyedTablePlan& plan : FloatTablePlans(folder, table, keyWidth))
        if (!CreateKeyed(plan))
            return 0;
    return 1;
}

namespace {

// Whether a file of the keyed table is in the folder: its description, its
// index or its first part.
bool FhSetPresent(const std::string& folder, const std::string& name)
{
    // One of the three files is enough, so CreateMissingTableSets never writes a new set over the
    // remains of an old one.
    for (const std::string& file : {name + ".fdi", name + ".tdx", name + "_0.dbf"})
        if (Path::FindNoCase(folder, file))
            return true;
    return false;
}

} // namespace

int CFhDBFDatabase::CreateMissingTableSets(const char* folder, CTable* table, int keyWidth)
{
    m_strLastError.clear();
    std::vector<KeyedTablePlan> plans;
    plans.push_back(FixTablePlan(folder, table, keyWidth, 0));
    for (KeyedTablePlan& plan : FloatTablePlans(folder, table, keyWidth))
        plans.push_back(std::move(plan));
    // The fixed table and each float table are judged separately, so a float region added to the
    // design gets its files while existing sets stay untouched. The plans use the layout without
    // cover fields.
    for (const KeyedTablePlan& plan : plans)
        if (!FhSetPresent(plan.folder, plan.name) && !CreateKeyed(plan))
            return 0;
    return 1;
}

int CFhDBFDatabase::CreateDBTable(const char* folder, CTable* table, int keyWidth, int isCover)
{
    if (!CreateTableFixDBFTable(folder, table, keyWidth, isCover))
        return 0;
    return CreateTableFloatRowDBFTables(folder, table, keyWidth);
}

namespace {

// The names in a folder; empty when it does not exist.
std::set<std::string> FhFolderNames(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.insert(it->path().filename().string());
    return names;
}

void FhRemoveEntry(const std::string& path)
{
    struct stat st {};
    // lstat looks at the entry itself, so a link is unlinked and the folder it points to keeps its
    // files.
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        dfDeleteFiles(path);
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// What one Create finds in the two folders before it writes, so that a
// failure takes away what it made and leaves no half period that a later
// MakeSureDBCreated would take for a whole one.
class FhCreatedFiles {
public:
    FhCreatedFiles(std::string root, std::string period)
        : m_root(std::move(root)), m_period(std::move(period)), m_rootExisted(FhIsFolder(m_root)),
          m_periodExisted(FhIsFolder(m_period)), m_rootNames(FhFolderNames(m_root)),
          m_periodNames(FhFolderNames(m_period))
    {
    }

    // Goes by names alone: an entry that was there before stays, and its content is not restored.
    // If the root held "2023" and Create added "2024", only "2024" goes. The period is emptied
    // before the root, because rmdir removes only empty folders.
    void RemoveNew() const
    {
        for (const std::string& name : FhFolderNames(m_period))
            if (!m_periodExisted || !m_periodNames.count(name))
                FhRemoveEntry(m_period + "/" + name);
        if (!m_periodExisted)
            ::rmdir(m_period.c_str());
        for (const std::string& name : FhFolderNames(m_root))
            if (!m_rootExisted || !m_rootNames.count(name))
                FhRemoveEntry(m_root + "/" + name);
        if (!m_rootExisted)
            ::rmdir(m_root.c_str());
    }

private:
    // The two paths must be declared before the members below. Members are initialized in the
    // order of declaration, and the flags and name lists are read from these paths, as the
    // parameters have been moved from by then.
    std::string m_root;
    std::string m_period;
    bool m_rootExisted;
    bool m_periodExisted;
    std::set<std::string> m_rootNames;
    std::set<std::string> m_periodNames;
};

}  // namespace

int CFhDBFDatabase::Create(const std::vector<CTable*>& tables, CTaskTime* time)
{
    m_strLastError.clear();
    if (tables.empty() || !time || !IsInsideTaskFolder(time))
        return 0;
    const std::string root = GetDBRootPath();
    const std::string period = GetDBPathWithTime(time);
    // The first table is taken as the cover, and its key width serves for every table, so that
    // unit keys have the same width in all of them.
    const int width = CTableUtil::GetKeyWidth(tables[0]);

    // Every table is described and checked before the first file is written.
    std::vector<KeyedTablePlan> plans;
    // All periods share the cover, so it is planned only while its first part is absent from the
    // root. A second period adds its own tables and leaves the cover as it is.
    if (!FhIsFile(root + "/" + tables[0]->GetTableID() + "_0.dbf")) {
        plans.push_back(FixTablePlan(root.c_str(), tables[0], width, 1));
        for (KeyedTablePlan& plan : FloatTablePlans(root.c_str(), tables[0], width))
            plans.push_back(std::move(plan));
    }
    for (std::size_t i = 1; i < tables.size(); ++i) {
        plans.push_back(FixTablePlan(period.c_str(), tables[i], width, 0));
        for (KeyedTablePlan& plan : FloatTablePlans(period.c_str(), tables[i], width))
            plans.push_back(std::move(plan));
    }
    for (const KeyedTablePlan& plan : plans)
        if (!CheckKeyedTable(plan))
            return 0;

    // This must be taken before the folders are made; afterwards they would count as old and
    // RemoveNew would leave them behind.
    const FhCreatedFiles before(root, period);
    if (!FhMakeFolder(root) || !FhMakeFolder(period)) {
        before.RemoveNew();
        return 0;
    }
    for (const KeyedTablePlan& plan : plans) {
        if (!CreateKeyed(plan)) {
            before.RemoveNew();
            return 0;
        }
    }
    return 1;
}

int CFhDBFDatabase::MakeSureDBCreated(std::vector<CTable*>& tables, CTaskTime* time)
{
    // With the cover alone there is no period table to make, so this succeeds without touching the
    // disk.
    if (tables.size() < 2)
        return 1;
    if (!time || !IsInsideTaskFolder(time))
        return 0;
    // Recovery comes before the test below: a period folder still standing aside would look
    // absent, and an empty one would be created in its place.
    RecoverInterruptedReplacements(time);
    // The first table after the cover stands for the whole period, which is why a failed Create
    // has to take its files away again.
    if (FhIsFile(GetDBPathWithTime(time) + "/" + tables[1]->GetTableID() + "_0.dbf"))
        return 1;
    return Create(tables, time);
}

int CFhDBFDatabase::Delete()
{
    // Only a folder right inside the task folder: the name must be a plain
    // folder name.
    if (!IsInsideTaskFolder(nullptr))
        return 0;
    const std::string folder = GetDBRootPath();
    struct stat st {};
    // A folder that does not exist counts as deleted; any other failure to look at it gives 0.
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT ? 1 : 0;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(folder.c_str()) == 0 ? 1 : 0;  // a link is removed as a link
    dfDeleteFiles(folder);
    // rmdir refuses a folder that still holds something, so a file that could not be deleted makes
    // the result 0.
    return ::rmdir(folder.c_str()) == 0 ? 1 : 0;
}

// --- Opening ---------------------------------------------------------------------

int CFhDBFDatabase::OpenDatabase(const Properties&, std::vector<CTable*>& tables, const CTaskTime* time)
{
    if (!time || !IsInsideTaskFolder(time))
        return 0;
    RecoverInterruptedReplacements(time);
    auto& period = m_periods[time->toString()];
    const std::string root = GetDBRootPath();
    const std::string periodFolder = GetDBPathWithTime(time);
    try {
        for (CTable* given : tables) {
            CTable* table = ReadThrough(given);
            const bool cover = table->IsFaceTable();
            // Sets that are already open are skipped, so a repeated call opens only those not yet
            // registered, and pointers handed out earlier stay valid.
            if (cover ? m_pCover != nullptr : period.count(table) != 0)
                continue;
            const std::string& folder = cover ? root : periodFolder;
            auto set = std::make_unique<TableDBFDatabase>();
            auto main = std::make_unique<MnDatabase>();
            if (!main->Open(folder.c_str(), table->GetTableID().c_str(), nullptr))
                return 0;
            // The fixed table is stored under -1 and each float table under the physical row of
            // its region. The unit data calls below tell the two kinds apart by this key.
            set->SetDatabase(-1, std::move(main));
            bool failed = false;
            for (const FloatRegion& region : FloatRegions(table)) {
                auto file = std::make_unique<MnDatabase>();
                if (!file->Open(folder.c_str(), region.name.c_str(), nullptr)) {
                    failed = true;
                    break;
                }
                set->SetDatabase(region.phyRow, std::move(file));
            }
            // The set is stored before the failure is reported, so its fixed table and the float
            // tables opened so far can be reached through GetTableDatabase.
            if (cover)
                m_pCover = std::move(set);
            else
                period[table] = std::move(set);
            if (failed)
                return 0;
        }
    } catch (const FileException&) {
        MessageBox("数据库已损坏，请换一个数据再试", {}, MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

int CFhDBFDatabase::CloseDatabase()
{
    // Destroys the sets, so each pointer got from GetTableDatabase or GetAllOpenDatabase is
    // invalid afterwards. The redirections of SetReadThrough stay.
    m_pCover.reset();
    m_periods.clear();
    return 1;
}

// --- Unit data -------------------------------------------------------------------

void CFhDBFDatabase::DeleteTableData(const char* unit, CTable* table, CTaskTime* time)
{
    // The cover is left alone, since its set belongs to all periods and not just to the given one.
    if (!unit || !table || table->IsFaceTable())
        return;
    TableDBFDatabase* set = GetTableDatabase(table, time);
    if (!set)
        return;
    for (const auto& [key, database] : set->GetAllDatabases()) {
        // Deleting goes on through every table; one that refuses keeps its rows.
        if (key == -1)
            static_cast<void>(database->Delete(unit));
        else
            static_cast<void>(DeleteUnitRows(*database, unit));
    }
}

std::set<CTable*> CFhDBFDatabase::GetTablesHasData(const char* unit, CTaskTime* time,
                                                   const std::vector<CTable*>& tables)
{
    std::set<CTable*> result;
    for (CTable* table : tables) {
        TableDBFDatabase* set = GetTableDatabase(table, time);
        if (!set)
            continue;
        // A float table is judged by its files: one row of the unit in any region is enough. The
        // fixed part under -1 is not looked at.
        if (table->IsFloatTable()) {
            for (const auto& [key, database] : set->GetAllDatabases()) {
                if (key != -1 && unit && HasUnitRows(*database, unit)) {
                    result.insert(table);
                    break;
                }
            }
            continue;
        }
        bool hasData = false;
        // Other tables are judged by the values the CTable holds now, not by the file, so the
        // unit's data must have been loaded into it before the call.
        for (int r = 0; r < table->GetInnerRowCount() && !hasData; ++r) {
            for (int c = 0; c < table->GetColumnCount() && !hasData; ++c) {
                const CCell* cell = table->GetCellPtr(r, c);
                if (!cell || !cell->IsEffective() || !cell->IsStore())
                    continue;
                const std::string value = table->GetCellValue(r, c);
                // Numbers within 0.00001 of zero count as no data, so 0.000005 does not mark the
                // table while 0.01 does. Text made up of blanks does not count either.
                if (cell->IsNumeric())
                    hasData = std::fabs(CTableUtil::ReadNumber(value)) > 0.00001;
                else
                    hasData = !Text::Trim(value).empty();
            }
        }
        if (hasData)
            result.insert(table);
    }
    return result;
}

void CFhDBFDatabase::AppendFloatTable(CTable* table, const CTaskTime* time, const char* unit,
                                      const std::list<std::string>& sources)
{
    TableDBFDatabase* set = GetTableDatabase(table, time);
    if (!set || !unit || !*unit)
        return;
    const std::string target = unit;
    for (const auto& [key, database] : set->GetAllDatabases()) {
        if (key == -1)
            continue;
        // New rows are numbered after the unit's highest row. If its keys end in 10 and 30, the
        // copies get 40, 41, 42 and so on; a unit without rows starts at 10.
        int highest = 0;
        for (const std::string& found : UnitRowKeys(*database, target))
            highest = std::max(highest, FhRowNumberOfKey(found));
        if (sources.empty())
            continue;
        // The keys to copy are taken before anything is added, and the unit
        // itself is no source: its new rows would be copied again.
        std::vector<std::string> keys;
        for (const std::string& source : sources) {
            if (source == target || source.empty())
                continue;
            for (const std::string& found : UnitRowKeys(*database, source))
                keys.push_back(found);
        }
        long long next = static_cast<long long>(highest) + 10;
        for (const std::string& sourceKey : keys) {
            // A tenth digit would make the key longer than its fields, so copying into this region
            // ends here.
            if (next > kFhMaxRowNumber)
                break;
            // The source record is put into the backup buffer because AddRecord makes another
            // record the current one. BakGetFieldValue reads the buffer below.
            if (!database->Find(sourceKey.c_str()) || !database->BackupRecord())
                continue;
            // A refused row must not take the source record's place.
            if (!database->AddRecord("", target))
                continue;
            // The key is the padded unit followed by the number in nine digits, such as 000000040
            // for 40. The leading zeros make the text order of the keys the same as the order of
            // the numbers.
            database->SetKeyFields(PadUnitKey(*database, target) + Format("%09lld", next));
            if (!database->Update())
                continue;
            // Starts behind P_DATE, P_MAINCODE and P_FLOAT, so that the source's key does not
            // overwrite the new one.
            for (int f = 3; f < database->GetFieldCount(); ++f) {
                Variant value;
                if (database->BakGetFieldValue(f, value))
                    database->SetFieldValue(f, value);
            }
            if (!database->Update())
                break;  // the file takes no more writes
            // The number moves on only after a row is fully stored, so skipped rows leave no gaps
            // in the numbering.
            ++next;
        }
    }
}

void CFhDBFDatabase::ShowZipFailure(const char* format, const std::string& detail) const
{
    // The format must hold exactly one %s, which takes the detail. The detail is cut to 1024 bytes
    // so that a long path or error text cannot swell the message box.
    MessageBox(Format(format, Text::GbkTruncate(detail, 1024).c_str()), {}, MB_OK | MB_ICONERROR);
}
