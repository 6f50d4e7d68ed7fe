/*
 * Registers one factory per task type name while the program starts, and builds period managers
 * from a task's settings on request. The static objects at the end run the constructors, which
 * hand their own address to the register; a later create call reads four window settings and
 * passes them to the manager. The daily kind uses the hour keys, the monthly, quarterly and yearly
 * kinds share the day keys, and the one-time kind uses none.
 */
#include "client/tasktime/TaskTimeManagerFactories.h"

#include "report/tasktime/DailyTaskTime.h"
#include "report/tasktime/MonthTaskTime.h"
#include "report/tasktime/OnceTaskTime.h"
#include "report/tasktime/QuarterTaskTime.h"
#include "report/tasktime/TaskTimeManagerRegister.h"
#include "report/tasktime/TaskTimeWindow.h"
#include "report/tasktime/YearTaskTime.h"
#include "table/IProperties.h"

namespace {

// Each setting is 1 unless the task's settings say otherwise.
TaskTimeWindow ReadSettings(const IProperties* settings, const char* submitBegin, const char* submitEnd,
                            const char* attentionBegin, const char* attentionEnd)
{
    TaskTimeWindow window{1, 1, 1, 1};
    // A null settings pointer is allowed and leaves the four values at 1.
    if (settings) {
        // The keys are read in the order of the parameters, and the factory test compares that
        // order.
        window.submitBegin = settings->GetInt(submitBegin, 1);
        window.submitEnd = settings->GetInt(submitEnd, 1);
        window.attentionBegin = settings->GetInt(attentionBegin, 1);
        window.attentionEnd = settings->GetInt(attentionEnd, 1);
    }
    return window;
}

TaskTimeWindow HourSettings(const IProperties* settings)
{
    return ReadSettings(settings, "tasktime.hourSubmitBegin", "tasktime.hourSubmitEnd",
                        "tasktime.hourAttentionBegin", "tasktime.hourAttentionEnd");
}

TaskTimeWindow DaySettings(const IProperties* settings)
{
    return ReadSettings(settings, "tasktime.daySubmitBegin", "tasktime.daySubmitEnd",
                        "tasktime.dayAttentionBegin", "tasktime.dayAttentionEnd");
}

}  // namespace

OpNewDailyTaskTimeManager::OpNewDailyTaskTimeManager()
{
    // The register is reached through getInstance because this runs during static initialisation,
    // before main.
    CTaskTimeManagerRegister::getInstance()->registerTaskTimeManager("日报", this);
}

std::unique_ptr<CTaskTimeManager> OpNewDailyTaskTimeManager::create(const IProperties* taskSettings)
{
    return std::make_unique<CDailyTaskTimeManager>(HourSettings(taskSettings));
}

OpNewMonthTaskTimeManager::OpNewMonthTaskTimeManager()
{
    // Registers the name and also makes it the default, until a later default registration takes
    // over.
    CTaskTimeManagerRegister::getInstance()->registerDefaultTaskTimeManager("月报", this);
}

std::unique_ptr<CTaskTimeManager> OpNewMonthTaskTimeManager::create(const IProperties* taskSettings)
{
    return std::make_unique<CMonthTaskTimeManager>(DaySettings(taskSettings));
}

OpNewYearTaskTimeManager::OpNewYearTaskTimeManager()
{
    CTaskTimeManagerRegister::getInstance()->registerTaskTimeManager("年报", this);
}

std::unique_ptr<CTaskTimeManager> OpNewYearTaskTimeManager::create(const IProperties* taskSettings)
{
    return std::make_unique<CYearTaskTimeManager>(DaySettings(taskSettings));
}

OpNewOnceTaskTimeManager::OpNewOnceTaskTimeManager()
{
    CTaskTimeManagerRegister::getInstance()->registerTaskTimeManager("一次性任务", this);
}

std::unique_ptr<CTaskTimeManager> OpNewOnceTaskTimeManager::create(const IProperties*)
{
    // The parameter is unnamed because the settings have no influence here; a null pointer is as
    // good as any.
    return std::make_unique<COnceTaskTimeManager>();
}

OpNewQuarterTaskTimeManager::OpNewQuarterTaskTimeManager()
{
    CTaskTimeManagerRegister::getInstance()->registerDefaultTaskTimeManager("季报", this);
}

std::unique_ptr<CTaskTimeManager> OpNewQuarterTaskTimeManager::create(const IProperties* taskSettings)
{
    return std::make_unique<CQuarterTaskTimeManager>(DaySettings(taskSettings));
}

// The registrations, in the order of program start: initialised in the
// order of definition within this file, so "季报" ends as the default type.
namespace {
// The register holds the addresses of these objects, so they need static lifetime. Moving
// s_quarter before s_month would make "月报" the default type.
OpNewDailyTaskTimeManager s_daily;
OpNewMonthTaskTimeManager s_month;
OpNewYearTaskTimeManager s_year;
OpNewOnceTaskTimeManager s_once;
OpNewQuarterTaskTimeManager s_quarter;
}  // namespace
