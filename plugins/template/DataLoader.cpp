// The load of CDataConverter: table mapping by table mapping, record by
// record, from the source tables into the target tables, with the load log.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "dbf/Database.h"
#include "platform/fs/AtomicFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/MappedValue.h"
#include "plugins/template/PercentProgressBar.h"

namespace ZvTemplate {
namespace {

// Stops at one character, so the root folder "/" stays "/" and does not become an empty name.
std::string LoaderTrimmed(const std::string& folder)
{
    std::string result = folder;
    while (result.size() > 1 && (result.back() == '/' || result.back() == '\\'))
        result.pop_back();
    return result;
}

// The folder above: the text up to its last separator.
std::string LoaderParent(const std::string& folder)
{
    // Trimmed first, or "/db/200503/" would yield "/db/200503" and not "/db". A name without a
    // separator has no folder above and gives an empty text.
    std::string trimmed = LoaderTrimmed(folder);
    std::size_t cut = trimmed.find_last_of("/\\");
    return cut == std::string::npos ? std::string() : trimmed.substr(0, cut);
}

std::string LoaderToday()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// The table names of a folder's "*.dbf" files: each title cut before its
// last "_", once per table however many part files it has.
std::set<std::string> LoaderFolderTables(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string leaf = entry.path().filename().string();
        // Five characters are the least for a title before ".dbf"; the test also keeps the substr
        // below from starting before the name.
        if (leaf.size() < 5 || !Text::EqualsNoCase(leaf.substr(leaf.size() - 4), ".dbf"))
            continue;
        std::string title = leaf.substr(0, leaf.size() - 4);
        // Only the last "_" is cut: "A_B_0.dbf" and "A_B_1.dbf" both give "A_B", which the set
        // holds once.
        std::size_t cut = title.rfind('_');
        names.insert(cut == std::string::npos ? title : title.substr(0, cut));
    }
    return names;
}

// One above the largest float-row number the unit has in the table, found
// through the key index (1 for a unit without rows).
int LoaderNextFloatNumber(MnDatabase& table, const std::string& unitKey)
{
    // Lengths are compared in GBK bytes, where a Chinese character takes two bytes and not the
    // three of UTF-8.
    const std::string prefix = Text::Utf8ToGbk(unitKey);
    long largest = 0;
    std::string key;
    for (int rec = table.FindRecFirst(unitKey.c_str(), key); rec > 0; rec = table.FindRecNext(key)) {
        std::string bytes = Text::Utf8ToGbk(key);
        // A float row's key is the unit key and nine digits. For unit "1001" the key
        // "1001000000012" has 4 + 9 = 13 bytes and yields 12, so the next number is 13. A key of
        // unit "10010" has 14 bytes and is passed over.
        if (bytes.size() != prefix.size() + 9 || bytes.compare(0, prefix.size(), prefix) != 0)
            continue;
        bool digits = true;
        for (std::size_t i = prefix.size(); i < bytes.size(); ++i)
            digits = digits && Text::IsAsciiDigit(bytes[i]);
        if (digits)
            largest = std::max(largest, std::strtol(bytes.c_str() + prefix.size(), nullptr, 10));
    }
    return static_cast<int>(largest + 1);
}

}  // namespace

bool GbkNameLess::operator()(const std::string& a, const std::string& b) const
{
    return Text::GbkCompare(a, b) < 0;
}

void CDataConverter::Log(const std::string& text) { m_log += text; }

std::string CDataConverter::TrimmedFolder(const std::string& folder) { return LoaderTrimmed(folder); }

std::string CDataConverter::Today() { return LoaderToday(); }

void CDataConverter::LogNotInDictionary(const std::string& what, const std::string& value)
{
    Log(Format("%s %s不在校验字典中.\r\n", what.c_str(), value.c_str()));
}

void CDataConverter::LogFailure(const std::string& table, const std::string& reason)
{
    // Counted together with its log line, so a failed table shows in GetFailedCount as well as in
    // the log.
    ++m_failed;
    Log(Format("********%s表装入失败：%s***********\r\n", table.c_str(), reason.c_str()));
}

