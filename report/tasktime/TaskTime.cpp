/*
 * Compares periods through their virtual toString, after a null check.
 */
#include "report/tasktime/TaskTime.h"

CTaskTime::~CTaskTime() = default;

bool CTaskTime::equalTo(const CTaskTime* other) const
{
    return other && toString() == other->toString();
}
