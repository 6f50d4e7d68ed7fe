/*
 * Prepares a conversion before any record moves. LoadSettings is the entry: it reads the settings
 * file, fills the reference tasks and the log path, lets ChooseMapping settle on one mapping name
 * and hands that to ReadMappingFile. That walks the mapping file row by row into table mappings,
 * the main code and the cover table names, then loads the translation and validation dictionaries.
 * The results stay in members of CDataConverter that the load reads later, so the settings step
 * comes before Run. The free functions find files and tables whatever the letter case of their
 * names.
 */
#include "plugins/template/DataConverter.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "dbf/DbaseFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/DlgChooseRef.h"
#include "plugins/template/PropertiesReader.h"

namespace ZvTemplate {
namespace {

// The folder without its trailing separator.
std::string ConverterFolder(const std::string& folder)
{
    std::string result = folder;
    while (!result.empty() && (result.back() == '/' || result.back() == '\\'))
        result.pop_back();
    return result;
}

std::string ConverterPath(const std::string& folder, const std::string& file)
{
    std::string base = ConverterFolder(folder);
    return FindInFolder(base, file);
}

// Where the reader stands in a mapping file. In KeyEnded none of the BEGIN rows opens a list, so a
// table's field and fix lists stand before its key list.
enum class Section { None, Table, Field, Fix, Key, KeyEnded };

}  // namespace

bool IsPlainFileName(const std::string& name)
{
    // The trimmed copy serves only this test, so " .. " is refused like "..". The checks below
    // look at the name as given.
    std::string_view trimmed = Text::Trim(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return false;
    // The bytes are taken unsigned: as signed chars the UTF-8 bytes of a Chinese name would be
    // negative and fall under 0x20.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    // "C:data" holds no separator, yet it would lead to a drive.
    if (name.size() >= 2 && name[1] == ':')
        return false;
    return true;
}

std::string FindInFolder(const std::string& folder, const std::string& name)
{
    std::string exact = folder + "/" + name;
    std::error_code ec;
    if (std::filesystem::exists(exact, ec))
        return exact;
    // With an error code a folder that cannot be listed gives an empty walk instead of an
    // exception, and the exact path is returned for the caller's open to fail on.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        std::string leaf = entry.path().filename().string();
        if (Text::EqualsNoCase(leaf, name))
            return folder + "/" + leaf;
    }
    return exact;
}

std::string ResolveTableName(const std::vector<std::string>& tables, const std::string& name)
{
    // Names are compared before keys: with T1 and T01 both present, "t1" means T1, although the
    // two share a key and the second pass would give up.
    for (const std::string& table : tables)
        if (Text::EqualsNoCase(table, name))
            return table;
    const std::string key = FormulaTableKey(name);
    std::string found;
    for (const std::string& table : tables)
        if (FormulaTableKey(table) == key) {
            if (!found.empty())
                return name;  // two tables read alike: neither is meant
            found = table;
        }
    return found.empty() ? name : found;
}

std::vector<std::string> FolderFileTitles(const std::string& folder, const std::string& ending)
{
    std::vector<std::string> titles;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string leaf = entry.path().filename().string();
        // The size must be greater, not equal, so a file named just "_0.dbf" gives no empty title.
        // With that ending "ZB1_0.DBF" gives "ZB1".
        if (leaf.size() > ending.size() && Text::EqualsNoCase(leaf.substr(leaf.size() - ending.size()), ending))
            titles.push_back(leaf.substr(0, leaf.size() - ending.size()));
    }
    return titles;
}

std::string FindTaskTable(const std::string& folder, const std::string& name)
{
    return ResolveTableName(FolderFileTitles(folder, "_0.dbf"), name);
}

