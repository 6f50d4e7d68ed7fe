#pragma once

// The input modes ("录入方案") of a task: named sets of its tables, kept in
// the task's config.properties ("inputmodes", "inputmodes.default" and
// "inputmode.<name>"). Two modes are built in: "所有报表" (every table) and
// "已填报表" (the cover table and the tables holding data for the current
// unit in the current period). The cover table belongs to every mode.
//
// The document owns the manager and attaches it again each time it hands it
// out, so its copy of the table list is always the document's.

#include <list>
#include <string>
#include <vector>

class CFhBaseDoc;
class CTable;
class Config;

class CInputModesManager {
public:
    static constexpr const char* kAllTables = "所有报表";
    static constexpr const char* kFilledTables = "已填报表";

    void Attach(CFhBaseDoc* document);

    // The two built-in names first, then the stored names in stored order.
    void GetModeNames(std::list<std::string>& names) const;
    void SetModeNames(const std::list<std::string>& names);
    void GetModeTables(const std::string& mode, std::list<CTable*>& tables) const;
    void SetModeTables(const std::string& mode, const std::list<CTable*>& tables);
    std::string GetDefaultMode() const;
    void SetDefaultMode(const std::string& mode);
    // False when the task properties could not be written.
    bool Save();

    // The list rule of the keys: fields split at commas with the blanks
    // around each comma removed; empty fields before the first name and one
    // empty field after the last comma give nothing.
    static std::vector<std::string> SplitList(const std::string& value);
    static bool IsBuiltIn(const std::string& mode) { return mode == kAllTables || mode == kFilledTables; }

private:
    CFhBaseDoc* m_pDocument = nullptr;
    Config* m_pProperties = nullptr;
    std::vector<CTable*> m_tables;
};
