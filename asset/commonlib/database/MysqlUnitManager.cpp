#include "asset/commonlib/database/MysqlUnitManager.h"

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"

namespace {

constexpr const char* kUnitTable = "danwei";
constexpr const char* kInventoryName = "库存";
constexpr std::size_t kUnitCodeLength = 10;
// The server measures the significant part in characters as this file does:
// codes come from a GBK column through a UTF-8 connection, so bytes would
// count differently on either side.
constexpr std::string_view kUnitSignificantLength = "char_length(trim(TRAILING '0' from bm))";

// Codes are measured and cut in characters, never in bytes: a cut inside a
// Chinese character would send a broken text to the server.
std::size_t UnitCharCount(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// The first n characters of the text (all of it when shorter).
std::string_view UnitFirstChars(std::string_view text, std::size_t n)
{
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == n)
            break;
    }
    return text.substr(0, at);
}

// The code without its trailing '0' characters.
std::string_view UnitSignificantPart(std::string_view code)
{
    const std::size_t last = code.find_last_not_of('0');
    return last == std::string_view::npos ? std::string_view() : code.substr(0, last + 1);
}

// The significant part's length in characters, raised to the next even
// number.
std::size_t UnitLevelLength(std::string_view code)
{
    const std::size_t length = UnitCharCount(UnitSignificantPart(code));
    return length % 2 ? length + 1 : length;
}

// Codes of more than 8 significant characters have no level below.
bool HasChildLevel(std::string_view code)
{
    return UnitCharCount(UnitSignificantPart(code)) <= 8;
}

std::string UnitFieldText(const mysqlpp::Row& row, const char* name)
{
    return Tessilon::SqlFieldText(row[name]);
}

// An id of plain digits is read directly; anything else as mysql++ reads
// it, which throws for a text that is no integer. A whole level of rows is
// read at a time, and the stream conversion would be most of its cost.
int UnitId(const mysqlpp::String& field)
{
    const std::size_t length = field.length();
    if (!field.is_null() && length > 0 && length <= 9) {
        const char* digits = field.data();
        int id = 0;
        std::size_t at = 0;
        for (; at < length && digits[at] >= '0' && digits[at] <= '9'; ++at)
            id = id * 10 + (digits[at] - '0');
        if (at == length)
            return id;
    }
    return field.conv<int>(0);
}

}  // namespace

MysqlUnitManager::MysqlUnitManager() = default;

MysqlUnitManager::~MysqlUnitManager()
{
    Clear();
}

void MysqlUnitManager::SetConnection(mysqlpp::Connection* connection)
{
    m_pConnection = connection;
}

std::vector<std::string> MysqlUnitManager::GetParentItems(const std::string& code) const
{
    const std::size_t level = UnitLevelLength(code);
    if (level <= 2)
        return {code};
    std::vector<std::string> list;
    for (std::size_t n = level; n >= 2; n -= 2) {
        std::string entry(UnitFirstChars(code, n));
        const std::size_t length = UnitCharCount(entry);
        if (length < kUnitCodeLength)
            entry.append(kUnitCodeLength - length, '0');
        list.push_back(std::move(entry));
    }
    return list;
}

MysqlUnitManager::UnitColumns MysqlUnitManager::ColumnsOf(const mysqlpp::Row& row)
{
    // Looked up by name as before, so a missing column throws as it did;
    // the rows of one result share their columns.
    const auto at = [&row](const char* name) {
        static_cast<void>(row[name]);
        return static_cast<int>(row.field_num(name));
    };
    UnitColumns columns;
    columns.code = at("bm");
    columns.id = at("id");
    columns.name = at("name");
    columns.nature = at("xz");
    return columns;
}

std::string MysqlUnitManager::CacheRow(const mysqlpp::Row& row)
{
    return CacheRow(row, ColumnsOf(row));
}

std::string MysqlUnitManager::CacheRow(const mysqlpp::Row& row, const UnitColumns& columns)
{
    std::string code = Tessilon::SqlFieldText(row[columns.code]);
    CacheRow(row, columns, code);
    return code;
}

void MysqlUnitManager::CacheRow(const mysqlpp::Row& row, const UnitColumns& columns, const std::string& code)
{
    const int id = UnitId(row[columns.id]);
    m_mapCodeToId[code] = id;
    m_mapIdToCode[id] = code;
    m_mapUnits.insert_or_assign(code, UnitRecord{Tessilon::SqlFieldText(row[columns.name]),
                                                 Tessilon::SqlFieldText(row[columns.nature])});
}

