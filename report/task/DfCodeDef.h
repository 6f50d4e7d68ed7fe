#pragma once

// Which fields of the cover table play which role for a task's units: a
// key=value file beside the task file (".atk") naming, per role, a field of
// the cover table. An empty name means the role is not configured; callers
// then skip it. Keys of the file this class does not know are kept.

#include <memory>
#include <string>

#include "report/ReportExport.h"

class Config;

class REPORT_API DfCodeDef {
public:
    DfCodeDef();
    virtual ~DfCodeDef();
    DfCodeDef(const DfCodeDef&) = delete;
    DfCodeDef& operator=(const DfCodeDef&) = delete;

    // Forgets the entries of an earlier file; a missing file leaves none.
    void Load(const char* path);
    // Writes every entry to path (which need not be the loaded file) through
    // a temporary file; false when it cannot be written (the file then stays
    // as it was).
    [[nodiscard]] bool Save(const char* path) const;

    std::string GetMainNameFieldName() const;      // "field.name.mainName"
    std::string GetMainCodeFieldName() const;      // "field.name.mainCode"
    std::string GetTopCodeFieldName() const;       // "field.name.topCode"
    std::string GetSuperiorCodeFieldName() const;  // "field.name.parentCode"
    std::string GetLastYearCodeFieldName() const;  // "field.name.lastYearCode"
    std::string GetNewFieldName() const;           // "field.name.newReasonCode"
    std::string GetReportTypeFieldName() const;    // "field.name.reportType"
    std::string GetDWBMFieldName() const;          // "field.name.dwbm"

    void SetMainNameDesc(const char* field);
    void SetMainCodeDesc(const char* field);
    void SetTopCodeDesc(const char* field);
    void SetSuperiorCodeDesc(const char* field);
    void SetLastYearCodeDesc(const char* field);
    void SetNewDesc(const char* field);
    void SetReportTypeDesc(const char* field);
    void SetDWBMDesc(const char* field);

    Config* GetConfig() const { return m_pConfig.get(); }

private:
    std::unique_ptr<Config> m_pConfig;
};
