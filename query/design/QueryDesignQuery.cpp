// What a run of the design document queries: the condition of the template,
// the units and the period.
#include "query/design/QueryDesignDoc.h"

#include <list>
#include <memory>

#include "query/QueryParam.h"
#include "query/TaskLoading.h"
#include "query/design/QueryTemplateEntry.h"
#include "query/ui/DlgQueryConditions.h"
#include "report/task/DfFhTaskInfo.h"
#include "report/tasktime/TaskTime.h"
#include "report/tasktime/TaskTimeManager.h"
#include "report/ui/DlgSetTaskTime.h"

namespace Query {

// The condition, units and period chosen here are what a later OnQuery runs with. The condition is
// edited in m_config, copied into the current template's entry, where OnQuery looks first, and
// written to the template's file. The units stay in m_setUnits, and the period is switched in the
// task loader.
void CQueryDesignDoc::OnQueryConditions()
{
    CDlgQueryConditions dialog(m_pDialogParent);
    dialog.m_pProperties = &m_config;
    if (dialog.DoModal() != IDOK)
        return;
    if (CQueryTemplateEntry* entry = CurrentEntry(true)) {
        // Emptied first, so that a key removed from m_config does not linger in the entry.
        entry->settings.RemoveAll();
        m_config.CopyTo(&entry->settings);
    }
    SetModifiedFlag(true);
    (void)SaveShownTemplate();
}

void CQueryDesignDoc::OnQueryUnits()
{
    // The dialog works on a copy, so a cancel leaves m_setUnits as it was.
    std::set<std::string> units = m_setUnits;
    if (SelectUnits(units))
        m_setUnits = std::move(units);
}

void CQueryDesignDoc::OnQueryPeriod()
{
    CQueryParam* env = g_pQueryParam;
    if (!env || !m_pTaskLoading)
        return;
    CTaskTimeManager* manager = env->GetTaskTimeManager();
    const DfFhTaskInfo* info = env->GetTaskInfo();
    // Owns the periods while the dialog borrows raw pointers to them, so the list has to outlive
    // the dialog.
    std::list<std::unique_ptr<CTaskTime>> periods;
    if (manager && info)
        manager->getAllTaskTimes(info->getYear(), periods);
    CDlgSetTaskTime dialog(m_pDialogParent);
    dialog.m_database = env->GetFhDatabase();
    const CTaskTime* current = env->GetCurTaskTime();
    for (const auto& period : periods) {
        dialog.m_taskTimes.push_back(period.get());
        if (current && period->toString() == current->toString())
            dialog.m_selTaskTime = period.get();
    }
    if (dialog.DoModal() != IDOK || !dialog.m_selTaskTime || !manager)
        return;
    // The listed periods die with this method, so the loader is handed an object of its own.
    std::unique_ptr<CTaskTime> chosen = manager->getTaskTime(dialog.m_selTaskTime->toString().c_str());
    if (!chosen)
        return;
    m_pTaskLoading->SwitchTaskTime(chosen.release());
    SetPeriodCaption();
}

}  // namespace Query