mysqlpp::StoreQueryResult MysqlUnitManager::SelectById(int id)
{
    if (!m_pConnection)
        return {};
    return Tessilon::SqlStore(m_pConnection, "Select * from " + Tessilon::SqlIdentifier(kUnitTable) +
                                                 " where id = " + std::to_string(id));
}

mysqlpp::StoreQueryResult MysqlUnitManager::SelectByCode(const std::string& code)
{
    if (!m_pConnection)
        return {};
    return Tessilon::SqlStore(m_pConnection, "Select * from " + Tessilon::SqlIdentifier(kUnitTable) +
                                                 " where bm = " + Tessilon::SqlTextLiteral(m_pConnection, code));
}

void MysqlUnitManager::CheckUpLoad()
{
    if (!m_bRootLoaded && m_pConnection)
        LoadRootCodes();
    m_bRootLoaded = true;
}

void MysqlUnitManager::LoadRootCodes()
{
    if (!m_pConnection)
        return;
    const mysqlpp::StoreQueryResult rows =
        Tessilon::SqlStore(m_pConnection,
                           "Select * from " + Tessilon::SqlIdentifier(kUnitTable) + " where " +
                               std::string(kUnitSignificantLength) + " <= 2");
    if (rows.empty())
        return;
    const UnitColumns columns = ColumnsOf(rows[0]);
    for (const mysqlpp::Row& row : rows) {
        const std::string code = Tessilon::SqlFieldText(row[columns.code]);
        m_setRoots.insert(code);
        m_mapChildren[code].clear();
        CacheRow(row, columns, code);
    }
}

int MysqlUnitManager::LoadChildCodes(const std::string& code)
{
    ChildrenOf(code);
    return 1;
}

const MysqlUnitManager::CodeSet& MysqlUnitManager::ChildrenOf(const std::string& code)
{
    // The set stays where it is while rows are added to the maps.
    const CodeSet& children = m_mapChildren[code];
    if (!children.empty() || m_setChildrenRead.count(code) || !HasChildLevel(code) || !m_pConnection)
        return children;
    LoadChildrenOfLevel(code);
    return children;
}

void MysqlUnitManager::LoadChildrenOfLevel(const std::string& code)
{
    // A tree opened level by level would cost a round trip a unit: the
    // children of every unit of the same level still unread are read with
    // this one's, in statements of many prefixes. Each unit's children are
    // what its own statement would select (the server compares the
    // prefixes, in its collation, as it would compare one), and a unit
    // read once is not read again, whether or not it has children.
    const std::size_t level = UnitLevelLength(code);
    const std::size_t cut = UnitCharCount(UnitFirstChars(code, level));
    std::vector<std::string> batch;
    for (const auto& [known, below] : m_mapChildren) {
        if (!below.empty() || m_setChildrenRead.count(known) || !HasChildLevel(known) ||
            UnitLevelLength(known) != level)
            continue;
        const std::string_view prefix = UnitFirstChars(known, level);
        if (UnitCharCount(prefix) == cut)
            batch.push_back(known);
    }
    static const std::string head = "Select * from " + Tessilon::SqlIdentifier(kUnitTable) + " where left(bm, ";
    const std::string tail = std::string(" and ") + std::string(kUnitSignificantLength) + " > " +
                             std::to_string(level) + " and " + std::string(kUnitSignificantLength) +
                             " <= " + std::to_string(level + 2);
    // Far below the smallest packet a server accepts.
    constexpr std::size_t kStatementBudget = 256 * 1024;
    std::size_t next = 0;
    while (next < batch.size()) {
        const std::size_t first = next;
        std::string sql = head + std::to_string(cut) + ") in (";
        std::string_view last;
        for (; next < batch.size() && sql.size() < kStatementBudget; ++next) {
            const std::string_view prefix = UnitFirstChars(batch[next], level);
            // Codes of one prefix lie side by side and need it once.
            if (next != first && prefix == last)
                continue;
            if (next != first)
                sql += ", ";
            sql += Tessilon::SqlTextLiteral(m_pConnection, prefix);
            last = prefix;
        }
        sql += ")";
        sql += tail;
        InsertChildItem(Tessilon::SqlStoreRows(m_pConnection, sql));
        // Marked only once their rows are in: a failed statement leaves them
        // to be read again.
        for (std::size_t i = first; i < next; ++i)
            m_setChildrenRead.insert(batch[i]);
    }
}

