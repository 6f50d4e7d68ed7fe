#include "client/app/doc/UnitDataGuard.h"

#include "client/app/doc/QuorbinDoc.h"

CUnitDataGuard::CUnitDataGuard(CQuorbinDoc* document) : m_pDocument(document)
{
    if (!m_pDocument)
        return;
    // SaveModifiedUnit asks only when a table of the current unit (or of the
    // unit being added) holds edits; 0 means the user cancelled.
    m_bAllowed = m_pDocument->SaveModifiedUnit() != 0;
    if (m_bAllowed)
        m_strUnitKey = m_pDocument->GetCurrentUnitKey();
}

CUnitDataGuard::~CUnitDataGuard()
{
    if (!m_pDocument || !m_bAllowed)
        return;
    m_pDocument->ClearAllTables();
    if (m_strUnitKey.empty()) {
        m_pDocument->UpdateAllViews(nullptr, 3);
        return;
    }
    m_pDocument->SetCurrentUnitKey(m_strUnitKey);
    (void)m_pDocument->LoadUnitData();
    m_pDocument->UpdateAllViews(nullptr, 1);
    m_pDocument->UpdateAllViews(nullptr, 3);
}
