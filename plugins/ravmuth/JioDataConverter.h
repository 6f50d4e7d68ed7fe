#pragma once

// The loader of the upload-format plug-in: the task's period data, through
// a conversion mapping file, appended into the other vendor's plain DBF
// tables. It reads the mapping file of the template's format at a path the
// caller gives; its translation dictionaries lie beside that file, its
// validation dictionaries in the task folder under the vendor task's name.
// Every source record that passes becomes a new target record (there is no
// lookup of existing ones); floating targets take only the records whose
// P_FIX code is one of the table mapping's fix rows, and extra sources are
// matched to them by key rows. A field named "SYS_FJD" gets the parent code
// the vendor expects. No load log is written.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/template/DataConverter.h"

namespace Ravmuth {

class MnDbfTable;

class CDataConverter : public ZvTemplate::CDataConverter {
public:
    using ZvTemplate::CDataConverter::Run;

    // folder: the task folder ending with a separator; conversion: the
    // vendor task's name; mapping: the mapping file's path without ".dbf".
    // 0 when the mapping is empty or was read, 1 after "读%s配置文件失败".
    int CheckMappingFile(const std::string& folder, const std::string& conversion, const std::string& mapping);
    void SetPeriod(int period) { m_period = period; }
    int GetPeriod() const { return m_period; }

    // 0 when the load ran, 1 when the source folder is empty.
    int Run(const std::string& sourceFolder, const std::string& targetFolder);

    int LoadFixedRecords(ZvTemplate::CTableMapping& table, SourceMap& sources, MnDbfTable& target);
    int LoadFloatRecords(ZvTemplate::CTableMapping& table, SourceMap& sources, MnDbfTable& target);

    // Record number by composite key, per key-mapped source table.
    using KeyIndex = std::map<std::string, unsigned long>;
    struct Positioning {
        std::vector<MnDatabase*> byUnit;             // positioned by the source key
        std::map<MnDatabase*, KeyIndex> byKey;       // positioned through an index
    };
    int BuildKeyIndexes(const ZvTemplate::CTableMapping& table, SourceMap& sources, Positioning& positioning);
    static int BuildFixIndex(MnDatabase& source, const std::vector<std::string>& fields,
                             const std::set<std::string>& codes, KeyIndex& index);
    static std::string ComposeKey(MnDatabase& table, const std::vector<std::string>& fields);

protected:
    // As the template's, with the table's file found without regard to
    // case: mapping files hold names upper-cased, task folders may not.
    int OpenSources(ZvTemplate::CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                    std::string& failure) override;

private:
    int LoadJioTable(ZvTemplate::CTableMapping& table, const std::string& sourceFolder,
                     const std::string& targetFolder);
    void BindTarget(ZvTemplate::CFieldMapping& mapping, const std::string& sourceTable, SourceMap& sources,
                    MnDbfTable& target);
    int WriteTarget(const ZvTemplate::CFieldMapping& mapping, MnDbfTable& target, std::string text, double number,
                    int kind);
    // The parent code of a "SYS_FJD" field; false to evaluate the mapping.
    bool ParentCode(MnDatabase& main, std::string& code) const;
    // The filter, then the keys of the main source's current record: 1 to
    // load it, 0 to pass it over, -1 when the filter cannot be evaluated.
    int RecordKeys(ZvTemplate::CTableMapping& table, MnDatabase& main, std::string& sourceKey, std::string& unitKey);
    // Appends the built record when a field was written, and counts it.
    void StoreRecord(MnDbfTable& target, int written, int& count);

    int m_period = 0;
};

// A fix code without its leading zeros.
std::string StripLeadingZeros(const std::string& code);

}  // namespace Ravmuth