void MysqlUnitManager::InsertChildItem(const mysqlpp::StoreQueryResult& result)
{
    if (result.empty())
        return;
    const UnitColumns columns = ColumnsOf(result[0]);
    for (const mysqlpp::Row& row : result) {
        const std::string code = Tessilon::SqlFieldText(row[columns.code]);
        const std::vector<std::string> list = GetParentItems(code);
        const std::string& top = list.back();
        if (m_mapChildren.find(top) == m_mapChildren.end()) {
            m_setRoots.insert(top);
            m_mapChildren[top];
        }
        // From the top level down: a position that is not yet in the tree
        // joins its parent, gaps without a row of their own included.
        for (std::size_t i = list.size() - 1; i > 0; --i) {
            const std::string& parent = list[i];
            const std::string& child = list[i - 1];
            if (m_mapChildren.find(child) == m_mapChildren.end()) {
                m_mapChildren[parent].insert(child);
                m_mapChildren[child];
            }
        }
        CacheRow(row, columns, code);
    }
}

int MysqlUnitManager::LoadAllChildCodes(const CodeSet& codes)
{
    // A copy: loading may add codes to the sets being walked.
    const CodeSet walk = codes;
    for (const std::string& code : walk) {
        LoadChildCodes(code);
        const auto found = m_mapChildren.find(code);
        if (found != m_mapChildren.end() && !found->second.empty())
            LoadAllChildCodes(found->second);
    }
    return 0;
}

void MysqlUnitManager::LoadAllCodes()
{
    CheckUpLoad();
    const CodeSet roots = m_setRoots;
    for (const std::string& code : roots)
        LoadChildCodes(code);
    LoadAllChildCodes(m_setRoots);
}

void MysqlUnitManager::GetRootUnits(std::vector<int>& out)
{
    CheckUpLoad();
    out.clear();
    for (const std::string& code : m_setRoots) {
        const auto found = m_mapCodeToId.find(code);
        if (found != m_mapCodeToId.end())
            out.push_back(found->second);
    }
}

std::string MysqlUnitManager::GetUnitName(int id)
{
    if (id == 0)
        return kInventoryName;
    CheckUpLoad();
    if (!IsUnitExisted(id))
        return {};
    const auto record = m_mapUnits.find(m_mapIdToCode[id]);
    return record == m_mapUnits.end() ? std::string() : record->second.name;
}

void MysqlUnitManager::GetChildren(int id, std::vector<int>& out)
{
    auto known = m_mapIdToCode.find(id);
    if (known == m_mapIdToCode.end()) {
        if (!IsUnitExisted(id))
            return;
        known = m_mapIdToCode.find(id);
    }
    // A copy: the rows read below may recode the id.
    const std::string code = known == m_mapIdToCode.end() ? std::string() : known->second;
    if (code.empty())
        return;
    out.clear();
    for (const std::string& child : ChildrenOf(code)) {
        const auto found = m_mapCodeToId.find(child);
        out.push_back(found == m_mapCodeToId.end() ? 0 : found->second);
    }
}

int MysqlUnitManager::GetUnitCount()
{
    LoadAllCodes();
    return static_cast<int>(m_mapUnits.size());
}

void MysqlUnitManager::GetAllUnits(std::vector<int>& out)
{
    LoadAllCodes();
    out.clear();
    for (const auto& [code, id] : m_mapCodeToId)
        out.push_back(id);
}

int MysqlUnitManager::GetParentUnit(int id)
{
    if (!IsUnitExisted(id))
        return 0;
    for (const std::string& ancestor : GetParentItems(m_mapIdToCode[id])) {
        const auto found = m_mapCodeToId.find(ancestor);
        if (found != m_mapCodeToId.end() && found->second != 0 && found->second != id)
            return found->second;
    }
    return 0;
}

int MysqlUnitManager::GetIDFromCode(const char* code)
{
    const std::string text = code ? code : "";
    const auto found = m_mapCodeToId.find(text);
    if (found != m_mapCodeToId.end())
        return found->second;
    const mysqlpp::StoreQueryResult rows = SelectByCode(text);
    return rows.num_rows() ? rows[0]["id"].conv<int>(0) : 0;
}

