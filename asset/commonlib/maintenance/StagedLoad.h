#pragma once

// A script that replaces tables (a restore, an initialisation, an import)
// takes effect whole or not at all: the client loads it into a fresh
// database of a private name (the stage), and only when the client ended
// with status 0 are the stage's tables swapped into the target by one
// RENAME TABLE statement, which the server carries out whole; the old
// tables go to the stage, which is then dropped. A run that fails, is
// stopped or is killed leaves the target as it was; its stage is dropped
// at once, or by the next staged run or the host's next start when the
// host died (a stage is a dead run's when the server lock named after it
// is free: the lock goes with its owner's connection).
//
// The stage is "<target>__zk" and six letters or digits, with the target's
// character set. The account therefore needs rights on those names as well
// as on the target ("<target>\_\_zk%" in a GRANT). Only base tables are
// swapped: a stage holding a view, trigger or routine fails the run, and a
// target table with triggers makes the swap fail, both with the target
// unchanged.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "asset/commonlib/maintenance/MysqlTools.h"

namespace mysqlpp {
class Connection;
}

namespace Tessilon {

class TESSILON_API StagedLoad {
public:
    StagedLoad();
    ~StagedLoad();  // drops a stage not committed
    StagedLoad(const StagedLoad&) = delete;
    StagedLoad& operator=(const StagedLoad&) = delete;

    // Connects with the tools' settings, removes the stages of dead runs,
    // and makes the stage for target, holding its lock. The tables of
    // copyTables that the target holds are copied into it first (rows and
    // counter), for a script that adds to them. False with the server's
    // message in error.
    bool Prepare(const MysqlToolSettings& settings, const std::string& target,
                 const std::vector<std::string>& copyTables, std::string& error);
    // The databases the account sees on the server, the stage among them;
    // false with the server's message in error.
    bool ServerDatabases(std::vector<std::string>& names, std::string& error);
    // The database the client is to load into.
    const std::string& StageName() const { return m_strStage; }
    // Swaps every table of the stage into the target and drops the stage;
    // false with the message in error, the target unchanged.
    bool Commit(std::string& error);
    // Drops the stage.
    void Discard();

private:
    std::unique_ptr<mysqlpp::Connection> m_pConnection;
    std::string m_strTarget;
    std::string m_strStage;
};

// Whether the name is a stage's: the "__zk" ending and six letters or digits.
TESSILON_API bool IsStageName(const std::string& name);
// Drops every stage on the server whose run is gone; errors are passed
// over (the next run tries again).
TESSILON_API void RemoveDeadStages(mysqlpp::Connection* connection);

}  // namespace Tessilon
