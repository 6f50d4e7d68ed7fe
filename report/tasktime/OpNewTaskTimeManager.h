#pragma once

// The factory of one period kind, as a program registers it by type name in
// the CTaskTimeManagerRegister. The library defines only the interface; the
// programs implement the factories.

#include <memory>

#include "report/ReportExport.h"
#include "report/tasktime/TaskTimeManager.h"

class IProperties;

class REPORT_API OpNewTaskTimeManager {
public:
    virtual ~OpNewTaskTimeManager();

    // A new manager built from the settings of the task info file.
    virtual std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) = 0;

protected:
    OpNewTaskTimeManager() = default;
    OpNewTaskTimeManager(const OpNewTaskTimeManager&) = default;
    OpNewTaskTimeManager& operator=(const OpNewTaskTimeManager&) = default;
};