int CDataConverter::LoadSettings(const std::string& folder, const std::string& taskName,
                                 const std::string& conversion)
{
    if (folder.empty() || conversion.empty() || (folder.back() != '\\' && folder.back() != '/'))
        return 1;
    CFilePropertiesReader settings(ConverterPath(folder, "ZVDataConvert.properties"));
    settings.LoadFile();
    // A line of the conversion that the reader refused: its settings are not
    // what the file says.
    const char* const keys[] = {".referfilename", ".refertaskname", ".logfilename"};
    if (std::any_of(std::begin(keys), std::end(keys),
                    [&](const char* key) { return settings.IsRefused(conversion + key); })) {
        MessageBox(Format("读%s配置文件失败", conversion.c_str()));
        return 1;
    }
    std::string mapping = settings.GetString(conversion + ".referfilename", "");
    std::string tasks = settings.GetString(conversion + ".refertaskname", "");
    std::string log = settings.GetString(conversion + ".logfilename", "");

    m_referTasks.clear();
    if (!tasks.empty()) {
        std::size_t start = 0;
        // Empty pieces are kept: "A,,B" gives "A", "" and "B", and a comma at the end adds one
        // empty name.
        for (;;) {
            std::size_t comma = tasks.find(',', start);
            m_referTasks.push_back(tasks.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos)
                break;
            start = comma + 1;
        }
    }
    // A log name that would leave the task folder means no log.
    m_logPath = !log.empty() && IsPlainFileName(log) ? ConverterFolder(folder) + "/" + log : std::string();

    // A cancelled choice ends the step without a message. Otherwise mapping may now hold the
    // chosen name in place of the list.
    if (!ChooseMapping(mapping))
        return 1;
    if (mapping.empty())
        return 0;
    if (IsPlainFileName(mapping) && ReadMappingFile(folder, taskName, mapping) == 0)
        return 0;
    MessageBox(Format("读%s配置文件失败", conversion.c_str()));
    return 1;
}

bool CDataConverter::ChooseMapping(std::string& mapping)
{
    if (!m_chooseMapping)
        return true;
    const std::vector<std::string> pieces = SplitReferNames(mapping);
    if (pieces.size() <= 1)
        return true;
    std::string chosen;
    if (!m_chooseMapping(pieces, chosen))
        return false;
    // The caller's value changes only once a choice was made; after a cancel it is as it was.
    mapping = chosen;
    return true;
}

