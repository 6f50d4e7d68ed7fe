#include "client/document/TaskDataReloader.h"

#include "client/document/FhBaseDoc.h"
#include "platform/ui/MessageSink.h"

CTaskDataReloader::CTaskDataReloader(CFhBaseDoc* document) : m_pDocument(document)
{
    if (!m_pDocument)
        return;
    // Emptying the tables would drop the edits not yet saved.
    if (m_pDocument->GetUnitManager() && !m_pDocument->SaveUnitData()) {
        (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
        m_bAllowed = false;
        return;
    }
    // The views go on showing the unit while the work runs (a plug-in's
    // wizard over them, say), not the emptied tables.
    m_pDocument->HoldViewPictures(true);
    m_pDocument->ClearAllTables();
    m_pDocument->UpdateAllViews(nullptr, 3);
}

CTaskDataReloader::~CTaskDataReloader()
{
    if (!m_pDocument || !m_bAllowed)
        return;
    m_pDocument->ReloadCurrentUnit();
    m_pDocument->HoldViewPictures(false);
}
