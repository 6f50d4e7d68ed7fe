/*
 * Loads tables beside a live database and swaps them in at the end. Prepare opens a connection,
 * takes a server lock on a fresh name, creates the stage under it and copies the requested tables.
 * The caller then has the stage filled, and Commit renames its tables into the target. One
 * connection serves the whole run because the lock lives as long as it does; Discard drops the
 * stage and closes that connection, and runs at the start of Prepare, after a successful Commit
 * and in the destructor.
 */
#include "asset/commonlib/maintenance/StagedLoad.h"

#include <cstdlib>
#include <random>
#include <set>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "platform/text/Format.h"

namespace Tessilon {

namespace {

constexpr const char kStageMark[] = "__zk";
// The LIKE pattern in RemoveDeadStages spells this length as six "_" wildcards, so both have to
// change together. Mark and tail take 4 + 6 characters, which leaves 54 for the target's part.
constexpr std::size_t kStageTail = 6;
// A database name has at most 64 characters.
constexpr std::size_t kStageTargetPart = 64 - (sizeof kStageMark - 1) - kStageTail;

std::string StageRandomTail()
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    // Both bounds are inclusive. The array has 36 characters and a terminating NUL, size 37, so
    // the last index is 37 - 2 = 35.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string tail;
    for (std::size_t i = 0; i < kStageTail; ++i)
        tail += kAlphabet[pick(random)];
    return tail;
}

// The first field of the first row, "" without rows or for NULL.
std::string StageScalar(mysqlpp::Connection* connection, const std::string& sql)
{
    mysqlpp::StoreQueryResult rows = SqlStore(connection, sql);
    return rows.num_rows() ? SqlFieldText(rows[0][0]) : std::string();
}

std::vector<std::string> StageColumn(mysqlpp::Connection* connection, const std::string& sql)
{
    std::vector<std::string> names;
    mysqlpp::StoreQueryResult rows = SqlStoreRows(connection, sql);
    for (const mysqlpp::Row& row : rows)
        names.push_back(SqlFieldText(row[0]));
    return names;
}

std::vector<std::string> StageBaseTables(mysqlpp::Connection* connection, const std::string& database)
{
    return StageColumn(connection, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                                       SqlTextLiteral(connection, database) + " AND TABLE_TYPE = 'BASE TABLE'");
}

std::string StageTable(const std::string& database, const std::string& table)
{
    return SqlIdentifier(database) + "." + SqlIdentifier(table);
}

}  // namespace

// At least one character must stand before the mark: "a__zkabc123" (11 characters, mark at index
// 1) is a stage name, "__zkabc123" (10) is not.
bool IsStageName(const std::string& name)
{
    const std::size_t mark = sizeof kStageMark - 1;
    if (name.size() <= mark + kStageTail || name.compare(name.size() - kStageTail - mark, mark, kStageMark) != 0)
        return false;
    for (std::size_t i = name.size() - kStageTail; i < name.size(); ++i)
        if (!((name[i] >= 'a' && name[i] <= 'z') || (name[i] >= '0' && name[i] <= '9')))
            return false;
    return true;
}

void RemoveDeadStages(mysqlpp::Connection* connection)
{
    try {
        const std::vector<std::string> stages = StageColumn(
            connection, "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE '%\\_\\_zk______'");
        for (const std::string& stage : stages) {
            // The "_" wildcards of LIKE match any character, so a name such as "shop__zkAB-12" is
            // listed too; this test keeps it from being dropped.
            if (!IsStageName(stage))
                continue;
            // Taken at once only when its run's connection is gone.
            const std::string lock = SqlTextLiteral(connection, stage);
            // GET_LOCK gives 1 when taken, 0 when another session holds it and NULL on an error,
            // which arrives here as "". Anything but 1 leaves the stage alone.
            if (StageScalar(connection, "SELECT GET_LOCK(" + lock + ", 0)") != "1")
                continue;
            // Caught here so that a failed drop still releases the lock below and the loop goes on
            // to the next stage.
            try {
                SqlExec(connection, "DROP DATABASE IF EXISTS " + SqlIdentifier(stage));
            } catch (const mysqlpp::Exception&) {
            }
            SqlStore(connection, "SELECT RELEASE_LOCK(" + lock + ")");
        }
    } catch (const mysqlpp::Exception&) {
        // An account without rights on the stages, or a lost server: the
        // next run tries again.
    }
}

