#pragma once

// One named database folder of a task: its legal names, its path, creating
// and removing it. The folder is the database name, trimmed and upper-cased,
// below the folder the task gives; a name that could leave that folder is
// never used.

#include <string>

#include "report/ReportExport.h"

class REPORT_API DfFhDB {
public:
    DfFhDB(const char* folder, const char* name);

    // The name trimmed of blanks and upper-cased.
    std::string GetDBName() const;
    // The enclosing folder, a '/' unless it ends with one, and the name.
    std::string GetDBPath() const;

    // Creates the database folder, one level (the enclosing folder must
    // exist). False when it exists, cannot be created, the name is not a
    // legal one or no enclosing folder is given.
    bool Create();
    // Removes the database folder with all its content (a link in its place
    // is removed as a link). 1 when the folder is gone, 0 when the name is not
    // a legal one, no enclosing folder is given or something could not be
    // removed.
    int Delete();

    // True when the name may be used as a database name; otherwise false
    // after the message " 数据库名不能为空！" for a blank name or the one that
    // lists the forbidden characters for a name holding one of them, or
    // naming "." or "..".
    static bool IsLegalDBName(const std::string& name);

private:
    std::string m_strFolder;
    std::string m_strName;
};
