/*
 * Answers lookups, tree walks and edits for one code table from memory, and reads rows by SQL when
 * a question needs them. CheckUpLoad brings in the roots, LoadCode a single row and
 * LoadChildrenCodes one set of children. Their rows all end in AddEntry, which files a new code in
 * m_mapCodes and links it through m_mapChildren and m_setRoots. A code already in m_mapCodes is
 * left alone, so edits in memory outlive later reads until the entries are dropped. Alias, levels,
 * length and connection belong before the first read, which marks the dictionary loaded even when
 * there is no connection.
 */
#include "asset/commonlib/database/DictionMysqlpp.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include <mysql++/mysql++.h>

#include "asset/commonlib/ProgressDlg.h"
#include "asset/commonlib/database/AssetSqlText.h"
#include "table/IProperties.h"

namespace {

// The table whose whole tree is built at the first use.
constexpr const char* kFlatLoadedTable = "Dic_dxsb";

// Null becomes the empty string, because building a std::string from a null pointer is undefined.
// The entry points pass their arguments through here.
std::string DictionText(const char* text)
{
    return text ? text : "";
}

// Folds only A to Z, so the result does not depend on the locale. Bytes outside ASCII must match
// exactly.
bool DictionSameNameIgnoringCase(const std::string& a, const char* b)
{
    const std::size_t length = std::char_traits<char>::length(b);
    if (a.size() != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

DictionMysqlpp::DictionMysqlpp() = default;

// The code entries sit behind unique_ptr and cannot be copied with their map, so CopyCodes clones
// them in the body. The connection pointer is shared with the source. The scratch list stays
// empty, since it is rewritten for each code.
DictionMysqlpp::DictionMysqlpp(const DictionMysqlpp& other)
    : ZelkorTable::Diction(other),
      m_strName(other.m_strName),
      m_strID(other.m_strID),
      m_strAlias(other.m_strAlias),
      m_nLength(other.m_nLength),
      m_nSelectFlag(other.m_nSelectFlag),
      m_levels(other.m_levels),
      m_pConnection(other.m_pConnection),
      m_bShowAll(other.m_bShowAll),
      m_bLoaded(other.m_bLoaded),
      m_nChildCount(other.m_nChildCount),
      m_mapChildren(other.m_mapChildren),
      m_setRoots(other.m_setRoots)
{
    CopyCodes(other);
}

DictionMysqlpp& DictionMysqlpp::operator=(const DictionMysqlpp& other)
{
    // Needed for more than speed: CopyCodes clears m_mapCodes before it reads the source, so
    // assigning an object to itself would lose every entry.
    if (this == &other)
        return *this;
    m_strName = other.m_strName;
    m_strID = other.m_strID;
    m_strAlias = other.m_strAlias;
    m_nLength = other.m_nLength;
    m_nSelectFlag = other.m_nSelectFlag;
    m_levels = other.m_levels;
    m_pConnection = other.m_pConnection;
    m_bShowAll = other.m_bShowAll;
    m_bLoaded = other.m_bLoaded;
    m_nChildCount = other.m_nChildCount;
    m_mapChildren = other.m_mapChildren;
    m_setRoots = other.m_setRoots;
    CopyCodes(other);
    return *this;
}

DictionMysqlpp::~DictionMysqlpp() = default;

// Clones each CodeInfo, so that a later SetShow or SetDictionName on one dictionary does not show
// in the other.
void DictionMysqlpp::CopyCodes(const DictionMysqlpp& other)
{
    m_mapCodes.clear();
    for (const auto& [code, info] : other.m_mapCodes)
        m_mapCodes.emplace(code, std::make_unique<CodeInfo>(*info));
}

std::string DictionMysqlpp::GetName() const { return m_strName; }
void DictionMysqlpp::SetName(const char* name) { m_strName = DictionText(name); }
std::string DictionMysqlpp::GetID() const { return m_strID; }
void DictionMysqlpp::SetID(const char* id) { m_strID = DictionText(id); }
int DictionMysqlpp::GetLength() const { return m_nLength; }
void DictionMysqlpp::SetLength(int length) { m_nLength = length; }
int DictionMysqlpp::IsOnlyLeafSelectable() const { return m_nSelectFlag; }
void DictionMysqlpp::SetSelectFlag(int flag) { m_nSelectFlag = flag; }
std::vector<int> DictionMysqlpp::GetLevels() const { return m_levels; }
void DictionMysqlpp::SetLevels(const std::vector<int>& levels) { m_levels = levels; }
void DictionMysqlpp::SetConnection(mysqlpp::Connection* connection) { m_pConnection = connection; }
std::string DictionMysqlpp::GetAlias() const { return m_strAlias; }
void DictionMysqlpp::SetAlias(const char* table) { m_strAlias = DictionText(table); }

bool DictionMysqlpp::IsFlat() const
{
    // One level is as flat as none: with no second level, no code can stand below another.
    return m_levels.size() < 2;
}

std::string DictionMysqlpp::Table() const
{
    return Tessilon::SqlIdentifier(m_strAlias);
}

// The joiner brings the keyword and its blank, "where " or "and ", to suit the statement built so
// far. When hidden codes are wanted the result is a single blank, so the text around it still
// joins up.
std::string DictionMysqlpp::ShowCondition(const char* joiner) const
{
    return m_bShowAll ? std::string(" ") : std::string(joiner) + "`show` = 1";
}

void DictionMysqlpp::CheckUpLoad() const
{
    // The flag is set after the load, so a statement that throws leaves it false and the next
    // reader tries again.
    if (!m_bLoaded && m_pConnection)
        LoadRootCodes();
    m_bLoaded = true;
}

std::vector<std::string> DictionMysqlpp::GetParentItems(const char* codeText) const
{
    const std::string code = DictionText(codeText);
    if (IsFlat())
        return {code};
    std::vector<std::string> list;
    ParentItemsOf(code, list);
    return list;
}

// Looks for loaded prefixes first and falls back on padded ones only if there are none. With
// levels 2, 4, 6 and code 010203, loaded entries 01 and 0102 give the list 01, 0102. With neither
// loaded and a code length of 6, the list is 010000, 010200. The last level is left out, as codes
// of that length have nothing below them.
void DictionMysqlpp::ParentItemsOf(std::string_view code, std::vector<std::string>& list) const
{
    // Assigned into the elements already there, so that a list reused from
    // code to code keeps its storage.
    std::size_t used = 0;
    const auto append = [&list, &used](std::string_view text) -> std::string& {
        if (used == list.size())
            list.emplace_back(text);
        else
            list[used].assign(text);
        return list[used++];
    };
    const std::size_t levels = m_levels.size() - 1;
    for (std::size_t i = 0; i < levels; ++i) {
        // A negative level counts as 0; cast to size_t it would become a huge length. A code
        // shorter than the level is taken whole.
        const std::string_view prefix = code.substr(0, std::size_t(std::max(m_levels[i], 0)));
        if (m_mapCodes.find(prefix) != m_mapCodes.end()) {
            append(prefix);
            // The code has met itself, so the deeper levels cannot add an ancestor. The resize
            // drops what a longer earlier list left behind.
            if (prefix == code) {
                list.resize(used);
                return;
            }
        }
    }
    if (used == 0) {
        for (std::size_t i = 0; i < levels; ++i) {
            const int v = std::max(m_levels[i], 0);
            std::string& padded = append(code.substr(0, std::size_t(v)));
            if (m_nLength > v)
                padded.append(std::size_t(m_nLength - v), '0');
            // A padded code stops at its own place: 010000 gives just itself, not 010000 twice.
            if (padded == code)
                break;
        }
    }
    // Keeps the list from ever being empty, because AddEntry and DeleteItem take its front or back
    // without asking.
    if (used == 0)
        append(code);
    list.resize(used);
}

int DictionMysqlpp::AddDictItem(const char* code, const char* meaning)
{
    return AddDictItem(code, meaning, 0, "", 1);
}

int DictionMysqlpp::AddDictItem(const char* code, const char* meaning, int customFlag, const char* systemCode,
                                int showFlag)
{
    return AddEntry(DictionText(code), CodeInfo{DictionText(meaning), customFlag, DictionText(systemCode), showFlag});
}

// Files a code and links it into the tree, or returns 0 and changes nothing when the code is there
// already. The code must enter m_mapCodes before its ancestors are sought: ParentItemsOf
// recognises a code as its own last prefix by finding it there.
int DictionMysqlpp::AddEntry(const std::string& code, CodeInfo info) const
{
    // Tables are mostly read in code order, so each new code tends to go
    // last in the collections: the end is tried as the place first, and
    // costs no search when it is right.
    const std::size_t before = m_mapCodes.size();
    const auto entry = m_mapCodes.try_emplace(m_mapCodes.end(), code);
    // The hinted try_emplace returns only an iterator, so the size is what tells a new code from a
    // known one.
    if (m_mapCodes.size() == before)
        return 0;
    entry->second = std::make_unique<CodeInfo>(std::move(info));
    if (IsFlat()) {
        // In a flat dictionary each code is a root with an empty set of children.
        m_mapChildren.try_emplace(m_mapChildren.end(), code)->second.clear();
        m_setRoots.insert(m_setRoots.end(), code);
        return 1;
    }
    // A class that keeps its own ancestors is asked for them; this one's
    // are found without building a new list for every code.
    std::vector<std::string>& list = m_parentScratch;
    if (typeid(*this) == typeid(DictionMysqlpp))
        ParentItemsOf(code, list);
    else
        list = GetParentItems(code.c_str());
    // The first of the list is the top of the chain. It becomes a root when its tree position is
    // made, whether or not it has an entry in m_mapCodes.
    auto [parent, madeTop] = m_mapChildren.try_emplace(list.front());
    if (madeTop)
        m_setRoots.insert(m_setRoots.end(), list.front());
    // Walks down the chain, making missing positions and hanging each new one under the one
    // before. For the list 010000, 010200 the second goes under the first. Map iterators survive
    // insertion, so parent stays valid throughout.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto [child, made] = m_mapChildren.try_emplace(list[i]);
        if (made)
            parent->second.insert(parent->second.end(), list[i]);
        parent = child;
    }
    // If the list ends with the code itself, the loop above has already linked it. Otherwise the
    // last ancestor is its parent: 010203 with the list 01, 0102 goes under 0102.
    if (list.back() != code) {
        parent->second.insert(parent->second.end(), code);
        m_mapChildren.try_emplace(m_mapChildren.end(), code)->second.clear();
    }
    return 1;
}

void DictionMysqlpp::AddRow(const mysqlpp::Row& row) const
{
    // Columns are taken by position, so the table must keep the order code, meaning, custom flag,
    // system code, show flag.
    AddEntry(Tessilon::SqlFieldText(row[0]), CodeInfo{Tessilon::SqlFieldText(row[1]), Tessilon::SqlLeadingInt(row[2]),
                                                       Tessilon::SqlFieldText(row[3]), Tessilon::SqlLeadingInt(row[4])});
}

void DictionMysqlpp::AddRows(Tessilon::SqlRawRows& rows, Tessilon::CProgressDlg* progress) const
{
    // Fewer than the five columns: the rows go through mysqlpp rows, which
    // fail on the first of them as a field index out of range.
    if (rows.Rows() && rows.Fields() < 5) {
        for (const mysqlpp::Row& row : rows.TakeStoreResult()) {
            if (progress)
                progress->StepIt();
            AddRow(row);
        }
        return;
    }
    // The fields are copied out of the client library's rows directly: a
    // whole table would otherwise be made into mysqlpp rows first, with a
    // buffer of its own for every field.
    while (rows.Next()) {
        if (progress)
            progress->StepIt();
        AddEntry(Tessilon::SqlFieldText(rows.Data(0), rows.Length(0)),
                 CodeInfo{Tessilon::SqlFieldText(rows.Data(1), rows.Length(1)),
                          Tessilon::SqlLeadingInt(rows.Data(2), rows.Length(2)),
                          Tessilon::SqlFieldText(rows.Data(3), rows.Length(3)),
                          Tessilon::SqlLeadingInt(rows.Data(4), rows.Length(4))});
    }
}

// Reads the top of the tree, or the whole table when it is flat or is the one named in
// kFlatLoadedTable. Returns 1 even without a connection.
int DictionMysqlpp::LoadRootCodes() const
{
    if (!m_pConnection)
        return 1;
    std::string sql;
    if (IsFlat() || DictionSameNameIgnoringCase(m_strAlias, kFlatLoadedTable)) {
        sql = "Select * from " + Table() + " " + ShowCondition("where ");
    } else {
        // Both ways of writing a root must pass. With a first level of 2, 01 passes by its plain
        // length and 010000 by its length without trailing zeros. 010200 is cut to 0102, four
        // long, and fails both tests.
        const std::string first = std::to_string(m_levels.front());
        // OR, not "||": under PIPES_AS_CONCAT "||" would join the two tests
        // into a text.
        sql = "Select * from " + Table() + " where (length(trim(code)) <= " + first +
              " OR length(trim(TRAILING '0' from code)) <= " + first + ") " + ShowCondition("and ") + " ";
    }
    Tessilon::SqlRawRows rows(m_pConnection, sql);
    AddRows(rows, nullptr);
    return 1;
}

// Finds the level of a code from its length without outer blanks and trailing zeros. With levels
// 2, 4, 6, 010200 is cut to 0102 and gives a = 4, b = 6. 100000 is cut to 1, moves up to level 2
// and gets the prefix 10 with b = 4. hasChildren says only that a lower level exists, not that
// rows do.
DictionMysqlpp::CodeLevel DictionMysqlpp::LevelOf(const std::string& code) const
{
    CodeLevel level;
    const std::size_t first = code.find_first_not_of(" \t");
    std::string trimmed = first == std::string::npos ? std::string() : code.substr(first);
    // Blanks go before zeros, or a blank at the end would shield the zeros in front of it. When
    // nothing but such characters is left, npos + 1 is 0 and the whole text is erased.
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    trimmed.erase(trimmed.find_last_not_of('0') + 1);
    if (m_levels.empty())
        return level;
    // The first level equal to the length, or else to the smallest level
    // above it that does not pass the last level: what counting the length
    // up one by one would reach, without counting.
    const long length = long(trimmed.size());
    const long last = m_levels.back();
    auto index = std::find(m_levels.begin(), m_levels.end(), length);
    if (index == m_levels.end()) {
        long next = 0;
        for (const int v : m_levels) {
            if (v > length && v <= last && (next == 0 || v < next))
                next = v;
        }
        // The code is longer than the last level, so it has no place among the levels and no
        // children.
        if (next == 0)
            return level;
        index = std::find(m_levels.begin(), m_levels.end(), next);
    }
    // The last level has no level below it to give b.
    if (index + 1 == m_levels.end())
        return level;
    level.hasChildren = true;
    level.a = *index;
    level.b = *(index + 1);
    level.prefix = trimmed;
    // The level found is equal to the trimmed length or above it, so this subtraction cannot wrap
    // round.
    level.prefix.append(std::size_t(level.a) - trimmed.size(), '0');
    return level;
}

// For 010000 with levels 2, 4, 6 this asks for codes that begin with 01 and are four long, either
// as written or without trailing zeros, so both 0102 and 010200 match. The last test keeps a code
// from being its own child: 0100 has the prefix 01 and is itself four long.
std::string DictionMysqlpp::ChildCondition(const std::string& code, const CodeLevel& level) const
{
    const std::string b = std::to_string(level.b);
    return " where left(code, " + std::to_string(level.a) + ") = " + Tessilon::SqlTextLiteral(m_pConnection, level.prefix) +
           " and (length(trim(code)) = " + b + " OR length(trim(TRAILING '0' from code)) = " + b + ") " +
           ShowCondition("and ") + " and code <> " + Tessilon::SqlTextLiteral(m_pConnection, code);
}

int DictionMysqlpp::LoadChildrenCodes(const char* codeText) const
{
    const std::string code = DictionText(codeText);
    // One known child is enough to skip the query, so a set already begun is not read again. The
    // index operator also makes an empty tree position for a code not seen before.
    if (!m_mapChildren[code].empty() || IsFlat())
        return 1;
    const CodeLevel level = LevelOf(code);
    if (!level.hasChildren || !m_pConnection)
        return 1;
    Tessilon::SqlRawRows rows(m_pConnection, "Select * from " + Table() + ChildCondition(code, level));
    AddRows(rows, nullptr);
    return 1;
}

// Children in memory are counted there; otherwise the table is asked for a count and no row is
// loaded.
int DictionMysqlpp::IsHasChildren(const char* codeText) const
{
    CheckUpLoad();
    const std::string code = DictionText(codeText);
    const CodeSet& children = m_mapChildren[code];
    if (!children.empty()) {
        m_nChildCount = int(children.size());
        return 1;
    }
    // m_nChildCount keeps its old value on this path. GetChildrenCount reads it only after a
    // result of 1, so the old number does not get out.
    if (IsFlat())
        return 0;
    const CodeLevel level = LevelOf(code);
    if (!level.hasChildren) {
        m_nChildCount = 0;
        return 0;
    }
    long count = 0;
    if (m_pConnection) {
        const mysqlpp::StoreQueryResult rows =
            Tessilon::SqlStore(m_pConnection, "select count(*) from " + Table() + ChildCondition(code, level));
        count = rows.num_rows() ? Tessilon::SqlLeadingInt(rows[0][0]) : 0;
    }
    m_nChildCount = int(count);
    return count > 0 ? 1 : 0;
}

int DictionMysqlpp::GetChildrenCount(const char* code) const
{
    CheckUpLoad();
    return IsHasChildren(code) ? m_nChildCount : 0;
}

// Appends in code order to what out already holds. The set is fetched after LoadChildrenCodes so
// that it includes the rows just read.
void DictionMysqlpp::GetChildren(const char* codeText, std::vector<std::string>& out) const
{
    CheckUpLoad();
    const std::string code = DictionText(codeText);
    LoadChildrenCodes(code.c_str());
    const CodeSet& children = m_mapChildren[code];
    out.insert(out.end(), children.begin(), children.end());
}

void DictionMysqlpp::GetRootItems(std::vector<std::string>& out) const
{
    CheckUpLoad();
    out.insert(out.end(), m_setRoots.begin(), m_setRoots.end());
}

// Ignores the show flag, so a hidden code is found by name. The entry is filed under the text in
// the row, and callers therefore search m_mapCodes again with their own code.
int DictionMysqlpp::LoadCode(const char* codeText) const
{
    const std::string code = DictionText(codeText);
    if (m_mapCodes.count(code))
        return 1;
    if (!m_pConnection)
        return 0;
    const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(
        m_pConnection, "Select * from " + Table() + " where code = " + Tessilon::SqlTextLiteral(m_pConnection, code));
    if (rows.num_rows() == 0)
        return 0;
    const mysqlpp::Row& row = rows[0];
    // Strict here, unlike the bulk loaders: "1.5" is no custom flag.
    const int custom = row[2].is_null() ? 0 : row[2].conv<int>(0);
    AddEntry(Tessilon::SqlFieldText(row[0]),
             CodeInfo{Tessilon::SqlFieldText(row[1]), custom, Tessilon::SqlFieldText(row[3]), Tessilon::SqlLeadingInt(row[4])});
    return 1;
}

std::string DictionMysqlpp::GetItemName(const char* codeText) const
{
    const std::string code = DictionText(codeText);
    // An empty code is answered before anything is read from the database.
    if (code.empty())
        return {};
    CheckUpLoad();
    LoadCode(code.c_str());
    const auto found = m_mapCodes.find(code);
    return found == m_mapCodes.end() ? std::string() : found->second->meaning;
}

// Goes through the entries one by one. When several codes share a meaning, the first in code order
// is returned.
std::string DictionMysqlpp::GetItemCode(const char* meaningText) const
{
    const std::string meaning = DictionText(meaningText);
    if (meaning.empty())
        return {};
    CheckUpLoad();
    for (const auto& [code, info] : m_mapCodes) {
        if (info->meaning == meaning)
            return code;
    }
    return {};
}

int DictionMysqlpp::SetDictionName(const char* codeText, const char* meaning)
{
    const std::string code = DictionText(codeText);
    CheckUpLoad();
    LoadCode(code.c_str());
    const auto found = m_mapCodes.find(code);
    if (found == m_mapCodes.end())
        return 0;
    found->second->meaning = DictionText(meaning);
    return 1;
}

// Asks the table, not the memory: codes added but not saved are not counted, and without a
// connection the answer is 0.
int DictionMysqlpp::GetSize() const
{
    CheckUpLoad();
    if (!m_pConnection)
        return 0;
    const mysqlpp::StoreQueryResult rows = Tessilon::SqlStore(m_pConnection, "select count(*) from " + Table());
    return rows.num_rows() ? Tessilon::SqlLeadingInt(rows[0][0]) : 0;
}

std::string DictionMysqlpp::Find(const char* prefixText) const
{
    const std::string prefix = DictionText(prefixText);
    CheckUpLoad();
    // Scanned, not bounded: the order is that of the GBK form, in which the
    // codes that begin with a UTF-8 prefix need not follow it.
    for (const auto& [code, info] : m_mapCodes) {
        // An empty prefix matches at once and gives the first loaded code.
        if (code.compare(0, prefix.size(), prefix) == 0)
            return code;
    }
    return {};
}

void DictionMysqlpp::GetAllItems(IProperties* out) const
{
    CheckUpLoad();
    if (!out)
        return;
    for (const auto& [code, info] : m_mapCodes)
        out->SetString(code, info->meaning.c_str());
}

// A change of the show flag makes the codes held so far unfit, so it forces a reload. A call with
// the same flag on a dictionary marked loaded returns at once.
int DictionMysqlpp::LoadAllCodes(bool showAll)
{
    if (showAll != m_bShowAll)
        m_bLoaded = false;
    m_bShowAll = showAll;
    if (m_bLoaded)
        return 1;
    std::unique_ptr<Tessilon::SqlRawRows> rows;
    // Comes before DeleteAllItem, so that an exception thrown here leaves the old entries in
    // place.
    if (m_pConnection)
        rows = std::make_unique<Tessilon::SqlRawRows>(m_pConnection,
                                                      "Select * from " + Table() + " " + ShowCondition("where "));
    // AddEntry does not replace a known code, so the old entries must go first for fresh rows to
    // take effect. Edits not yet saved are lost here.
    DeleteAllItem();
    Tessilon::CProgressDlg progress;
    progress.Create(nullptr);
    progress.HideCancelBtn();
    char status[512];
    // A long name is cut to fit the buffer instead of running past it.
    std::snprintf(status, sizeof status, "正在装载代码字典 : %s...", m_strName.c_str());
    progress.SetStatus(status);
    // The range is the number of rows, matching the single step AddRows takes for each.
    progress.SetRange(0, rows ? int(rows->Rows()) : 0);
    progress.SetStep(1);
    progress.SetPos(0);
    if (rows)
        AddRows(*rows, &progress);
    m_bLoaded = true;
    progress.DestroyWindow();
    return 1;
}

int DictionMysqlpp::IsHasCode(const char* code)
{
    CheckUpLoad();
    LoadCode(code);
    return m_mapCodes.count(DictionText(code)) ? 1 : 0;
}

int DictionMysqlpp::IsCustomItem(const char* code)
{
    CheckUpLoad();
    LoadCode(code);
    const auto found = m_mapCodes.find(DictionText(code));
    // An unknown code gives 0, the same answer as a code that is not custom.
    return found == m_mapCodes.end() ? 0 : found->second->custom;
}

std::string DictionMysqlpp::GetSysCode(const char* code)
{
    CheckUpLoad();
    LoadCode(code);
    const auto found = m_mapCodes.find(DictionText(code));
    return found == m_mapCodes.end() ? std::string() : found->second->systemCode;
}

void DictionMysqlpp::SetSysCode(const char* code, const char* systemCode)
{
    CheckUpLoad();
    LoadCode(code);
    const auto found = m_mapCodes.find(DictionText(code));
    if (found != m_mapCodes.end())
        found->second->systemCode = DictionText(systemCode);
}

int DictionMysqlpp::GetShow(const char* code)
{
    CheckUpLoad();
    LoadCode(code);
    const auto found = m_mapCodes.find(DictionText(code));
    return found == m_mapCodes.end() ? 1 : found->second->show;
}

void DictionMysqlpp::SetShow(const char* code, int show)
{
    CheckUpLoad();
    LoadCode(code);
    const auto found = m_mapCodes.find(DictionText(code));
    if (found != m_mapCodes.end())
        found->second->show = show;
}

// Writes what memory holds for the code. The getters below load the row only if the code has no
// entry, so an edit in memory wins over the stored text. Without a connection nothing is written
// and the result is still 1.
int DictionMysqlpp::SaveCode(const char* codeText)
{
    if (!m_pConnection)
        return 1;
    const std::string code = DictionText(codeText);
    const std::string key = Tessilon::SqlTextLiteral(m_pConnection, code);
    const bool exists = Tessilon::SqlStore(m_pConnection, "Select * from " + Table() + " where code = " + key).num_rows() > 0;
    const std::string meaning = Tessilon::SqlTextLiteral(m_pConnection, GetItemName(code.c_str()));
    const std::string systemCode = Tessilon::SqlTextLiteral(m_pConnection, GetSysCode(code.c_str()));
    // Any value but 0 is stored as 1.
    const std::string show = GetShow(code.c_str()) ? "'1'" : "'0'";
    if (exists)
        Tessilon::SqlExec(m_pConnection, "update " + Table() + " set CodeMean = " + meaning + ", IsCustom = 1, SYSTEMCODE = " +
                                             systemCode + ", `show` = " + show + " where code = " + key);
    else
        Tessilon::SqlExec(m_pConnection, "insert into " + Table() + " values (" + key + ", " + meaning + ", 1, " +
                                             systemCode + ", " + show + ")");
    return 1;
}

void DictionMysqlpp::DeleteRows(const std::string& code)
{
    if (m_pConnection)
        Tessilon::SqlExec(m_pConnection,
                          "delete from " + Table() + " where code = " + Tessilon::SqlTextLiteral(m_pConnection, code));
}

// Takes a code out of the tree, the entries and the table. The parent must be worked out first:
// GetParentItems looks at the loaded entries, and its list could differ once the code is gone.
void DictionMysqlpp::DeleteItem(const char* codeText)
{
    const std::string code = DictionText(codeText);
    CheckUpLoad();
    LoadCode(code.c_str());
    const std::vector<std::string> list = GetParentItems(code.c_str());
    std::string parent;
    bool hasParent = false;
    // A list that ends with the code has the parent just before it: 0102 with the list 01, 0102
    // belongs to 01. A list of one means the code is a root. If the list stops short of the code,
    // its last item is the parent.
    if (list.back() == code) {
        if (list.size() >= 2) {
            parent = list[list.size() - 2];
            hasParent = true;
        }
    } else {
        parent = list.back();
        hasParent = true;
    }
    // Must run while the code still has its set of children, the only way down to the descendants.
    DeleteChildrenItem(code.c_str());
    if (hasParent) {
        const auto siblings = m_mapChildren.find(parent);
        if (siblings != m_mapChildren.end())
            siblings->second.erase(code);
    }
    m_mapChildren.erase(code);
    m_mapCodes.erase(code);
    m_setRoots.erase(code);
    DeleteRows(code);
}

// Works from the bottom up: each child's own descendants go before the child does. Only children
// linked in memory are reached, as nothing is loaded here for the purpose.
void DictionMysqlpp::DeleteChildrenItem(const char* codeText)
{
    CheckUpLoad();
    const auto found = m_mapChildren.find(DictionText(codeText));
    if (found == m_mapChildren.end())
        return;
    // A copy: the walk below changes the sets of the descendants.
    const CodeSet children = found->second;
    for (const std::string& child : children)
        DeleteChildrenItem(child.c_str());
    for (const std::string& child : children) {
        m_mapChildren.erase(child);
        m_mapCodes.erase(child);
        DeleteRows(child);
    }
    // The code itself stays in the tree, now without children. DeleteItem removes its position
    // afterwards.
    m_mapChildren[DictionText(codeText)].clear();
}

void DictionMysqlpp::DeleteAllItem()
{
    m_mapCodes.clear();
    // Makes the next CheckUpLoad read the roots again.
    m_bLoaded = false;
}
