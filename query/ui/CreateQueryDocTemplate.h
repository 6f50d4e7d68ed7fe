#pragma once

// The client's way into the query module: the open calls of its design and
// result windows. A design window loads the task of the given task file
// and database (the environment keeps both, with the client's command
// bars); a result window starts empty. The window made is returned in the
// frame argument (null when none) and belongs to the caller, who puts it
// into its document area; closing it closes its document.

#include "query/QueryExport.h"

class QMainWindow;
class QWidget;

namespace ZelkorTable {
class DictionFactory;
}

namespace Query {

class QUERY_API CCreateQueryDocTemplate {
public:
    CCreateQueryDocTemplate() = default;
    virtual ~CCreateQueryDocTemplate() = default;

    // Three names of one call: the kind comes from the template the user
    // opens or makes. False, with no window, when the task does not open.
    static bool OpenTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName, QMainWindow* bars);
    static bool OpenVertTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName, QMainWindow* bars);
    static bool OpenHoriTemplateQuery(QWidget*& frame, const char* taskPath, const char* dbName, QMainWindow* bars);
    static bool OpenResultTemplateQuery(QWidget*& frame, QMainWindow* bars, ZelkorTable::DictionFactory* dictions);
};

}  // namespace Query
