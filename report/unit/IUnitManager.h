#pragma once

// The reporting units of an open task database: records of the cover table,
// named by their unit key. Int results are 1 for success and 0 for failure
// unless said otherwise.

#include <string>
#include <utility>
#include <vector>

#include "report/ReportExport.h"

class Properties;

class REPORT_API IUnitManager {
public:
    virtual ~IUnitManager() = default;

    virtual int GetKeyLen() = 0;
    virtual int AddUnit(const char* key) = 0;
    virtual int DeleteUnit(const char* key) = 0;
    virtual int UpdateUnit(const char* oldKey, const char* newKey) = 0;
    virtual void GetAllUnits(std::vector<std::string>& units) = 0;
    virtual int GetUnitCount() const = 0;
    // The record number of the unit, 0 when it does not exist.
    virtual int IsUnitExisted(const char* key) = 0;
    virtual void GetProperties(const char* key, Properties& properties) = 0;
    virtual std::string GetProperty(const char* key, const char* field) = 0;
    virtual void SetProperties(const char* key, const Properties& properties) = 0;
    virtual int ModifyParentUnit(const char* oldParent, const char* newParent) = 0;
    // ModifyParentUnit, listing the units it moved under the new parent, in
    // the cover's order, each with what GetParentUnit now gives for it: a
    // tree of the units can then be brought up to date instead of built
    // again. True only when the list is certain to be every unit whose
    // parent changed, once each; here it cannot tell.
    virtual bool ModifyParentUnitListing(const char* oldParent, const char* newParent,
                                         std::vector<std::pair<std::string, std::string>>& moved)
    {
        moved.clear();
        (void)ModifyParentUnit(oldParent, newParent);
        return false;
    }
    virtual std::string GetParentUnit(const char* key) = 0;
    virtual int SetParentUnit(const char* key, const char* parent) = 0;
    virtual std::string GetUnitName(const char* key) = 0;
    virtual int SetUnitName(const char* key, const char* name) = 0;
    virtual std::string GetUnitReportType(const char* key) = 0;
    virtual int SetUnitReportType(const char* key, const char* type) = 0;
    virtual std::string GetGroupUnit(const char* key) = 0;
    virtual int SetGroupUnit(const char* key, const char* code) = 0;

    // The units of GetAllUnits whose report type is `type`, with their
    // names, in that order. Here by asking for each unit; a manager over
    // one file reads both as it walks it.
    virtual void GetUnitsOfReportType(const std::string& type, std::vector<std::string>& codes,
                                      std::vector<std::string>& names)
    {
        std::vector<std::string> all;
        GetAllUnits(all);
        for (const std::string& unit : all)
            if (GetUnitReportType(unit.c_str()) == type) {
                codes.push_back(unit);
                names.push_back(GetUnitName(unit.c_str()));
            }
    }

    // For each code, what GetParentUnit and GetUnitName give for it (empty
    // texts for a code that is no unit). Here by asking for each; a manager
    // over one file reads them all in one walk of it.
    virtual void GetParentsAndNames(const std::vector<std::string>& codes, std::vector<std::string>& parents,
                                    std::vector<std::string>& names)
    {
        parents.clear();
        names.clear();
        parents.reserve(codes.size());
        names.reserve(codes.size());
        for (const std::string& code : codes) {
            parents.push_back(GetParentUnit(code.c_str()));
            names.push_back(GetUnitName(code.c_str()));
        }
    }
};
