#include "plugins/ostrevin/TaskAuditor.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <exception>

#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "plugins/template/PercentProgressBar.h"

namespace Ostrevin {
namespace {

using ZvTemplate::CDbfFormulaEngine;

// The text before the last separator, when that is not the first character;
// else the text as it is.
std::string AuditorCutLast(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos || cut == 0 ? path : path.substr(0, cut);
}

// Appends what "%f" writes of the number (the "C" locale's six decimals).
void AppendFixed(std::string& out, double value)
{
    char buffer[400];
    const auto [end, failed] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (failed == std::errc())
        out.append(buffer, end);
    else
        out += Format("%f", value);
}

// Bytes 1 to 127 only: the same in UTF-8 and in GBK, and compared alike.
bool IsPlainKey(const std::string& key)
{
    for (char c : key)
        if (c <= 0)
            return false;
    return true;
}

// Finds the target's record of each unit key as FindRec does, but for keys
// that come in ascending order by walking the index beside them: the next
// entry is the next unit's, where a search would start from the root. A key
// the walk cannot answer (out of order, not plain ASCII, longer than the
// index's keys) is searched for.
class KeyWalk {
public:
    explicit KeyWalk(MnDatabase& table) : m_table(table) {}

    int Find(const std::string& key)
    {
        if (!m_walking || !IsPlainKey(key) || key.size() > static_cast<std::size_t>(m_table.GetKeyLen()) ||
            (m_started && key < m_last))
            return m_table.FindRec(key.c_str());
        if (!m_started) {
            m_started = true;
            m_rec = m_table.FindRecFirst("", m_entry);
        }
        // An ASCII key orders against any entry as the index orders their
        // GBK bytes: up to where they differ both are the same ASCII, and
        // there a byte of any other character is above every ASCII one.
        for (int steps = 0; m_rec > 0 && m_entry < key; ++steps) {
            if (steps == 8) {
                // The target holds far more than the source asks for: the
                // searches answer from here on.
                m_walking = false;
                return m_table.FindRec(key.c_str());
            }
            m_rec = m_table.FindRecNext(m_entry);
        }
        m_last = key;
        return m_rec > 0 && m_entry == key ? m_rec : 0;
    }

private:
    MnDatabase& m_table;
    std::string m_last;   // the last key the walk answered
    std::string m_entry;  // the index entry the walk stands on
    int m_rec = 0;        // its record number; 0 past the last entry
    bool m_started = false;
    bool m_walking = true;
};

bool IsTextField(char type) { return type == 'C' || type == 'D' || type == 'L' || type == 'T'; }

}  // namespace

CTaskAuditor::CTaskAuditor() { m_mappingFields = 8; }

void CTaskAuditor::LogText(const std::string& text) { m_gbkLog += Text::Utf8ToGbk(text); }

int CTaskAuditor::Prepare(const std::string& folder, const std::string& taskName, const std::string& conversion)
{
    if (LoadSettings(folder, taskName, conversion) != 0)
        return 1;
    // The run places the log beside the target task by its own rule.
    const std::size_t cut = m_logPath.find_last_of('/');
    m_logName = m_logPath.empty() ? std::string() : m_logPath.substr(cut + 1);
    return 0;
}

int CTaskAuditor::Run(const std::string& sourceFolder, const std::string& targetFolder)
{
    if (sourceFolder.empty() || targetFolder.empty())
        return 1;
    const int n = static_cast<int>(m_tables.size());
    if (m_progress) {
        m_progress->SetRange(0, n);
        m_progress->SetStep(1);
    }
    const std::string target = TrimmedFolder(targetFolder);
    m_logPath = LogPathFor(targetFolder);
    m_gbkLog.clear();
    LogText(Format("*******%s审核数据**********\r\n", (m_logDate.empty() ? Today() : m_logDate).c_str()));
    if (n > 0) {
        const std::string source = TrimmedFolder(sourceFolder);
        for (const auto& table : m_tables) {
            AuditTable(*table, source, target);
            if (m_progress)
                m_progress->StepIt();
        }
        if (m_progress)
            m_progress->SetPos(n);
    } else {
        LogText("*************没有数据可以审核************\r\n");
    }
    // Written whole: a log that cannot be written leaves the audit as it is.
    if (!m_logPath.empty())
        (void)AtomicFile::SaveBytes(m_logPath, m_gbkLog);
    return 0;
}

std::string CTaskAuditor::LogPathFor(const std::string& targetFolder) const
{
    const std::string database = AuditorCutLast(TrimmedFolder(targetFolder));
    const std::size_t cut = database.find_last_of("/\\");
    return m_logName.empty() || cut == std::string::npos || cut == 0 ? std::string()
                                                                     : database.substr(0, cut) + "/" + m_logName;
}

void CTaskAuditor::AuditTable(ZvTemplate::CTableMapping& table, const std::string& sourceFolder,
                              const std::string& targetFolder)
{
    const std::string folder = table.m_targetTable == m_targetCover ? AuditorCutLast(targetFolder) : targetFolder;
    MnDatabase target;
    bool opened = false;
    try {
        opened = target.Open(folder.c_str(), table.m_targetTable.c_str());
    } catch (const std::exception&) {
        opened = false;
    }
    if (!opened)
        return;
    SourceMap sources;
    std::string failure;
    if (OpenSources(table, sources, sourceFolder, failure) != 0) {
        (void)target.Close();
        return;
    }
    BindTableMapping(table, sources, target);
    LogText(Format("正在审核%s表\r\n", table.m_targetTitle.c_str()));
    m_results[table.m_targetTable].clear();
    CUnitTexts results;
    if (AuditRecords(table, sources, target, results))
        m_results[table.m_targetTable] = std::move(results);
    target.CancelUpdate();
    (void)target.Close();
    CloseSources(sources);
}

bool CTaskAuditor::AuditRecords(ZvTemplate::CTableMapping& table, SourceMap& sources, MnDatabase& target,
                                CUnitTexts& results)
{
    auto found = sources.find(table.m_sourceTable);
    if (found == sources.end())
        return true;
    // What each mapping compares is settled once a table: the stored
    // field's type, and for a formula that is one binary source field, that
    // field, read directly for every record.
    std::vector<FieldPlan> plans;
    plans.reserve(table.m_fields.size());
    for (auto& mapping : table.m_fields) {
        DBASE_FIELD info = MakeEmptyField();
        if (mapping->m_targetPos < 0 || !target.GetFieldInfo(mapping->m_targetPos, info))
            continue;
        if (!mapping->m_engine.IsCompiled())
            continue;
        FieldPlan plan{mapping.get(), info.type, ZvTemplate::MappingValuePlan(mapping->m_engine), {}, {}, {}, {}};
        // The fixed parts of a number's difference line, in both encodings.
        plan.head = "源任务: " + mapping->m_sourceTitle + "=\"";
        plan.middle = "\" 目标任务: " + mapping->m_targetTitle + "=\"";
        plan.gbkHead = Text::Utf8ToGbk(plan.head);
        plan.gbkMiddle = Text::Utf8ToGbk(plan.middle);
        plans.push_back(std::move(plan));
    }
    const std::vector<ZvTemplate::ChosenUnit>& units = GetUnits();
    KeyWalk targetKeys(target);
    // An entry is made only for a chosen unit: room for all of them at once
    // spares the block its moves and fresh pages as it grows unit by unit.
    results.reserve(units.size());
    // A line for every unit found: its fixed words are converted once.
    static const std::string unitHead = Text::Utf8ToGbk("审核单位代码 ");
    static const std::string unitTail = Text::Utf8ToGbk("数据.\r\n");
    // The log, too, gets its room at once: a line for every chosen unit
    // (codes taken as long as the first) and as much again for differences.
    // Grown by doubling it would be copied over and over, each time into a
    // block of fresh pages; room it does not fill is never touched.
    if (!units.empty()) {
        const std::size_t unitLine = unitHead.size() + units.front().code.size() + unitTail.size();
        m_gbkLog.reserve(m_gbkLog.size() + 2 * units.size() * unitLine);
    }
    if (table.m_targetFloating)
        return true;
    std::string text;
    auto audit = [&](const std::string& sourceKey, const std::string& unitKey) {
        const int rec = targetKeys.Find(unitKey);
        if (rec <= 0 || !target.Move(rec)) {
            LogText(Format("单位代码 %s不存在.\r\n", unitKey.c_str()));
            return;
        }
        m_gbkLog += unitHead;
        if (IsPlainKey(unitKey))
            m_gbkLog += unitKey;
        else
            m_gbkLog += Text::Utf8ToGbk(unitKey);
        m_gbkLog += unitTail;
        // Source records come in key order: the unit's entry is made at the
        // end of the results without a search.
        std::string& report = results.Entry(sourceKey);
        report.clear();
        for (const FieldPlan& plan : plans) {
            ZvTemplate::CFieldMapping& field = *plan.mapping;
            double number = 0;
            int kind = 0;
            if (plan.value.IsDirect()) {
                if (!plan.value.Read(number))
                    continue;
                text.clear();
                kind = CDbfFormulaEngine::KIND_NUMBER;
            } else if (EvaluateMapping(field, text, number, kind, false) != 0) {
                // A number result is compared, or formatted for a text
                // field, as a number: its text is not asked for.
                continue;
            }
            if (plan.type == 'B' && kind == CDbfFormulaEngine::KIND_NUMBER) {
                // A number against the task store's double, the usual pair.
                double stored = 0;
                if (!target.GetFieldValue(field.m_targetPos, stored))
                    continue;
                if (field.m_mode == 1 && stored != 0)
                    number += stored;
                if (number != stored)
                    AddNumberLine(plan, number, stored, report);
                continue;
            }
            CompareField(plan, target, text, number, kind, report);
        }
    };
    // The audit reads the unit of a source without its own unit field as
    // that of the record before, and writes no line for a code outside its
    // validation dictionary.
    WalkRules rules;
    rules.keylessFollowsPrevious = true;
    rules.fixedNumberKeys = true;
    rules.logMainCode = false;
    return WalkRecords(table, sources, rules, audit) == 0;
}

void CTaskAuditor::CompareField(const FieldPlan& plan, MnDatabase& target, std::string& text, double number,
                                int kind, std::string& report)
{
    const ZvTemplate::CFieldMapping& field = *plan.mapping;
    if (IsTextField(plan.type)) {
        if (kind == CDbfFormulaEngine::KIND_NUMBER)
            text = Format("%f", number);
        std::string stored;
        if (!target.GetFieldValue(field.m_targetPos, stored))
            return;
        // An adding mapping appends what is stored, as the conversion would.
        if (field.m_mode == 1 && !stored.empty())
            text += stored;
        if (text == stored)
            return;
        const std::string line = Format("源任务: %s=\"%s\" 目标任务: %s=\"%s\"\r\n", field.m_sourceTitle.c_str(),
                                        text.c_str(), field.m_targetTitle.c_str(), stored.c_str());
        report += line;
        LogText(line);
        return;
    }
    if (kind == CDbfFormulaEngine::KIND_TEXT)
        number = std::atof(text.c_str());
    double stored = 0;
    // A field that holds no number (a memo) is not compared.
    if (!target.GetFieldValue(field.m_targetPos, stored))
        return;
    if (field.m_mode == 1 && stored != 0)
        number += stored;
    if (number != stored)
        AddNumberLine(plan, number, stored, report);
}

void CTaskAuditor::AddNumberLine(const FieldPlan& plan, double number, double stored, std::string& report)
{
    // 源任务: <source title>="<number>" 目标任务: <target title>="<stored>"
    m_gbkLog += plan.gbkHead;
    const std::size_t numberAt = m_gbkLog.size();
    AppendFixed(m_gbkLog, number);
    const std::size_t numberEnd = m_gbkLog.size();
    m_gbkLog += plan.gbkMiddle;
    const std::size_t storedAt = m_gbkLog.size();
    AppendFixed(m_gbkLog, stored);
    m_gbkLog += "\"\r\n";
    const std::string_view gbk(m_gbkLog);
    report += plan.head;
    report += gbk.substr(numberAt, numberEnd - numberAt);
    report += plan.middle;
    report += gbk.substr(storedAt, m_gbkLog.size() - storedAt);
}

}  // namespace Ostrevin
