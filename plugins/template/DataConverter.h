#pragma once

// The plug-ins' data loader, here with its settings step and the reader of
// the conversion mapping file and its dictionaries. The settings file is
// "ZVDataConvert.properties" in the target task folder; for a conversion
// name N it names the mapping file (N.referfilename, without ".dbf"), the
// reference tasks (N.refertaskname) and the load log (N.logfilename).
// Every name read from it must be a plain file name inside the task folder.
//
// The load (DataLoader.cpp) reads the source tables of every table mapping
// record by record and writes the mapped fields into the target tables of
// the period folder (the cover table in the database folder above it). The
// load log is GBK with CR LF line ends; it is written whole when the run
// ends. The DBF import plug-in derives from this class and replaces how the
// sources are opened and walked.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/template/TableMapping.h"
#include "plugins/template/UnitKeySet.h"

namespace ZvTemplate {

class CPercentProgressBar;

// Orders table names by their GBK bytes, as the load log lists them.
struct GbkNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class CDataConverter {
public:
    // Dictionary name -> code -> value.
    using DictionarySet = std::map<std::string, std::map<std::string, std::string>>;

    CDataConverter() = default;
    virtual ~CDataConverter() = default;
    CDataConverter(const CDataConverter&) = delete;
    CDataConverter& operator=(const CDataConverter&) = delete;

    // folder: the target task folder ending with "/" or "\"; taskName: the
    // task file's name without extension; conversion: the name the entry
    // got. 0 when the conversion may proceed, 1 otherwise ("读%s配置文件失败"
    // is shown when the mapping file cannot be read).
    int LoadSettings(const std::string& folder, const std::string& taskName, const std::string& conversion);
    // Reads the mapping file and both dictionary sets; 0 on success.
    int ReadMappingFile(const std::string& folder, const std::string& taskName, const std::string& mappingName);
    // The ".dic" and ".dat" files of one name into a set; 0 when both opened.
    int LoadDictionaries(DictionarySet& set, const std::string& folder, const std::string& name);

    const std::vector<std::unique_ptr<CTableMapping>>& GetTableMappings() const { return m_tables; }
    const CFieldMapping& GetMainCodeMapping() const { return m_mainCode; }
    const std::string& GetTargetCoverTable() const { return m_targetCover; }
    const std::string& GetSourceCoverTable() const { return m_sourceCover; }
    const DictionarySet& GetTranslateDicts() const { return m_translate; }
    const DictionarySet& GetValidateDicts() const { return m_validate; }
    // Lets the user pick one of the mapping files a ".referfilename" names
    // (SplitReferNames); false when cancelled. Without one a value is taken
    // as one name.
    using MappingChooser = std::function<bool(const std::vector<std::string>& names, std::string& chosen)>;
    void SetMappingChooser(MappingChooser chooser) { m_chooseMapping = std::move(chooser); }

    // The log's path, empty when no log is written.
    const std::string& GetLogPath() const { return m_logPath; }
    // The path a run into that target folder writes its log to; empty for
    // none.
    virtual std::string LogPathFor(const std::string& /*targetFolder*/) const { return m_logPath; }
    const std::vector<std::string>& GetReferTasks() const { return m_referTasks; }

    // --- the load -----------------------------------------------------------
    using SourceMap = CDbfFormulaEngine::TableMap;

    void InsertUnitKey(const std::string& key) { m_unitKeys.insert(key); }
    // A unit of the entry's list with its parent's code and its name; a
    // code given again takes the later parent and name.
    void InsertUnit(const std::string& code, const std::string& parent, const std::string& name)
    {
        m_unitKeys.insert(code, parent, name);
    }
    // Room for that many units, when the entry knows how many it gives.
    void ReserveUnits(std::size_t count) { m_unitKeys.reserve(count); }
    // The units in code order, each code once.
    const std::vector<ChosenUnit>& GetUnits() const { return m_unitKeys.units(); }
    // The unit of that code, null when it was not given.
    const ChosenUnit* FindUnit(const std::string& code) const { return m_unitKeys.find(code); }
    // Caller-owned list of the record numbers of the cover records written;
    // null for none.
    void SetRecordList(std::vector<std::uint32_t>* records) { m_records = records; }
    void SetProgress(CPercentProgressBar* bar) { m_progress = bar; }
    void ClearProgress() { m_progress = nullptr; }
    // The date of the log's first line ("%Y-%m-%d"); empty takes today's.
    void SetLogDate(const std::string& date) { m_logDate = date; }

    // Folders without a trailing separator. 0 when the load ran (whatever
    // each table did), 1 when a folder is empty or clearing failed.
    virtual int Run(const std::string& sourceFolder, const std::string& targetFolder, bool clearFirst);
    // Empties every table of the folder: all open first, then all cleared.
    int ClearFolder(const std::string& folder);
    // The same over several folders at once: all tables open, then all clear.
    int ClearFolders(const std::vector<std::string>& folders);
    int LoadTable(CTableMapping& table, const std::string& sourceFolder, const std::string& targetFolder);
    void BindMapping(CFieldMapping& mapping, const std::string& sourceTable, SourceMap& sources,
                     MnDatabase& target);
    // Every field mapping, the main code and the filter of a table mapping
    // bound to its open sources and target.
    void BindTableMapping(CTableMapping& table, SourceMap& sources, MnDatabase& target);
    // 0 success, 1 error, 3 the text is not in the validation dictionary.
    int EvaluateMapping(CFieldMapping& mapping, std::string& text, double& number, int& kind,
                        bool numberText = true);
    // 0 written, 1 not written.
    int WriteValue(CFieldMapping& mapping, MnDatabase& target, std::string text, double number, int kind);