int CDataConverter::Run(const std::string& sourceFolder, const std::string& targetFolder, bool clearFirst)
{
    // Leaves before anything is reset: the counts and the log text of an earlier run stand, and no
    // log is written.
    if (sourceFolder.empty() || targetFolder.empty())
        return 1;
    const int n = static_cast<int>(m_tables.size());
    if (m_progress) {
        m_progress->SetRange(0, n);
        m_progress->SetStep(1);
    }
    // One converter may run more than once; each run starts with its own log, counts and change
    // flag.
    m_log.clear();
    m_counts.clear();
    m_total = 0;
    m_failed = 0;
    m_changed = false;
    // The log is written whole when the run ends, so a reader never meets
    // half of it; a log that cannot be written leaves the load as it is.
    auto finish = [this](int result) {
        if (!m_logPath.empty())
            AtomicFile::SaveBytes(m_logPath, Text::Utf8ToGbk(m_log));
        return result;
    };
    Log(Format("*******%s装入数据**********\r\n", (m_logDate.empty() ? LoaderToday() : m_logDate).c_str()));
    // Comes before the clearing, so a run without table mappings empties nothing even when
    // clearFirst is set.
    if (n == 0) {
        Log("*************没有数据可以导入************\r\n");
        return finish(0);
    }
    const std::string target = LoaderTrimmed(targetFolder);
    const std::string source = LoaderTrimmed(sourceFolder);
    // The folder above is cleared too because the cover table lies there: for "/db/200503" the
    // tables of "/db" are emptied as well. If clearing fails, no table is loaded.
    if (clearFirst && ClearFolders({target, LoaderParent(target)}) != 0) {
        Log("清除数据失败\r\n");
        return finish(1);
    }
    for (const auto& table : m_tables) {
        // The result is left aside on purpose of the contract: a failed table has logged and
        // counted itself, and the next ones still load.
        LoadTable(*table, source, target);
        if (m_progress)
            m_progress->StepIt();
    }
    // Two mappings into one target table share an entry, so each table gets one line with their
    // sum.
    for (const auto& [name, count] : m_counts)
        Log(Format("********%s表共装入%d条数据***********\r\n", name.c_str(), count));
    Log(Format("********共装入%d条数据***********\r\n\r\n\r\n", m_total));
    if (m_progress)
        m_progress->SetPos(n);
    return finish(0);
}

int CDataConverter::ClearFolder(const std::string& folder) { return ClearFolders({folder}); }

int CDataConverter::ClearFolders(const std::vector<std::string>& folders)
{
    // Every table of every folder opens before any is emptied: a table that
    // does not open (another program holds it) leaves all as they were.
    std::vector<std::unique_ptr<MnDatabase>> tables;
    try {
        for (const std::string& folder : folders) {
            const std::string trimmed = LoaderTrimmed(folder);
            for (const std::string& name : LoaderFolderTables(trimmed)) {
                auto table = std::make_unique<MnDatabase>();
                // Returning here destroys the tables opened so far without having emptied one.
                if (!table->Open(trimmed.c_str(), name.c_str()))
                    return 1;
                tables.push_back(std::move(table));
            }
        }
    } catch (const std::exception&) {
        return 1;
    }
    for (auto& table : tables) {
        if (!table->ClearAllData())
            return 1;
        // Set after each emptied table, so that if a later one fails the caller still learns that
        // the target changed.
        m_changed = true;
        (void)table->Close();
    }
    return 0;
}

std::vector<std::string> CDataConverter::SourceNames(const CTableMapping& table)
{
    // The main source stands first and the order is kept to the end; the set only filters repeats.
    std::vector<std::string> names{table.m_sourceTable};
    table.m_filter.CollectTableNames(names);
    for (const auto& field : table.m_fields)
        field->m_engine.CollectTableNames(names);
    // "T01" and "T1" are one table: it is opened once.
    std::vector<std::string> unique;
    std::set<std::string, FormulaTableLess> seen;
    for (const std::string& name : names)
        if (!name.empty() && seen.insert(name).second)
            unique.push_back(name);
    return unique;
}

