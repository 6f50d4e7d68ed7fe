/*
 * Fills the target DBF tables from source databases as a mapping file directs. CheckMappingFile
 * has to come first, since it reads the table list that Run walks through. For each table Run
 * opens the target and its sources, binds the formulas to them, and copies record by record
 * through one of two loaders, for fixed or floating tables. Formulas read the current record of
 * each source, so the loaders position the other sources before they evaluate a field. A failed
 * table is counted and the rest still run.
 */
#include "plugins/ravmuth/JioDataConverter.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/ravmuth/MnDbfTable.h"
#include "plugins/template/MappedValue.h"
#include "plugins/template/PercentProgressBar.h"

namespace Ravmuth {

using ZvTemplate::CDbfFormulaEngine;
using ZvTemplate::CFieldMapping;
using ZvTemplate::CTableMapping;

// "007" becomes "7", and a code of zeros only becomes the empty string. Both sides of a
// floating-row match pass through here, so "01" and "1" meet.
std::string StripLeadingZeros(const std::string& code)
{
    const std::size_t first = code.find_first_not_of('0');
    return first == std::string::npos ? std::string() : code.substr(first);
}

// Returns 0 on success and for an empty mapping name, which reads nothing; 1 after showing a
// message. The mapping is looked up in its own folder, whereas the validation dictionaries come
// from the folder and conversion name passed in.
int CDataConverter::CheckMappingFile(const std::string& folder, const std::string& conversion,
                                     const std::string& mapping)
{
    if (mapping.empty())
        return 0;
    // The folder part keeps its separator: "/x/map.ini" splits into "/x/" and "map.ini". A bare
    // name is looked up in ".".
    const std::size_t cut = mapping.find_last_of("/\\");
    const std::string mapFolder = cut == std::string::npos ? std::string(".") : mapping.substr(0, cut + 1);
    const std::string mapName = cut == std::string::npos ? mapping : mapping.substr(cut + 1);
    // The template's reader takes the translation dictionaries beside the
    // mapping file; an empty task name finds no validation files there.
    const int result = ReadMappingFile(mapFolder, "", mapName);
    m_targetCover.clear();
    m_validate.clear();
    LoadDictionaries(m_validate, folder, conversion);
    // A validation dictionary that neither file declares validates nothing,
    // so a field naming it keeps its records.
    auto undeclared = [this](CFieldMapping& field) {
        if (!field.m_validateDict.empty() && !m_validate.count(field.m_validateDict))
            field.m_validateDict.clear();
    };
    undeclared(m_mainCode);
    for (auto& table : m_tables)
        for (auto& field : table->m_fields)
            undeclared(*field);
    if (result == 0)
        return 0;
    MessageBox(Format("读%s配置文件失败", mapping.c_str()));
    return 1;
}

// Opens each source that the table names once. On success the map holds raw pointers that the
// caller must pass to CloseSources; on failure they are closed here, so the caller has nothing to
// release.
int CDataConverter::OpenSources(CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                                std::string& failure)
{
    for (const std::string& name : SourceNames(table)) {
        if (sources.count(name))
            continue;
        std::string folder = sourceFolder;
        // The cover table is kept one level above the period folder: for "/t/DB/202403" it is
        // opened in "/t/DB". Both names go through FormulaTableKey, so they are compared in the
        // same form.
        if (ZvTemplate::FormulaTableKey(name) == ZvTemplate::FormulaTableKey(m_sourceCover))
            folder = std::filesystem::path(sourceFolder).parent_path().string();
        auto source = std::make_unique<MnDatabase>();
        bool opened = false;
        try {
            opened = source->Open(folder.c_str(), ZvTemplate::FindTaskTable(folder, name).c_str());
        } catch (const std::exception& e) {
            // An exception while opening is treated like a plain failure, and the unique_ptr still
            // frees the database.
            failure = e.what();
        }
        if (!opened) {
            CloseSources(sources);
            return 1;
        }
        // Ownership passes to the map. The count test above ensures that no earlier pointer is
        // overwritten.
        sources[name] = source.release();
    }
    return 0;
}

// Returns 1 only for an empty source folder. Tables that fail do not change the result; they are
// counted in m_failed, so a caller who needs to know must look there.
int CDataConverter::Run(const std::string& sourceFolder, const std::string& targetFolder)
{
    if (sourceFolder.empty())
        return 1;
    std::string source = sourceFolder;
    // OpenSources takes the parent of this path. With a trailing slash the parent of
    // "/t/DB/202403/" would be "/t/DB/202403" itself, and the cover table would be sought in the
    // wrong folder. A lone "/" is kept.
    while (source.size() > 1 && (source.back() == '/' || source.back() == '\\'))
        source.pop_back();
    const int n = static_cast<int>(m_tables.size());
    if (m_progress) {
        m_progress->SetRange(0, n);
        m_progress->SetStep(1);
    }
    m_counts.clear();
    m_total = 0;
    m_failed = 0;
    for (const auto& table : m_tables) {
        if (LoadJioTable(*table, source, targetFolder) != 0)
            ++m_failed;
        if (m_progress)
            m_progress->StepIt();
    }
    if (m_progress)
        m_progress->SetPos(n);
    return 0;
}

int CDataConverter::LoadJioTable(CTableMapping& table, const std::string& sourceFolder,
                                 const std::string& targetFolder)
{
    // Entered before anything can fail, so a table that does not open still appears with 0.
    // emplace keeps an existing entry, so several mappings onto one target add up.
    m_counts.emplace(table.m_targetTable, 0);
    MnDbfTable target;
    if (!target.Open(targetFolder, table.m_targetTable))
        return 1;
    SourceMap sources;
    std::string failure;
    if (OpenSources(table, sources, sourceFolder, failure) != 0)
        return 1;
    // The engines are bound to the sources opened for this table, which are closed at the end, so
    // binding is repeated for each table, including the shared main code.
    for (auto& field : table.m_fields)
        BindTarget(*field, table.m_sourceTable, sources, target);
    BindTarget(m_mainCode, table.m_sourceTable, sources, target);
    if (table.m_filter.IsCompiled()) {
        table.m_filter.BindTables(&sources, table.m_sourceTable);
        table.m_filter.SetPeriodNumber(&m_period);
        table.m_filter.ResolveFields();
    }
    table.m_targetFloating = target.IsFloatTable();
    // The opened target decides which loader runs, not the mapping.
    const int result = table.m_targetFloating ? LoadFloatRecords(table, sources, target)
                                              : LoadFixedRecords(table, sources, target);
    target.Close();
    CloseSources(sources);
    return result;
}

// Ties a mapping to the open tables and finds its target column. The formula is bound even when no
// target field is named, because its value can still be needed, as with the main code.
void CDataConverter::BindTarget(CFieldMapping& mapping, const std::string& sourceTable, SourceMap& sources,
                                MnDbfTable& target)
{
    if (mapping.m_engine.IsCompiled()) {
        mapping.m_engine.BindTables(&sources, sourceTable);
        mapping.m_engine.SetPeriodNumber(&m_period);
        mapping.m_engine.ResolveFields();
    }
    // Reset first, so a field not found in this target keeps position -1 and kind 0. The loaders
    // skip a field on either value.
    mapping.m_targetPos = -1;
    mapping.m_valueKind = 0;
    if (mapping.m_targetField.empty())
        return;
    mapping.m_targetPos = target.GetFieldOrder(mapping.m_targetField);
    DBASE_FIELD info = MakeEmptyField();
    if (mapping.m_targetPos < 0 || !target.GetFieldInfo(mapping.m_targetPos, info))
        return;
    mapping.m_valueKind = ZvTemplate::MappedValueKind(info.type);
}

// Passes the target column as a reader and a writer, so the shared template code needs to know
// nothing of MnDbfTable. The loaders count a result of 0 as a written field.
int CDataConverter::WriteTarget(const CFieldMapping& mapping, MnDbfTable& target, std::string text, double number,
                                int kind)
{
    const int field = mapping.m_targetPos;
    return ZvTemplate::WriteMappedValue(
        mapping, std::move(text), number, kind, [&](auto& value) { return target.GetValue(field, value); },
        [&](const auto& value) { return target.SetValue(field, value); });
}

// Returns -1 when the filter cannot be evaluated, which ends the table; 0 to skip the record; 1
// when both keys are set. After 0 sourceKey may already be filled, so the keys are to be used only
// after 1.
int CDataConverter::RecordKeys(CTableMapping& table, MnDatabase& main, std::string& sourceKey, std::string& unitKey)
{
    std::string text;
    double number = 0;
    int kind = 0;
    if (table.m_filter.IsCompiled()) {
        if (table.m_filter.Evaluate(text, number, kind) != 0)
            return -1;
        // A text result passes when it is not empty, a numeric one when it is not 0.
        if (kind == CDbfFormulaEngine::KIND_TEXT ? text.empty() : number == 0)
            return 0;
    }
    sourceKey = SourceKeyOf(main);
    if (EvaluateMainCode(main, text, number, kind) == 1)
        return 0;
    unitKey = text;
    return 1;
}

// A record without a written field is not stored, and the counters move only when Update succeeds.
void CDataConverter::StoreRecord(MnDbfTable& target, int written, int& count)
{
    if (written > 0 && target.Update()) {
        ++count;
        ++m_total;
        m_changed = true;
    }
}

// Makes a parent code only for a unit whose parent is not in the source: SJDM "1234" in period 3
// gives "1234039", the period padded to two digits and a closing 9. On false the code is left
// alone and the field's own mapping applies.
bool CDataConverter::ParentCode(MnDatabase& main, std::string& code) const
{
    const std::string parent = main.GetFieldValueByFieldName("P_PARENT");
    if (!parent.empty() && main.FindRec(parent.c_str()) > 0)
        return false;  // the parent is a unit of the source: its mapping says
    code = Format("%s%02d9", main.GetFieldValueByFieldName("SJDM").c_str(), m_period);
    return true;
}

int CDataConverter::LoadFixedRecords(CTableMapping& table, SourceMap& sources, MnDbfTable& target)
{
    auto found = sources.find(table.m_sourceTable);
    if (found == sources.end())
        return 0;
    MnDatabase& main = *found->second;
    const bool single = sources.size() <= 1;
    int& count = m_counts[table.m_targetTable];
    // An empty source is a success with no records.
    if (!FirstSourceRecord(main))
        return 0;
    do {
        std::string sourceKey, unitKey;
        const int keys = RecordKeys(table, main, sourceKey, unitKey);
        if (keys < 0)
            return 1;
        // In a do-while loop, continue jumps to the condition, so the source still moves on to its
        // next record.
        if (keys == 0)
            continue;
        std::string text;
        double number = 0;
        int kind = 0;
        // Formulas may read the other sources, so each is moved to this unit before a field is
        // evaluated. The main table must not be moved, as it drives the loop.
        if (!single)
            for (auto& [name, other] : sources)
                if (other != &main)
                    PositionSource(*other, sourceKey);
        target.AddNew();
        target.SetValue(0, unitKey);
        if (table.m_fields.empty())
            continue;
        int written = 0;
        for (auto& field : table.m_fields) {
            if (field->m_targetPos < 0 || field->m_valueKind == 0)
                continue;
            if (field->m_targetField == "SYS_FJD" && ParentCode(main, text)) {
                // ParentCode fills only the text, so the kind is set here; otherwise it would be
                // the one left by the field before.
                kind = CDbfFormulaEngine::KIND_TEXT;
            } else if (EvaluateMapping(*field, text, number, kind) == 1) {
                continue;
            }
            if (WriteTarget(*field, target, text, number, kind) == 0)
                ++written;
        }
        StoreRecord(target, written, count);
    } while (NextSourceRecord(main));
    return 0;
}

// Differs from the fixed loader in that a unit can have several rows, told apart by their P_FIX
// code. The other sources are therefore found by a composed key where the mapping gives one, and
// by unit otherwise.
int CDataConverter::LoadFloatRecords(CTableMapping& table, SourceMap& sources, MnDbfTable& target)
{
    auto found = sources.find(table.m_sourceTable);
    if (found == sources.end())
        return 1;
    MnDatabase& main = *found->second;
    const bool single = sources.size() <= 1;
    Positioning positioning;
    if (!single && BuildKeyIndexes(table, sources, positioning) != 0)
        return 1;
    int& count = m_counts[table.m_targetTable];
    const bool hasFix = main.GetFieldOrderFromName("P_FIX") >= 0;
    if (!FirstSourceRecord(main))
        return 0;
    do {
        std::string sourceKey, unitKey;
        const int keys = RecordKeys(table, main, sourceKey, unitKey);
        if (keys < 0)
            return 1;
        if (keys == 0 || sourceKey.empty())
            continue;
        std::string text;
        double number = 0;
        int kind = 0;
        // A main table without a P_FIX column counts as code "1" throughout. Rows whose code the
        // mapping does not list are passed over.
        const std::string code = StripLeadingZeros(hasFix ? main.GetFieldValueByFieldName("P_FIX") : "1");
        if (!table.m_fixCodes.count(code))
            continue;
        if (!single) {
            for (MnDatabase* other : positioning.byUnit)
                PositionSource(*other, sourceKey);
            const std::string key = ComposeKey(main, table.m_key.m_keyFields);
            for (auto& [other, index] : positioning.byKey) {
                auto hit = index.find(key);
                if (hit == index.end() || !other->Move(static_cast<long>(hit->second))) {
                    // Moves past the end on a miss. Otherwise the source would stay on the row of
                    // an earlier record, and its values would enter this one.
                    other->MoveLast();
                    other->MoveNext();
                }
            }
        }
        target.AddNew();
        target.SetValue(0, unitKey);
        if (table.m_fields.empty())
            continue;
        int written = 0;
        bool dropped = false;
        for (auto& field : table.m_fields) {
            if (field->m_targetPos < 0 || field->m_valueKind == 0)
                continue;
            const int outcome = EvaluateMapping(*field, text, number, kind);
            // Outcome 3 drops the whole record, even if fields were already written, whereas
            // outcome 1 leaves out just this field.
            if (outcome == 3) {
                dropped = true;
                break;
            }
            if (outcome == 1)
                continue;
            if (WriteTarget(*field, target, text, number, kind) == 0)
                ++written;
        }
        if (!dropped)
            StoreRecord(target, written, count);
    } while (NextSourceRecord(main));
    return 0;
}

// Sorts the sources other than the main table into two groups: those with key rows get an index,
// the rest are positioned by unit. Returns 1 when key rows lack a column for one of the key
// fields.
int CDataConverter::BuildKeyIndexes(const CTableMapping& table, SourceMap& sources, Positioning& positioning)
{
    for (auto& [name, source] : sources) {
        if (ZvTemplate::FormulaTableKey(name) == ZvTemplate::FormulaTableKey(table.m_sourceTable))
            continue;
        // The key rows name the table as the mapping spells it.
        auto rows = std::find_if(table.m_key.m_sourceKeys.begin(), table.m_key.m_sourceKeys.end(),
                                 [&](const auto& entry) {
                                     return ZvTemplate::FormulaTableKey(entry.first) == ZvTemplate::FormulaTableKey(name);
                                 });
        if (rows == table.m_key.m_sourceKeys.end()) {
            positioning.byUnit.push_back(source);
            continue;
        }
        std::vector<std::string> fields;
        // The columns are collected in the order of m_keyFields, the order used for the main
        // table's key, so the two composed strings can be equal.
        for (const std::string& key : table.m_key.m_keyFields) {
            auto field = rows->second.find(key);
            if (field == rows->second.end())
                return 1;
            fields.push_back(field->second);
        }
        if (BuildFixIndex(*source, fields, table.m_fixCodes, positioning.byKey[source]) != 0)
            return 1;
    }
    return 0;
}

int CDataConverter::BuildFixIndex(MnDatabase& source, const std::vector<std::string>& fields,
                                  const std::set<std::string>& codes, KeyIndex& index)
{
    if (fields.empty())
        return 1;
    for (bool live = source.MoveFirst() && !source.IsEOF(); live; live = source.MoveNext() && !source.IsEOF()) {
        const std::string code = StripLeadingZeros(source.GetFieldValueByFieldName("P_FIX"));
        if (!codes.count(code))
            continue;
        const std::string key = ComposeKey(source, fields);
        // When a key occurs twice, the later record replaces the earlier one. Records with an
        // empty key stay out of the index.
        if (!key.empty())
            index[key] = source.GetCurRecordNum();
    }
    return 0;
}

// Joins the field values in the given order with nothing between them: "01" and "A5" give "01A5".
// Columns the table lacks add nothing, so the key is empty when none exists.
std::string CDataConverter::ComposeKey(MnDatabase& table, const std::vector<std::string>& fields)
{
    std::string key;
    for (const std::string& field : fields) {
        std::string name;
        // Only the letters a to z are raised; other bytes, such as those of multi-byte characters
        // outside that range, stay as they are.
        for (char c : field)
            name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (table.GetFieldOrderFromName(name) >= 0)
            key += table.GetFieldValueByFieldName(name);
    }
    return key;
}

}  // namespace Ravmuth
