#include "table/CellModeGuard.h"

#include "table/Cell.h"

namespace {

// The newest guard alive; the list of guards runs from it to the oldest.
CellModeGuard*& NewestCellModeGuard()
{
    static CellModeGuard* newest = nullptr;
    return newest;
}

}  // namespace

CellModeGuard::CellModeGuard(int dispContent, int drawMode) : m_bDisp(dispContent >= 0), m_bDraw(drawMode >= 0)
{
    if (m_bDisp) {
        m_nDispContent = CCell::m_nDispContent;
        CCell::m_nDispContent = dispContent;
    }
    if (m_bDraw) {
        m_nDrawMode = CCell::m_nDrawMode;
        CCell::m_nDrawMode = drawMode;
    }
    CellModeGuard*& newest = NewestCellModeGuard();
    m_pOlder = newest;
    if (newest)
        newest->m_pNewer = this;
    newest = this;
}

CellModeGuard::~CellModeGuard()
{
    // For each setting: the nearest newer guard of it takes over what this
    // one found; without one, this guard is the setting's newest and puts
    // it back.
    CellModeGuard* dispHeir = nullptr;
    CellModeGuard* drawHeir = nullptr;
    for (CellModeGuard* newer = m_pNewer; newer && (!dispHeir || !drawHeir); newer = newer->m_pNewer) {
        if (!dispHeir && newer->m_bDisp)
            dispHeir = newer;
        if (!drawHeir && newer->m_bDraw)
            drawHeir = newer;
    }
    if (m_bDisp) {
        if (dispHeir)
            dispHeir->m_nDispContent = m_nDispContent;
        else
            CCell::m_nDispContent = m_nDispContent;
    }
    if (m_bDraw) {
        if (drawHeir)
            drawHeir->m_nDrawMode = m_nDrawMode;
        else
            CCell::m_nDrawMode = m_nDrawMode;
    }
    if (m_pOlder)
        m_pOlder->m_pNewer = m_pNewer;
    if (m_pNewer)
        m_pNewer->m_pOlder = m_pOlder;
    else
        NewestCellModeGuard() = m_pOlder;
}
