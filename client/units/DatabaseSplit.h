#pragma once

// Splitting a database: the records of chosen units in chosen tables, for
// every period folder of the source, copied into a new database of the
// task, with the units' attachment folders. The split wizard runs it.

#include <set>
#include <string>
#include <vector>

#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

class CFhDBFDatabase;
class CTable;
class CTaskTimeManager;
class ProgressCallback;

struct DatabaseSplitRequest {
    CFhDBFDatabase* source = nullptr;   // not owned
    std::string taskFolder;
    std::string newName;                // a legal database name, checked by the caller
    std::vector<CTable*> allTables;     // the document's tables, the cover table first
    std::vector<CTable*> chosenTables;  // in document order
    std::set<std::string> units;
    CTaskTimeManager* periods = nullptr;
};

// The number of source folders of the source root: the progress range is
// that times the chosen tables.
int CountSplitFolders(const CFhDBFDatabase& source);

// Runs the split; the progress steps once per folder and chosen table.
// Gives the number of periods whose new tables could not be made or opened
// (folders that name no period are passed over and not counted).
int SplitDatabase(const DatabaseSplitRequest& request, ProgressCallback* progress);

// Every source record of the units into the target, field by position.
void CopySplitUnitRecords(MnDatabase& source, MnDatabase& target, const std::set<std::string>& units);