int CDataConverter::ReadMappingFile(const std::string& folder, const std::string& taskName,
                                    const std::string& mappingName)
{
    // The old tables go first, so a file that cannot be read leaves none of an earlier mapping
    // behind.
    m_tables.clear();
    if (!IsPlainFileName(mappingName + ".dbf"))
        return 1;
    DfDbaseFile file;
    if (!file.OpenDBF(ConverterPath(folder, mappingName + ".dbf")) || file.GetFieldCount() != m_mappingFields)
        return 1;
    // A mapping file without rows counts as read: there are no tables, and the dictionaries are
    // not loaded.
    if (file.GetTotalCount() == 0 || !file.MoveFirst()) {
        file.CloseDBF();
        return 0;
    }
    // Stays 1 until a SYS_MAINCODE row is met: a mapping with rows but no main code is reported as
    // unreadable.
    int result = 1;
    Section section = Section::None;
    std::unique_ptr<CTableMapping> open;
    for (bool live = true; live && !file.IsEOF(); live = file.MoveNext()) {
        // Fresh strings for each row. With six mapping fields f[6] and f[7] stay empty, and so do
        // the titles set from them.
        std::string f[8];
        for (int i = 0; i < m_mappingFields && i < 8; ++i)
            file.GetFieldValue(i, f[i]);
        f[1] = Text::AsciiUpper(f[1]);
        f[2] = Text::AsciiUpper(f[2]);
        auto is = [&](const char* word) { return Text::EqualsNoCase(f[0], word); };

        if (is("SYS_FMID")) {
            m_targetCover = f[1];
            m_sourceCover = f[2];
        } else if (is("SYS_MAINCODE")) {
            m_mainCode.m_targetField = f[1];
            m_mainCodeSource = f[2];
            // The outcome is not tested, because a plain field name such as P_MAINCODE does not
            // compile. EvaluateMainCode then reads the field named by m_mainCodeSource.
            m_mainCode.m_engine.Compile(f[2]);
            m_mainCode.m_translateDict = f[4];
            m_mainCode.m_validateDict = f[5];
            m_mainCode.m_mode = 0;
            result = 0;
            continue;
        }
        // Tested ahead of the lists, whose branches take rows whatever their first field says. A
        // table joins m_tables only here, so one without its end row is dropped.
        if (is("SYS_TABLE_END")) {
            section = Section::None;
            if (open)
                m_tables.push_back(std::move(open));
        } else if (is("SYS_TABLE_BEGIN") && section == Section::None) {
            section = Section::Table;
            open = std::make_unique<CTableMapping>();
            // A table that Init refuses leaves open null while the section still moves on: its
            // rows are walked over and none lands in another table.
            if (open->Init(f[1], f[2], f[3], f[4]) != 0)
                open.reset();
            else
                open->SetTitles(f[6], f[7]);
        } else if (is("SYS_FIELD_END")) {
            section = Section::Table;
            if (open && !f[1].empty() && open->AddField(f[1], f[2], f[3], f[4], f[5]) == 0)
                open->m_fields.back()->SetTitles(f[6], f[7]);
        } else if ((is("SYS_FIELD_BEGIN") && section == Section::Table) || section == Section::Field) {
            section = Section::Field;
            if (open && open->AddField(f[1], f[2], f[3], f[4], f[5]) == 0)
                open->m_fields.back()->SetTitles(f[6], f[7]);
        } else if (is("SYS_FIX_END")) {
            section = Section::Table;
            if (open && !f[1].empty())
                open->AddFix(f[1], f[2], f[3]);
        } else if ((is("SYS_FIX_BEGIN") && section == Section::Table) || section == Section::Fix) {
            if (open) {
                open->AddFix(f[1], f[2], f[3]);
                section = Section::Fix;
            }
        } else if (is("SYS_KEY_END")) {
            section = Section::KeyEnded;
            if (open)
                open->m_key.AddKey(f[1], f[2], f[3]);
        } else if ((is("SYS_KEY_BEGIN") && section == Section::Table) || section == Section::Key) {
            section = Section::Key;
            if (open && !f[1].empty())
                open->m_key.AddKey(f[1], f[2], f[3]);
        }
    }
    file.CloseDBF();
    // The results are not looked at, so a mapping without dictionary files is still read.
    // Translation goes by the mapping's name, validation by the task's.
    LoadDictionaries(m_translate, folder, mappingName);
    LoadDictionaries(m_validate, folder, taskName);
    return result;
}

int CDataConverter::LoadDictionaries(DictionarySet& set, const std::string& folder, const std::string& name)
{
    if (!IsPlainFileName(name + ".dic"))
        return 1;
    DfDbaseFile dic;
    DfDbaseFile dat;
    if (!dic.OpenDBF(ConverterPath(folder, name + ".dic")))
        return 1;
    if (!dat.OpenDBF(ConverterPath(folder, name + ".dat")))
        return 1;
    std::map<std::string, std::string> names;
    if (dic.GetTotalCount() > 0 && dic.GetFieldCount() >= 3) {
        for (bool live = dic.MoveFirst(); live && !dic.IsEOF(); live = dic.MoveNext()) {
            std::string id, dictName;
            dic.GetFieldValue(0, id);
            dic.GetFieldValue(2, dictName);
            // Creates the dictionary even if no value follows. A validation dictionary without
            // codes is then known, and it refuses every text.
            set[dictName];
            names[id] = dictName;
        }
    }
    dic.CloseDBF();
    if (dat.GetTotalCount() > 0 && dat.GetFieldCount() >= 3) {
        for (bool live = dat.MoveFirst(); live && !dat.IsEOF(); live = dat.MoveNext()) {
            std::string id, code, value;
            dat.GetFieldValue(0, id);
            dat.GetFieldValue(1, code);
            dat.GetFieldValue(2, value);
            // Values whose id the ".dic" file did not list are skipped; of two rows with the same
            // code the later one stays.
            if (auto it = names.find(id); it != names.end())
                set[it->second][code] = value;
        }
    }
    dat.CloseDBF();
    return 0;
}

}  // namespace ZvTemplate
