/*
 * Serves tasks without a calendar period by handing out a new, identical object for each request.
 * The objects hold no fields, so years, offsets and text have no influence on them, and equalTo
 * finds them equal through their fixed string form.
 */
#include "report/tasktime/OnceTaskTime.h"

#include "report/tasktime/TaskTimeSupport.h"

std::string COnceTaskTime::toString() const
{
    return "data";
}

std::string COnceTaskTime::getDesription() const
{
    return "一次性时间任务";
}

std::unique_ptr<CTaskTime> COnceTaskTime::clone(int, int, int, int, int, int) const
{
    return std::make_unique<COnceTaskTime>();
}

std::unique_ptr<CTaskTime> COnceTaskTimeManager::getTaskTime(const char*)
{
    return std::make_unique<COnceTaskTime>();
}

std::unique_ptr<CTaskTime> COnceTaskTimeManager::getTaskTime(const COleDateTime& date)
{
    int year, month, day;
    // The fields read here are discarded; only the verdict on the date counts.
    if (!TaskTimeSupport::DateFields(date, year, month, day))
        return nullptr;
    return std::make_unique<COnceTaskTime>();
}

void COnceTaskTimeManager::getAllTaskTimes(int, std::list<std::unique_ptr<CTaskTime>>& times)
{
    times.push_back(std::make_unique<COnceTaskTime>());
}

std::unique_ptr<CTaskTime> COnceTaskTimeManager::getFirstTaskTime(int)
{
    return std::make_unique<COnceTaskTime>();
}

std::unique_ptr<CTaskTime> COnceTaskTimeManager::getCurTaskTime()
{
    return std::make_unique<COnceTaskTime>();
}

bool COnceTaskTimeManager::isMultiTimes() const
{
    // Overrides the base class's answer of true.
    return false;
}