StagedLoad::StagedLoad() = default;

StagedLoad::~StagedLoad()
{
    Discard();
}

bool StagedLoad::Prepare(const MysqlToolSettings& settings, const std::string& target,
                         const std::vector<std::string>& copyTables, std::string& error)
{
    // Ends an earlier run of this object first, which also empties m_strStage; the naming loop
    // below only starts while it is empty.
    Discard();
    m_strTarget = target;
    try {
        // With true the connection throws on errors, which the catch blocks here and in the other
        // methods rely on.
        m_pConnection = std::make_unique<mysqlpp::Connection>(true);
        // Options count only when set before connect; the connection takes over the allocated
        // object.
        m_pConnection->set_option(new mysqlpp::SetCharsetNameOption("utf8mb4"));
        m_pConnection->connect(nullptr, settings.host.c_str(), settings.user.c_str(),
                               settings.password.empty() ? nullptr : settings.password.c_str(),
                               static_cast<unsigned>(std::strtoul(settings.port.c_str(), nullptr, 10)));
        mysqlpp::Connection* connection = m_pConnection.get();
        // Must come before this run takes its own lock: the server grants a lock again to the
        // session that holds it, so a later call on this connection would take the new stage for a
        // dead one and drop it.
        RemoveDeadStages(connection);
        // The target must exist, as the client would require; this gives
        // the server's own message when it does not.
        SqlExec(connection, "USE " + SqlIdentifier(target));
        mysqlpp::StoreQueryResult sets = SqlStore(
            connection, "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
                        "WHERE SCHEMA_NAME = " + SqlTextLiteral(connection, target));
        const std::string charset = sets.num_rows() ? SqlFieldText(sets[0][0]) : "utf8mb4";
        const std::string collation = sets.num_rows() ? SqlFieldText(sets[0][1]) : "";
        for (int attempt = 0; attempt < 8 && m_strStage.empty(); ++attempt) {
            // A target of 60 ASCII letters is cut to 54, and 54 + 4 + 6 gives the full 64.
            const std::string name = target.substr(0, kStageTargetPart) + kStageMark + StageRandomTail();
            // The lock first: a stage without it is a dead run's.
            if (StageScalar(connection, "SELECT GET_LOCK(" + SqlTextLiteral(connection, name) + ", 0)") != "1")
                continue;
            // A database of this name that already exists is not this run's to fill or drop, so
            // the lock is given back and another name is drawn.
            if (!StageScalar(connection, "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = " +
                                             SqlTextLiteral(connection, name))
                     .empty()) {
                SqlStore(connection, "SELECT RELEASE_LOCK(" + SqlTextLiteral(connection, name) + ")");
                continue;
            }
            // Recorded before the CREATE, so that Discard also cleans up when the statement fails
            // midway; its IF EXISTS covers a stage that was never made.
            m_strStage = name;
            SqlExec(connection, "CREATE DATABASE " + SqlIdentifier(name) + " CHARACTER SET " + SqlIdentifier(charset) +
                                    (collation.empty() ? "" : " COLLATE " + SqlIdentifier(collation)));
        }
        if (m_strStage.empty()) {
            error = "产生临时数据库错误。";
            return false;
        }
        const std::vector<std::string> present = StageBaseTables(connection, target);
        const std::set<std::string> found(present.begin(), present.end());
        for (const std::string& table : copyTables) {
            // Only base tables are in found, so a missing table or a view is passed over without
            // an error.
            if (!found.count(table))
                continue;
            SqlExec(connection, "CREATE TABLE " + StageTable(m_strStage, table) + " LIKE " + StageTable(target, table));
            SqlExec(connection,
                    "INSERT INTO " + StageTable(m_strStage, table) + " SELECT * FROM " + StageTable(target, table));
            // The copied rows alone do not carry the counter: with 40 as the highest id left and
            // 57 as the next number, the stage could hand out 41 again. A table without a counter
            // gives NULL, read as "", and is left as it is.
            const std::string next = StageScalar(
                connection, "SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = " +
                                SqlTextLiteral(connection, target) + " AND TABLE_NAME = " + SqlTextLiteral(connection, table));
            if (!next.empty())
                SqlExec(connection, "ALTER TABLE " + StageTable(m_strStage, table) + " AUTO_INCREMENT = " +
                                        std::to_string(std::strtoull(next.c_str(), nullptr, 10)));
        }
        return true;
    } catch (const mysqlpp::Exception& failure) {
        error = failure.what();
        Discard();
        return false;
    }
}

