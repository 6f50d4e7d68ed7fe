#pragma once

// The period kinds of the client: one factory per task type name, each with
// one static instance that registers it in CTaskTimeManagerRegister when the
// program starts, in this order: "日报", "月报" (as default), "年报",
// "一次性任务", "季报" (as default). The last default registration wins, so a
// task whose type is none of the five gets quarterly periods.
//
// Each factory reads its four window settings from the task info file as
// integers, 1 where a key is absent, and hands them to the manager in the
// order submission begin, submission end, attention begin, attention end.

#include "report/tasktime/OpNewTaskTimeManager.h"

class OpNewDailyTaskTimeManager : public OpNewTaskTimeManager {
public:
    OpNewDailyTaskTimeManager();
    // "tasktime.hourSubmitBegin", "tasktime.hourSubmitEnd",
    // "tasktime.hourAttentionBegin", "tasktime.hourAttentionEnd".
    std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) override;
};

class OpNewMonthTaskTimeManager : public OpNewTaskTimeManager {
public:
    OpNewMonthTaskTimeManager();
    // "tasktime.daySubmitBegin", "tasktime.daySubmitEnd",
    // "tasktime.dayAttentionBegin", "tasktime.dayAttentionEnd".
    std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) override;
};

class OpNewYearTaskTimeManager : public OpNewTaskTimeManager {
public:
    OpNewYearTaskTimeManager();
    // The four day keys of the monthly kind.
    std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) override;
};

class OpNewOnceTaskTimeManager : public OpNewTaskTimeManager {
public:
    OpNewOnceTaskTimeManager();
    // Reads no settings.
    std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) override;
};

class OpNewQuarterTaskTimeManager : public OpNewTaskTimeManager {
public:
    OpNewQuarterTaskTimeManager();
    // The four day keys of the monthly kind.
    std::unique_ptr<CTaskTimeManager> create(const IProperties* taskSettings) override;
};