std::string MysqlUnitManager::GetCodeByID(int id)
{
    const auto found = m_mapIdToCode.find(id);
    if (found != m_mapIdToCode.end())
        return found->second;
    const mysqlpp::StoreQueryResult rows = SelectById(id);
    return rows.num_rows() ? UnitFieldText(rows[0], "bm") : std::string();
}

const char* MysqlUnitManager::GetUnitAttrib(const char* code)
{
    const auto found = m_mapUnits.find(std::string_view(code ? code : ""));
    return found == m_mapUnits.end() ? nullptr : found->second.nature.c_str();
}

void MysqlUnitManager::Clear()
{
    m_mapIdToCode.clear();
    m_mapCodeToId.clear();
    m_mapUnits.clear();
    m_mapChildren.clear();
    m_setRoots.clear();
    m_setChildrenRead.clear();
    m_bRootLoaded = false;
}

int MysqlUnitManager::IsUnitExisted(int id)
{
    if (m_mapIdToCode.count(id))
        return 1;
    const mysqlpp::StoreQueryResult rows = SelectById(id);
    if (rows.num_rows() == 0)
        return 0;
    CacheRow(rows[0]);
    return 1;
}

int MysqlUnitManager::AddUnit(const char* code)
{
    const std::string text = code ? code : "";
    const mysqlpp::StoreQueryResult rows = SelectByCode(text);
    if (rows.num_rows())
        CacheRow(rows[0]);
    const int parent = GetParentUnit(GetIDFromCode(text.c_str()));
    if (parent != 0) {
        m_mapChildren[GetCodeByID(parent)].insert(text);
    } else {
        m_setRoots.insert(text);
        m_mapChildren[text].clear();
    }
    return 1;
}

int MysqlUnitManager::DeleteUnit(const char* code)
{
    const std::string text = code ? code : "";
    const int id = GetIDFromCode(text.c_str());
    const int parent = GetParentUnit(id);
    if (parent != 0) {
        m_mapChildren[GetCodeByID(parent)].erase(text);
    } else {
        m_mapChildren.erase(text);
        m_setRoots.erase(text);
    }
    m_setChildrenRead.erase(text);
    m_mapCodeToId.erase(text);
    m_mapIdToCode.erase(id);
    m_mapUnits.erase(text);
    if (m_pConnection)
        Tessilon::SqlExec(m_pConnection, "delete from " + Tessilon::SqlIdentifier(kUnitTable) +
                                             " where bm = " + Tessilon::SqlTextLiteral(m_pConnection, text));
    return 1;
}

void MysqlUnitManager::UpdateUnit(std::string oldCode, std::string newCode, std::string name, std::string nature)
{
    if (oldCode == newCode) {
        const auto record = m_mapUnits.find(oldCode);
        if (record != m_mapUnits.end())
            record->second = UnitRecord{std::move(name), std::move(nature)};
        return;
    }
    if (m_pConnection)
        Tessilon::SqlExec(m_pConnection, "update " + Tessilon::SqlIdentifier(kUnitTable) + " set bm = " +
                                             Tessilon::SqlTextLiteral(m_pConnection, newCode) + " where bm = " +
                                             Tessilon::SqlTextLiteral(m_pConnection, oldCode));
    if (m_setRoots.erase(oldCode)) {
        m_setRoots.insert(newCode);
    } else {
        // The parent is the nearest ancestor position that lists the code.
        for (const std::string& ancestor : GetParentItems(oldCode)) {
            const auto parent = m_mapChildren.find(ancestor);
            if (ancestor != oldCode && parent != m_mapChildren.end() && parent->second.erase(oldCode)) {
                parent->second.insert(newCode);
                break;
            }
        }
    }
    // The new code's own children have not been asked for: a unit without
    // children is read again when it is opened.
    m_setChildrenRead.erase(oldCode);
    const auto children = m_mapChildren.find(oldCode);
    if (children != m_mapChildren.end()) {
        CodeSet moved = std::move(children->second);
        m_mapChildren.erase(children);
        m_mapChildren[newCode] = std::move(moved);
    }
    const auto id = m_mapCodeToId.find(oldCode);
    if (id != m_mapCodeToId.end()) {
        const int unit = id->second;
        m_mapCodeToId.erase(id);
        m_mapCodeToId[newCode] = unit;
        m_mapIdToCode[unit] = newCode;
    }
    if (m_mapUnits.erase(oldCode))
        m_mapUnits[newCode] = UnitRecord{std::move(name), std::move(nature)};
}
