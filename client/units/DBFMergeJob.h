#pragma once

// The merge of one source database into a target database for one period:
// the cover table, the attachments of the units taken in, and the listed
// tables with their float-row tables, unit by unit as UnitMergeChoices
// decides. A target that does not exist yet is created. What was merged
// before a failure stays; nothing is rolled back.

#include <string>
#include <vector>

#include "dbf/DbfExport.h"

DBF_NAMESPACE_BEGIN
class MnDatabase;
DBF_NAMESPACE_END

class CFhBaseDoc;
class CTable;
class CTaskTime;
class ProgressCallback;
struct UnitMergeChoices;

namespace ZelkorTable {
class DictionFactory;
}

class DBFMergeJob {
public:
    // Roots are database folders (task folder, '/', database name). The
    // document gives the tables (the first the cover table), the current
    // period, the code definition and the dictionaries; neither it nor the
    // choices are owned.
    DBFMergeJob(std::string sourceRoot, std::string targetRoot, CFhBaseDoc* document, UnitMergeChoices* choices);

    // The progress steps once after the cover table, once after the
    // attachments and once per listed table (null: no progress). True when
    // the merge ran to its end, a database merged into itself included (it
    // only steps the progress); false when the source cover table does not
    // open, the document has no tables, the target cannot be made
    // ("合并数据出错"), an attachment cannot be copied whole (the message
    // names it; the tables of the period are then not merged), or a set of
    // the source could not be taken in (m_vecNotMerged names them; the other
    // tables are merged). A set the target's period lacks is made first; a
    // set the source lacks is passed over.
    bool CombineDatabases(ProgressCallback* progress);

    // One source table into the matching target table, record by record.
    void MergeTable(const std::string& tableName, const std::string& tableID, MnDatabase& source, MnDatabase& target,
                    UnitMergeChoices& choices, bool cover, bool floatTable);

    std::string m_strSourceRoot;
    std::string m_strTargetRoot;
    CFhBaseDoc* m_pDocument;
    UnitMergeChoices* m_pChoices;
    CTaskTime* m_pTaskTime = nullptr;
    std::vector<std::string> m_vecTableIDs;
    // The sets (table IDs, float-region names) of the last CombineDatabases
    // whose records were not taken in: the target's set would not open (held
    // by another program, damaged) or could not be made.
    std::vector<std::string> m_vecNotMerged;

private:
    bool IsListed(const std::string& id) const;
    bool OpenTarget(MnDatabase& cover, const std::vector<CTable*>& tables);
    // False, with "拷贝附件%s失败!" naming the file and the system's reason,
    // when an attachment could not be copied whole.
    bool MergeAttachments(const std::string& period);
    void MergePeriodTable(CTable* table, const std::string& sourceFolder, const std::string& targetFolder);
    // Opens a set of the table in the target's period folder; when it does
    // not open, makes the table's sets the folder lacks (once a table: made
    // tells) and tries again.
    bool OpenPeriodTarget(MnDatabase& target, CTable* table, const std::string& folder, const std::string& name,
                          bool& made);
};

// The receive road's call: the job's CombineDatabases.
bool CombineDatabases(DBFMergeJob& job, ProgressCallback* progress);

// Blanks, in every record of the target, the dictionary-coded values of the
// template row's cells that the cells' dictionaries do not know. Cells whose
// dictionary the factory does not hold are left alone.
void ClearInvalidDictCodes(CTable* table, int templateRow, MnDatabase& target, ZelkorTable::DictionFactory* factory);
