/*
 * Supplies the default for isMultiTimes, which the one-off manager overrides.
 */
#include "report/tasktime/TaskTimeManager.h"

CTaskTimeManager::~CTaskTimeManager() = default;

bool CTaskTimeManager::isMultiTimes() const
{
    return true;
}