int CDataConverter::OpenSources(CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                                std::string& failure)
{
    for (const std::string& name : SourceNames(table)) {
        if (sources.count(name))
            continue;
        // The source's cover table lies in the folder above the period, as the target's does. Keys
        // are compared, so another spelling of the same table still finds it.
        const std::string folder = FormulaTableKey(name) == FormulaTableKey(m_sourceCover) ? LoaderParent(sourceFolder)
                                                                                           : sourceFolder;
        auto source = std::make_unique<MnDatabase>();
        bool opened = false;
        try {
            opened = source->Open(folder.c_str(), FindTaskTable(folder, name).c_str());
        } catch (const std::exception& e) {
            failure = e.what();
        }
        if (!opened) {
            if (failure.empty())
                failure = source->GetLastError();
            // Closes what earlier rounds opened, so after a failure the caller has no sources to
            // release.
            CloseSources(sources);
            return 1;
        }
        // Ownership passes to the map as a bare pointer; from here on CloseSources is what deletes
        // the table. The map's key is the name as the mapping writes it, not the name of the file
        // found.
        sources[name] = source.release();
    }
    return 0;
}

void CDataConverter::CloseSources(SourceMap& sources)
{
    for (auto& [name, table] : sources) {
        (void)table->Close();
        delete table;
    }
    sources.clear();
}

bool CDataConverter::FirstSourceRecord(MnDatabase& table) { return table.MoveFirst() && !table.IsEOF(); }

bool CDataConverter::NextSourceRecord(MnDatabase& table) { return table.MoveNext() && !table.IsEOF(); }

// A table without P_MAINCODE gives an empty key, not an error.
std::string CDataConverter::SourceKeyOf(MnDatabase& table)
{
    std::string key;
    int field = table.GetFieldOrderFromName("P_MAINCODE");
    if (field >= 0)
        table.GetFieldValue(field, key);
    return key;
}

void CDataConverter::PositionSource(MnDatabase& table, const std::string& sourceKey)
{
    std::string found;
    if (!table.FindFirst(sourceKey.c_str(), found)) {
        // One step past the last record puts the table at its end. Left where it was, it would
        // still show a record of another unit.
        table.MoveLast();
        table.MoveNext();
    }
}

int CDataConverter::LoadTable(CTableMapping& table, const std::string& sourceFolder, const std::string& targetFolder)
{
    // Gives the table its line in the log even when it fails or loads nothing. emplace keeps the
    // count an earlier mapping into the same table has reached.
    m_counts.emplace(table.m_targetTable, 0);
    const std::string folder = table.m_targetTable == m_targetCover ? LoaderParent(targetFolder) : targetFolder;
    MnDatabase target;
    bool opened = false;
    std::string failure;
    try {
        opened = target.Open(folder.c_str(), table.m_targetTable.c_str());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!opened) {
        LogFailure(table.m_targetTable, failure.empty() ? target.GetLastError() : failure);
        return 1;
    }
    SourceMap sources;
    if (OpenSources(table, sources, sourceFolder, failure) != 0) {
        (void)target.Close();
        LogFailure(table.m_targetTable, failure);
        return 1;
    }
    // Both sides must be open by now: the formulas are bound to the source map and the field
    // positions are looked up in the target. The bindings hold only until CloseSources, so each
    // table binds anew.
    BindTableMapping(table, sources, target);
    int result = LoadRecords(table, sources, target);
    (void)target.Close();
    CloseSources(sources);
    return result;
}

void CDataConverter::BindTableMapping(CTableMapping& table, SourceMap& sources, MnDatabase& target)
{
    // A P_FLOAT field marks a target with several rows per unit; LoadRecords then adds rows
    // instead of looking for the unit's one record.
    table.m_targetFloating = target.GetFieldOrderFromName("P_FLOAT") >= 0;
    for (auto& field : table.m_fields)
        BindMapping(*field, table.m_sourceTable, sources, target);
    // The main code is one object shared by all table mappings, so it has to be bound again to the
    // sources of each.
    BindMapping(m_mainCode, table.m_sourceTable, sources, target);
    if (table.m_filter.IsCompiled()) {
        table.m_filter.BindTables(&sources, table.m_sourceTable);
        table.m_filter.ResolveFields();
    }
}

