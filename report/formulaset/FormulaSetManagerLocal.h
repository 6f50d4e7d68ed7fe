#pragma once

// The formula-set manager of the first script-suite format, and the keeper
// of the list file for both managers (FormulaSetManager.h).

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "report/formulaset/FormulaSetManager.h"
#include "table/Properties.h"

class REPORT_API CFormulaSetManagerLocal : public CFormulaSetManager {
public:
    ~CFormulaSetManagerLocal() override;

    void getFormulaSets(std::vector<std::string>& names) override;
    std::string getCurrentFormulaSet() override;
    bool setCurrentFormulaSet(const char* name) override;
    bool addFormulaSet(std::string name) override;
    bool deleteFormulaSet(std::string name) override;
    std::unique_ptr<CTaskScript> loadFormulaSet(std::string name) override;
    bool saveFormulaSet(std::string name, CTaskScript* suite) override;

    std::string getPropFilePath() const;
    // The reason of the last failed load or save.
    const std::string& GetLastError() const { return m_strLastError; }

protected:
    friend class CFormulaSetManagerFactory;
    CFormulaSetManagerLocal();

    // Writes the list file from the settings in memory.
    bool saveProps();
    // The path of a set's file (an existing one found ignoring case).
    static std::string SetFilePath(const std::string& name);
    // Whether the set's file exists (ignoring case).
    static bool SetFileExists(const std::string& name);
    // Replaces the set's file with what write produces; false after the
    // message when it cannot be written.
    bool WriteSetFile(const std::string& name, const std::function<bool(std::ostream&)>& write);
    // Shows "公式方案名称不合法!" and gives false for a refused name.
    bool CheckName(const std::string& name);
    // Writes an empty set of this manager's format.
    virtual bool WriteEmptySet(const std::string& name);
    void SetLastError(std::string text) { m_strLastError = std::move(text); }

private:
    Properties m_props;
    std::string m_strLastError;
};
