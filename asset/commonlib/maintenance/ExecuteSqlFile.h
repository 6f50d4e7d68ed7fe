#pragma once

// Runs the statements of one SQL script through the MySQL client and tells
// whether it ran silently: a script of statements that print nothing
// succeeds when the client ends with status 0 and wrote nothing; an error
// message, a result row or a failed run fails with the last text the
// client wrote (or the runner's own message when the client wrote
// nothing).
//
// Settings from the bag (the one MysqlppConnectionManager::Init got when
// null): "host", "port", "user", "password" (the stored form), "database"
// ("quellix"), "mysql.rootpath".

#include <string>

#include "asset/commonlib/TessilonExport.h"

class IProperties;

namespace Tessilon {

class TESSILON_API ExecuteSqlFile {
public:
    ExecuteSqlFile() = default;
    ExecuteSqlFile(const ExecuteSqlFile&) = default;
    virtual ~ExecuteSqlFile();

    virtual bool Execute(const char* file, IProperties* settings, std::string& error);

    // How long each idle poll of the run waits (tests shorten it).
    unsigned long m_nSleepInterval = 100;
};

}  // namespace Tessilon
