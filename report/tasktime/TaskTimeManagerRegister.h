#pragma once

// The process-wide register of period kinds: a factory per task type name
// ("月报", "季报", ...) and a default type for a task whose type no program
// registered. Programs fill it once at start-up, before any task is opened;
// afterwards it is only read, so it has no lock. It does not own the
// factories, which must outlive their registration.

#include <map>
#include <string>

#include "report/ReportExport.h"
#include "table/GbkKeyLess.h"

class OpNewTaskTimeManager;

class REPORT_API CTaskTimeManagerRegister {
public:
    // Ordered by the GBK bytes of the names, as the original listed them.
    using FactoryMap = std::map<std::string, OpNewTaskTimeManager*, GbkKeyLess>;

    // Created on first use, destroyed when the library unloads.
    static CTaskTimeManagerRegister* getInstance();

    // Stores the factory under the type name, replacing an earlier one.
    void registerTaskTimeManager(const char* type, OpNewTaskTimeManager* factory);
    // Makes the type name the default, then stores the factory as above.
    void registerDefaultTaskTimeManager(const char* type, OpNewTaskTimeManager* factory);

    // The factory of the type; for a type never registered the factory of
    // the default type; null when that is not registered either.
    OpNewTaskTimeManager* getTaskTimeManager(const char* type) const;
    // A copy of the map, in name order.
    FactoryMap getAllTaskTimeManagers() const;
    const std::string& getDefaultType() const { return m_strDefaultType; }

    CTaskTimeManagerRegister(const CTaskTimeManagerRegister&) = delete;
    CTaskTimeManagerRegister& operator=(const CTaskTimeManagerRegister&) = delete;

private:
    CTaskTimeManagerRegister() = default;

    std::string m_strDefaultType;
    FactoryMap m_factories;
};
