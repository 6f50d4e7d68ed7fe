/*
 * Brackets work on the database between constructor and destructor; the unit reloaded is the one
 * current at destruction, so the enclosed work may change it or clear it to skip the reload.
 */
#include "client/app/doc/TaskDataReloader.h"

#include "client/app/doc/FhBaseDoc.h"

CTaskDataReloader::CTaskDataReloader(CFhBaseDoc* document) : m_pDocument(document)
{
    if (!m_pDocument)
        return;
    // Emptying the tables would drop the edits not yet saved.
    (void)m_pDocument->SaveAllTables();
    m_pDocument->ClearAllTables();
    m_pDocument->UpdateAllViews(nullptr, 3);
}

CTaskDataReloader::~CTaskDataReloader()
{
    if (!m_pDocument || m_pDocument->GetCurrentUnitKey().empty())
        return;
    (void)m_pDocument->LoadUnitData();
    m_pDocument->UpdateAllViews(nullptr, 1);
    m_pDocument->UpdateAllViews(nullptr, 3);
}
