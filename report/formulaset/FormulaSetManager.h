#pragma once

// Formula sets: alternative sets of a task's formulas kept side by side, one
// of them current. Each set is one suite file "<name>.formulas" in the
// folder m_basePath; the list file "formulaset.properties" there names the
// sets ("formula.sets", comma separated) and the current one ("current").
// Two managers share the list: the local one keeps sets in the first
// script-suite format (CTaskScript), the new one as formula-list suites
// (CNewTaskScript). Managers come from CFormulaSetManagerFactory.
//
// Set names become file names and list files travel with task folders, so a
// name that could leave the folder or break the list is refused
// (IsValidFormulaSetName): it is neither listed nor read nor written.
// Every write goes through a temporary file; a failed one shows
// "保存文件%s失败!" with the path and leaves the old file.

#include <memory>
#include <string>
#include <vector>

#include "report/ReportExport.h"

class CTaskScript;

class REPORT_API CFormulaSetManager {
public:
    // The folder of the formula sets: the task folder, set before a manager
    // is asked for; read on every load and save.
    static std::string m_basePath;
    static const std::string DEFAULT_FORMULASET;

    virtual ~CFormulaSetManager();
    CFormulaSetManager(const CFormulaSetManager&) = delete;
    CFormulaSetManager& operator=(const CFormulaSetManager&) = delete;

    virtual void getFormulaSets(std::vector<std::string>& names) = 0;
    virtual std::string getCurrentFormulaSet() = 0;
    // The write operations give true when the list file was written.
    virtual bool setCurrentFormulaSet(const char* name) = 0;
    // Lists the name last (moving it when it is listed) and, when no file of
    // that name exists, writes an empty set of the manager's format.
    virtual bool addFormulaSet(std::string name) = 0;
    // Unlists the name; false and nothing written when it is not listed.
    virtual bool deleteFormulaSet(std::string name) = 0;
    // A missing file gives an empty suite with the name; null for a refused
    // name or a file that does not read (GetLastError tells why).
    virtual std::unique_ptr<CTaskScript> loadFormulaSet(std::string name) = 0;
    virtual bool saveFormulaSet(std::string name, CTaskScript* suite) = 0;

    // Empty, ".", "..", blanks or a dot at either end, or any of / \ , = :
    // < > | * ? " or a control character make a name unusable.
    static bool IsValidFormulaSetName(const std::string& name);

protected:
    CFormulaSetManager() = default;
};

class CFormulaSetManagerLocal;

class REPORT_API CFormulaSetManagerFactory {
public:
    virtual ~CFormulaSetManagerFactory();
    CFormulaSetManagerFactory(const CFormulaSetManagerFactory&) = delete;
    CFormulaSetManagerFactory& operator=(const CFormulaSetManagerFactory&) = delete;

    // A new factory (it has no state).
    static std::unique_ptr<CFormulaSetManagerFactory> getInstance();
    // Kind 0 the local manager, 1 the new one, null for any other kind.
    std::unique_ptr<CFormulaSetManager> getFormulaSetManager(int kind);

private:
    CFormulaSetManagerFactory() = default;
};
