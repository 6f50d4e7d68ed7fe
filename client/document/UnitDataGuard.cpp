#include "client/document/UnitDataGuard.h"

#include "client/document/QuorbinDoc.h"

CUnitDataGuard::CUnitDataGuard(CQuorbinDoc* document) : m_pDocument(document)
{
    if (!m_pDocument)
        return;
    // SaveModifiedUnit asks only when a table of the current unit (or of the
    // unit being added) holds edits; 0 means the user cancelled.
    m_bAllowed = m_pDocument->SaveModifiedUnit() != 0;
    if (!m_bAllowed)
        return;
    m_strUnitKey = m_pDocument->GetCurrentUnitKey();
    // Edits still there were let go (No, or going on after a refused save):
    // the work sees the stored figures, and nothing on the way saves them.
    if (m_pDocument->IsAnyTableModified()) {
        m_pDocument->ClearAllTables();
        (void)m_pDocument->LoadUnitData();
    }
    // The views keep showing the unit's stored figures while the tables are
    // away from them.
    m_pDocument->HoldViewPictures(true);
}

CUnitDataGuard::~CUnitDataGuard()
{
    if (!m_pDocument || !m_bAllowed)
        return;
    m_pDocument->ClearAllTables();
    if (m_strUnitKey.empty()) {
        m_pDocument->UpdateAllViews(nullptr, 3);
    } else {
        m_pDocument->SetCurrentUnitKey(m_strUnitKey);
        (void)m_pDocument->LoadUnitData();
        m_pDocument->UpdateAllViews(nullptr, 1);
        m_pDocument->UpdateAllViews(nullptr, 3);
    }
    m_pDocument->HoldViewPictures(false);
}