void CDataConverter::BindMapping(CFieldMapping& mapping, const std::string& sourceTable, SourceMap& sources,
                                 MnDatabase& target)
{
    if (mapping.m_engine.IsCompiled()) {
        mapping.m_engine.BindTables(&sources, sourceTable);
        mapping.m_engine.ResolveFields();
    }
    // Reset before the early returns, so a field missing from this target does not keep a position
    // found in another. LoadRecords skips a mapping whose position is -1 or whose kind is 0.
    mapping.m_targetPos = -1;
    mapping.m_valueKind = 0;
    if (mapping.m_targetField.empty())
        return;
    mapping.m_targetPos = target.GetFieldOrderFromName(mapping.m_targetField);
    DBASE_FIELD info = MakeEmptyField();
    if (mapping.m_targetPos < 0 || !target.GetFieldInfo(mapping.m_targetPos, info))
        return;
    mapping.m_valueKind = MappedValueKind(info.type);
}

int CDataConverter::EvaluateMapping(CFieldMapping& mapping, std::string& text, double& number, int& kind,
                                    bool numberText)
{
    text.clear();
    number = 0;
    kind = CDbfFormulaEngine::KIND_NUMBER;
    if (!mapping.m_engine.IsCompiled() || mapping.m_engine.Evaluate(text, number, kind, numberText) != 0)
        return 1;
    // Dictionaries hold texts, so a number result passes without translation or validation.
    return kind == CDbfFormulaEngine::KIND_TEXT ? ApplyDictionaries(mapping, text) : 0;
}

int CDataConverter::ApplyDictionaries(const CFieldMapping& mapping, std::string& text) const
{
    // Translation is lenient: an unknown dictionary or code leaves the text as it is.
    if (!mapping.m_translateDict.empty()) {
        if (auto dict = m_translate.find(mapping.m_translateDict); dict != m_translate.end())
            if (auto value = dict->second.find(text); value != dict->second.end())
                text = value->second;
    }
    // Validation is strict and sees the translated text. If "01" is translated to "A", the
    // dictionary must hold "A"; if the named dictionary was not loaded, every text is refused with
    // 3.
    if (!mapping.m_validateDict.empty()) {
        auto dict = m_validate.find(mapping.m_validateDict);
        if (dict == m_validate.end() || !dict->second.count(text))
            return 3;
    }
    return 0;
}

int CDataConverter::EvaluateMainCode(MnDatabase& main, std::string& text, double& number, int& kind)
{
    // Looks the field up on each call; a walk over many records finds it once with MainCodeField
    // and uses the other overload.
    return EvaluateMainCode(main, MainCodeField(main), text, number, kind);
}

int CDataConverter::MainCodeField(MnDatabase& main) const
{
    return m_mainCode.m_engine.IsCompiled() ? -1 : main.GetFieldOrderFromName(m_mainCodeSource);
}

int CDataConverter::EvaluateMainCode(MnDatabase& main, int field, std::string& text, double& number, int& kind)
{
    if (m_mainCode.m_engine.IsCompiled())
        return EvaluateMapping(m_mainCode, text, number, kind);
    // The language has no form for a name such as "P_MAINCODE" ("_" opens a
    // named reference), yet mapping files name the unit-key field so: a
    // main code that is not an expression but a field of the main source
    // reads that field.
    text.clear();
    number = 0;
    kind = CDbfFormulaEngine::KIND_TEXT;
    // A negative field means the main source has no field of that name, so no unit can be told:
    // outcome 1, not the 3 of a failed validation.
    if (field < 0 || !main.GetFieldValue(field, text))
        return 1;
    return ApplyDictionaries(m_mainCode, text);
}

int CDataConverter::WriteValue(CFieldMapping& mapping, MnDatabase& target, std::string text, double number, int kind)
{
    const int field = mapping.m_targetPos;
    // Takes a reader of the target field besides the writer, so the outcome may depend on what the
    // record already holds. Both are generic because the value is a text or a number.
    return WriteMappedValue(
        mapping, std::move(text), number, kind, [&](auto& value) { return target.GetFieldValue(field, value); },
        [&](const auto& value) { return target.SetFieldValue(field, value); });
}

