#pragma once

// The audit engine of the task audit plug-in: the conversion's loader turned
// into a checker. It reads the same settings and a mapping file of 8 fields
// (the two last name the tables and fields in the report), walks the source
// records of the chosen units as the conversion would and evaluates the same
// formulas, but compares each value with what the target task already
// stores and reports the differences: in the log beside the target task and
// in the results the result dialog shows. It writes nothing into any table.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugins/ostrevin/UnitTexts.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/MappedValue.h"

namespace Ostrevin {

class CTaskAuditor : public ZvTemplate::CDataConverter {
public:
    // Target table ID -> unit code -> the unit's difference lines there.
    using Results = std::map<std::string, CUnitTexts>;
    // A unit of the entry's list with its parent's code and its name.
    using Unit = ZvTemplate::ChosenUnit;

    CTaskAuditor();

    // folder: the target task folder ending with a separator. 0 when the
    // audit may run; non-zero otherwise ("读%s配置文件失败" shown when the
    // mapping file cannot be read, the other failures silent).
    int Prepare(const std::string& folder, const std::string& taskName, const std::string& conversion);
    void SetProgressBar(ZvTemplate::CPercentProgressBar* bar) { SetProgress(bar); }

    // 1 when a folder is empty, else 0 after the audit.
    int Run(const std::string& sourceFolder, const std::string& targetFolder);
    int Run(const std::string& sourceFolder, const std::string& targetFolder, bool) override
    {
        return Run(sourceFolder, targetFolder);
    }

    // The log lies in the folder two levels above the period (the task
    // folder); a target without such a folder gets no log.
    std::string LogPathFor(const std::string& targetFolder) const override;

    const Results& GetAuditResults() const { return m_results; }

private:
    void AuditTable(ZvTemplate::CTableMapping& table, const std::string& sourceFolder,
                    const std::string& targetFolder);
    // false when a filter error abandoned the table.
    bool AuditRecords(ZvTemplate::CTableMapping& table, SourceMap& sources, MnDatabase& target,
                      CUnitTexts& results);
    // One mapping as a table's audit compares it: the stored field's type;
    // how its value is read (ZvTemplate::MappingValuePlan); the fixed parts
    // of its number difference line, in UTF-8 and in GBK.
    struct FieldPlan {
        ZvTemplate::CFieldMapping* mapping = nullptr;
        char type = '\0';
        ZvTemplate::MappingValuePlan value;
        std::string head, middle, gbkHead, gbkMiddle;
    };
    // Appends the difference line of one field to report and to the log;
    // nothing when the values agree or the stored value cannot be read.
    // text may be changed.
    void CompareField(const FieldPlan& plan, MnDatabase& target, std::string& text, double number, int kind,
                      std::string& report);
    // The difference line of two numbers, to report and to the log.
    void AddNumberLine(const FieldPlan& plan, double number, double stored, std::string& report);

    // The log is kept in its file's encoding (GBK) as it grows.
    void LogText(const std::string& text);

    std::string m_gbkLog;
    Results m_results;
    std::string m_logName;
};


}  // namespace Ostrevin
