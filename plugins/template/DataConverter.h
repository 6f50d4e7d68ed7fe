#pragma once

// The plug-ins' data loader, here with its settings step and the reader of
// the conversion mapping file and its dictionaries. The settings file is
// "ZVDataConvert.properties" in the target task folder; for a conversion
// name N it names the mapping file (N.referfilename, without ".dbf"), the
// reference tasks (N.refertaskname) and the load log (N.logfilename).
// Every name read from it must be a plain file name inside the task folder.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "plugins/template/TableMapping.h"

namespace ZvTemplate {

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
    // The log's path, empty when no log is written.
    const std::string& GetLogPath() const { return m_logPath; }
    const std::vector<std::string>& GetReferTasks() const { return m_referTasks; }

protected:
    CFieldMapping m_mainCode;
    std::vector<std::unique_ptr<CTableMapping>> m_tables;
    std::string m_targetCover;
    std::string m_sourceCover;
    DictionarySet m_translate;
    DictionarySet m_validate;
    std::string m_logPath;
    std::vector<std::string> m_referTasks;
};

// A name that may be joined to a folder: not empty, no "/" or "\", not "."
// or "..", no drive, no control character.
bool IsPlainFileName(const std::string& name);

// The file of that name in the folder, found case-insensitively; the name
// as given when none matches.
std::string FindInFolder(const std::string& folder, const std::string& name);

}  // namespace ZvTemplate