int CDataConverter::LoadRecords(CTableMapping& table, SourceMap& sources, MnDatabase& target)
{
    const bool cover = table.m_targetTable == m_targetCover;
    // The caller's list starts afresh with the cover table and is left alone by the loads of the
    // other tables.
    if (cover && m_records)
        m_records->clear();
    // A reference into a std::map stays valid when other entries are added, so it can be kept for
    // the whole walk.
    int& count = m_counts[table.m_targetTable];
    const int floatField = target.GetFieldOrderFromName("P_FLOAT");
    // The next float row of each unit: looked up in the index once, then
    // counted on, so a unit's rows cost no walk over its rows each.
    std::map<std::string, int> nextRows;
    // One plan for each field, at the same index as in m_fields, built once here and not for every
    // record. The engines are already bound by BindTableMapping.
    std::vector<MappingValuePlan> plans;
    plans.reserve(table.m_fields.size());
    for (const auto& field : table.m_fields)
        plans.emplace_back(field->m_engine);
    std::string text;
    auto load = [&](const std::string&, const std::string& unitKey) {
        double number = 0;
        int kind = 0;
        bool existing = false;
        auto next = nextRows.end();
        if (table.m_targetFloating) {
            next = nextRows.find(unitKey);
            if (next == nextRows.end())
                next = nextRows.emplace(unitKey, LoaderNextFloatNumber(target, unitKey)).first;
            if (!target.AddRecord("", unitKey))
                return;
            // Nine digits with leading zeros, the form LoaderNextFloatNumber reads back from the
            // key: 13 becomes "000000013". This write does not count towards written.
            target.SetFieldValue(floatField, Format("%09d", next->second));
        } else if (int rec = target.FindRec(unitKey.c_str()); rec > 0 && target.Move(rec)) {
            // Later records of the same unit find this record again and write over it or add to it
            // as their modes say; they do not make a second one.
            existing = true;
        } else {
            if (!target.AddRecord("", unitKey))
                return;
            if (cover)
                target.SetKeyFields(unitKey);
        }
        int written = 0;
        for (std::size_t i = 0; i < table.m_fields.size(); ++i) {
            CFieldMapping& field = *table.m_fields[i];
            // Mode 2 fills a field only in a record this step has added, so a value already in the
            // target is kept. Float rows are always new, so there the mode holds nothing back.
            if (field.m_targetPos < 0 || field.m_valueKind == 0 || (field.m_mode == 2 && existing))
                continue;
            // A direct plan gives its number without EvaluateMapping. The dictionaries are not
            // missed, since they apply to text alone. A number that cannot be read leaves the
            // field unwritten.
            if (const MappingValuePlan& plan = plans[i]; plan.IsDirect()) {
                if (!plan.Read(number))
                    continue;
                // A number into a number field, replacing it: what WriteValue
                // would end in.
                if (field.m_valueKind == CDbfFormulaEngine::KIND_NUMBER && field.m_mode != 1) {
                    if (target.SetFieldValue(field.m_targetPos, number))
                        ++written;
                    continue;
                }
                // text is shared by all fields and records, so what the previous field left in it
                // must not reach WriteValue.
                text.clear();
                kind = CDbfFormulaEngine::KIND_NUMBER;
            } else if (int fieldOutcome = EvaluateMapping(field, text, number, kind, false); fieldOutcome != 0) {
                // A number result is written as a number (WriteValue formats
                // it for a character field itself), so its text is not asked
                // for.
                if (fieldOutcome == 3)
                    LogNotInDictionary(field.m_targetTitle.empty() ? field.m_targetField : field.m_targetTitle, text);
                continue;
            }
            if (WriteValue(field, target, text, number, kind) == 0)
                ++written;
        }
        // A record in which no field was written is given up, a newly added one included. With
        // three fields, one absent from the target, one refused by its dictionary and one written,
        // written is 1 and the record is saved.
        if (written > 0 && target.Update()) {
            // Moves on only after a saved row, so the number of a cancelled row goes to the unit's
            // next one and the numbering has no gap.
            if (table.m_targetFloating)
                ++next->second;
            // Counts source records that were written, not target records: two that update the
            // same unit's record count as 2.
            ++count;
            ++m_total;
            m_changed = true;
            if (cover && m_records)
                m_records->push_back(static_cast<std::uint32_t>(target.GetCurRecordNum()));
        } else {
            target.CancelUpdate();
        }
    };
    // The walk stops at the record whose filter fails. Records saved before it stay in the target
    // and in the counts, while the table is logged as failed.
    if (WalkRecords(table, sources, WalkRules{}, load) != 0) {
        LogFailure(table.m_targetTable, "过滤条件不能计算");
        return 1;
    }
    return 0;
}

}  // namespace ZvTemplate