bool StagedLoad::ServerDatabases(std::vector<std::string>& names, std::string& error)
{
    if (!m_pConnection) {
        error = "产生临时数据库错误。";
        return false;
    }
    try {
        names = StageColumn(m_pConnection.get(), "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA");
        return true;
    } catch (const mysqlpp::Exception& failure) {
        error = failure.what();
        return false;
    }
}

bool StagedLoad::Commit(std::string& error)
{
    // Refuses before a successful Prepare and after a Discard, so a second Commit fails as well.
    if (!m_pConnection || m_strStage.empty()) {
        error = "产生临时数据库错误。";
        return false;
    }
    mysqlpp::Connection* connection = m_pConnection.get();
    try {
        const std::string stage = SqlTextLiteral(connection, m_strStage);
        // A single name is enough to refuse. Routines do not move with RENAME TABLE and would be
        // lost when the stage is dropped.
        const std::string other = StageScalar(
            connection, "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = " + stage +
                            " AND TABLE_TYPE <> 'BASE TABLE' UNION ALL SELECT TRIGGER_NAME FROM "
                            "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = " + stage +
                            " UNION ALL SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = " +
                            stage + " LIMIT 1");
        if (!other.empty()) {
            error = Format("数据库对象不能替换：%s", other.c_str());
            return false;
        }
        const std::vector<std::string> loaded = StageBaseTables(connection, m_strStage);
        const std::vector<std::string> present = StageBaseTables(connection, m_strTarget);
        const std::set<std::string> old(present.begin(), present.end());
        const std::set<std::string> names(loaded.begin(), loaded.end());
        // The parking name must not meet a table of the stage: if "zkswap" is loaded, "zkswap1" is
        // tried next.
        std::string swap = "zkswap";
        for (int n = 1; names.count(swap); ++n)
            swap = "zkswap" + std::to_string(n);
        // Each old table moves to the stage under the new one's name, the
        // new one into the target: one statement, whole or not at all.
        std::string renames;
        for (const std::string& table : loaded) {
            const std::string staged = StageTable(m_strStage, table);
            const std::string live = StageTable(m_strTarget, table);
            if (!renames.empty())
                renames += ", ";
            // The server renames from left to right. For t in both databases, the live t goes to
            // zkswap in the stage, the staged t goes live, and zkswap becomes the stage's t. That
            // frees zkswap for the next table, so one parking name serves them all. Target tables
            // that the stage lacks are not touched.
            if (old.count(table)) {
                const std::string parked = StageTable(m_strStage, swap);
                renames += live + " TO " + parked + ", " + staged + " TO " + live + ", " + parked + " TO " + staged;
            } else {
                renames += staged + " TO " + live;
            }
        }
        // A stage without tables needs no rename, and the commit still succeeds.
        if (!renames.empty())
            SqlExec(connection, "RENAME TABLE " + renames);
    } catch (const mysqlpp::Exception& failure) {
        error = failure.what();
        return false;
    }
    // The stage now holds the replaced tables, which go with it. A drop that fails does not turn
    // the finished swap into an error.
    Discard();
    return true;
}

void StagedLoad::Discard()
{
    if (!m_pConnection)
        return;
    if (!m_strStage.empty()) {
        try {
            // Dropped while the connection still holds the lock, so no other run can take the
            // stage for a dead one meanwhile.
            SqlExec(m_pConnection.get(), "DROP DATABASE IF EXISTS " + SqlIdentifier(m_strStage));
        } catch (const mysqlpp::Exception&) {
            // Left to the next run's removal of dead stages.
        }
    }
    // The connection takes its lock with it.
    m_pConnection.reset();
    m_strStage.clear();
}

}  // namespace Tessilon
