/*
 * Maps eight roles to string entries of one Config, with a getter and a setter per role that share
 * a key constant, so a getter reads back what its setter stored. Load fills the entries from a
 * file, the setters change them in memory, and Save writes them out.
 */
#include "report/task/DfCodeDef.h"

#include "common/config/Config.h"

namespace {

// These keys are the file format: after a changed spelling, an entry in an existing file is no
// longer found and its role reads as not configured.
constexpr const char* kCodeDefMainName = "field.name.mainName";
constexpr const char* kCodeDefMainCode = "field.name.mainCode";
constexpr const char* kCodeDefTopCode = "field.name.topCode";
constexpr const char* kCodeDefParentCode = "field.name.parentCode";
constexpr const char* kCodeDefLastYearCode = "field.name.lastYearCode";
constexpr const char* kCodeDefNewReason = "field.name.newReasonCode";
constexpr const char* kCodeDefReportType = "field.name.reportType";
constexpr const char* kCodeDefDwbm = "field.name.dwbm";

}  // namespace

DfCodeDef::DfCodeDef() : m_pConfig(std::make_unique<Config>()) {}

// Defined here because the unique_ptr needs the complete Config to delete it, and the header only
// declares that class.
DfCodeDef::~DfCodeDef() = default;

void DfCodeDef::Load(const char* path) { m_pConfig->Attach(path); }

// The qualified name picks the base-class Save that takes a path, and the call is not dispatched
// virtually.
bool DfCodeDef::Save(const char* path) const { return m_pConfig->Properties::Save(path); }

std::string DfCodeDef::GetMainNameFieldName() const { return m_pConfig->GetString(kCodeDefMainName, ""); }
std::string DfCodeDef::GetMainCodeFieldName() const { return m_pConfig->GetString(kCodeDefMainCode, ""); }
std::string DfCodeDef::GetTopCodeFieldName() const { return m_pConfig->GetString(kCodeDefTopCode, ""); }
std::string DfCodeDef::GetSuperiorCodeFieldName() const { return m_pConfig->GetString(kCodeDefParentCode, ""); }
std::string DfCodeDef::GetLastYearCodeFieldName() const { return m_pConfig->GetString(kCodeDefLastYearCode, ""); }
std::string DfCodeDef::GetNewFieldName() const { return m_pConfig->GetString(kCodeDefNewReason, ""); }
std::string DfCodeDef::GetReportTypeFieldName() const { return m_pConfig->GetString(kCodeDefReportType, ""); }
std::string DfCodeDef::GetDWBMFieldName() const { return m_pConfig->GetString(kCodeDefDwbm, ""); }

// Despite "Desc" in their names, the setters store the field name the getters return. Null is
// stored as "", which reads the same as an absent key.
void DfCodeDef::SetMainNameDesc(const char* field) { m_pConfig->SetString(kCodeDefMainName, field ? field : ""); }
void DfCodeDef::SetMainCodeDesc(const char* field) { m_pConfig->SetString(kCodeDefMainCode, field ? field : ""); }
void DfCodeDef::SetTopCodeDesc(const char* field) { m_pConfig->SetString(kCodeDefTopCode, field ? field : ""); }
void DfCodeDef::SetSuperiorCodeDesc(const char* field)
{
    m_pConfig->SetString(kCodeDefParentCode, field ? field : "");
}
void DfCodeDef::SetLastYearCodeDesc(const char* field)
{
    m_pConfig->SetString(kCodeDefLastYearCode, field ? field : "");
}
void DfCodeDef::SetNewDesc(const char* field) { m_pConfig->SetString(kCodeDefNewReason, field ? field : ""); }
void DfCodeDef::SetReportTypeDesc(const char* field) { m_pConfig->SetString(kCodeDefReportType, field ? field : ""); }
void DfCodeDef::SetDWBMDesc(const char* field) { m_pConfig->SetString(kCodeDefDwbm, field ? field : ""); }