    // The run changed the target: a record written or tables cleared.
    bool HasChangedTarget() const { return m_changed; }
    // Table mappings that failed in the last run.
    int GetFailedCount() const { return m_failed; }
    int GetTotalCount() const { return m_total; }
    const std::map<std::string, int, GbkNameLess>& GetTableCounts() const { return m_counts; }

protected:
    // The ".referfilename" value may name several mapping files, of which
    // the user chooses one: false when the choice was cancelled.
    bool ChooseMapping(std::string& mapping);
    // Opens the tables the mapping reads into sources (owned until
    // CloseSources); 0, or 1 with the reason in failure.
    virtual int OpenSources(CTableMapping& table, SourceMap& sources, const std::string& sourceFolder,
                            std::string& failure);
    virtual void CloseSources(SourceMap& sources);
    // The walk of the main source and the unit key of its current record.
    virtual bool FirstSourceRecord(MnDatabase& table);
    virtual bool NextSourceRecord(MnDatabase& table);
    virtual std::string SourceKeyOf(MnDatabase& table);
    // Puts another source on its first record of the unit, or past its end.
    virtual void PositionSource(MnDatabase& table, const std::string& sourceKey);
    // The table names a mapping reads: its source, then those of the filter
    // and of every field, in order, without repeats.
    static std::vector<std::string> SourceNames(const CTableMapping& table);
    int LoadRecords(CTableMapping& table, SourceMap& sources, MnDatabase& target);

    // How a walk tells the unit of a source record.
    struct WalkRules {
        // A source without its own unit field ("P_MAINCODE"): its record
        // belongs to the unit of the record before it, as the audit reads
        // it; else such a record belongs to no unit.
        bool keylessFollowsPrevious = false;
        // A number main code gives the target key as "%f" writes it (the
        // audit's), else as the language's text of the number.
        bool fixedNumberKeys = false;
        // "单位代码 %s不在校验字典中." for a main code its dictionary lacks.
        bool logMainCode = true;
    };
    // The record walk of a load and of an audit: the main source's records
    // in file order that pass the filter and belong to a chosen unit, with
    // the unit's main code evaluated and every other source positioned on
    // the unit (past its end where it has none). visit gets the unit's key
    // in the sources and in the target. 0 after the last record; 1 when the
    // filter could not be evaluated, where the walk stops.
    using RecordVisit = std::function<void(const std::string& sourceKey, const std::string& unitKey)>;
    int WalkRecords(CTableMapping& table, SourceMap& sources, const WalkRules& rules, const RecordVisit& visit);
    // The unit key of the main source's current record; outcomes as
    // EvaluateMapping's.
    int EvaluateMainCode(MnDatabase& main, std::string& text, double& number, int& kind);
    // The same with the main-code field found once a table (MainCodeField).
    int EvaluateMainCode(MnDatabase& main, int field, std::string& text, double& number, int& kind);
    // The main source's field a main code that is not an expression reads;
    // -1 for an expression or a missing field.
    int MainCodeField(MnDatabase& main) const;
    // Translation, then validation of a text result: 0, or 3 when the
    // validation dictionary lacks it.
    int ApplyDictionaries(const CFieldMapping& mapping, std::string& text) const;
    void Log(const std::string& text);
    // A folder without its trailing separators; today as "%Y-%m-%d".
    static std::string TrimmedFolder(const std::string& folder);
    static std::string Today();
    void LogFailure(const std::string& table, const std::string& reason);
    // "<what> <value>不在校验字典中.": the unit code ("单位代码") or a field's
    // title, and the value its validation dictionary lacks.
    void LogNotInDictionary(const std::string& what, const std::string& value);

    CUnitKeySet m_unitKeys;
    MappingChooser m_chooseMapping;
    std::vector<std::uint32_t>* m_records = nullptr;
    CPercentProgressBar* m_progress = nullptr;
    std::string m_logDate;
    std::string m_log;  // UTF-8 text of the run's log
    std::map<std::string, int, GbkNameLess> m_counts;
    int m_total = 0;
    int m_failed = 0;
    bool m_changed = false;

    CFieldMapping m_mainCode;
    std::string m_mainCodeSource;  // the main-code row's field 2 as written
    std::vector<std::unique_ptr<CTableMapping>> m_tables;
    std::string m_targetCover;
    std::string m_sourceCover;
    DictionarySet m_translate;
    DictionarySet m_validate;
    std::string m_logPath;
    std::vector<std::string> m_referTasks;
    // The fields a mapping file must have: 6, or 8 where the two last carry
    // the names a report shows.
    int m_mappingFields = 6;
};

// A name that may be joined to a folder: not empty, no "/" or "\", not "."
// or "..", no drive, no control character.
bool IsPlainFileName(const std::string& name);

// The file of that name in the folder, found case-insensitively; the name
// as given when none matches.
std::string FindInFolder(const std::string& folder, const std::string& name);

// The table among tables that a name of a formula or a mapping means: the
// one of that name in any letter case, else the one table with the same
// FormulaTableKey ("T01" for "T1"); the name as given when there is none,
// or more than one.
std::string ResolveTableName(const std::vector<std::string>& tables, const std::string& name);
// The names of the folder's files that end with ending (in any letter case),
// without it.
std::vector<std::string> FolderFileTitles(const std::string& folder, const std::string& ending);
// The same among the keyed tables of a folder (their "<name>_0.dbf" files).
std::string FindTaskTable(const std::string& folder, const std::string& name);

}  // namespace ZvTemplate
