// The grid window's part in drag and drop: it owns the host's handler and
// the drop target, source and data objects, and passes every drop message
// and drag start on to the handler; without one, nothing may be dropped and
// no drag starts.

#include "table/grid/OleDragDrop.h"
#include "table/grid/TableWnd.h"

namespace {

COleDropInfo* GridDropInfo(std::uintptr_t wParam) { return reinterpret_cast<COleDropInfo*>(wParam); }

} // namespace

void CTableWnd::SetOleDragDrop(IOleDragDrop* dragDrop)
{
    if (dragDrop != m_pOleDragDrop.get())
        m_pOleDragDrop.reset(dragDrop);
}

void CTableWnd::SetOleDropTarget(COleDropTarget* target)
{
    QWidget* window = GetWindow();
    if (window && m_pDropTarget)
        m_pDropTarget->Revoke();
    if (target != m_pDropTarget.get())
        m_pDropTarget.reset(target);
    if (window && m_pDropTarget)
        m_pDropTarget->Register(window);
}

void CTableWnd::SetOleDataSource(COleDataSource* source)
{
    if (source != m_pDataSource.get())
        m_pDataSource.reset(source);
}

void CTableWnd::SetOleDropSource(COleDropSource* source)
{
    if (source != m_pDropSource.get())
        m_pDropSource.reset(source);
}

long CTableWnd::OnDragEnter(std::uintptr_t wParam, std::intptr_t)
{
    const COleDropInfo* info = GridDropInfo(wParam);
    if (!m_pOleDragDrop || !info)
        return DROPEFFECT_NONE;
    return static_cast<long>(m_pOleDragDrop->OnDragEnter(info->m_pDataObject, info->m_dwKeyState, info->m_point));
}

long CTableWnd::OnDragOver(std::uintptr_t wParam, std::intptr_t)
{
    const COleDropInfo* info = GridDropInfo(wParam);
    if (!m_pOleDragDrop || !info)
        return DROPEFFECT_NONE;
    return static_cast<long>(m_pOleDragDrop->OnDragOver(info->m_pDataObject, info->m_dwKeyState, info->m_point));
}

long CTableWnd::OnDrop(std::uintptr_t wParam, std::intptr_t)
{
    const COleDropInfo* info = GridDropInfo(wParam);
    if (!m_pOleDragDrop || !info)
        return 0;
    return m_pOleDragDrop->OnDrop(info->m_pDataObject, info->m_dropEffect, info->m_point) ? 1 : 0;
}

// -1 lets the drop target fall back to the plain drop.
long CTableWnd::OnDropEx(std::uintptr_t wParam, std::intptr_t)
{
    const COleDropInfo* info = GridDropInfo(wParam);
    if (!m_pOleDragDrop || !info)
        return -1;
    const DROPEFFECT effect =
        m_pOleDragDrop->OnDropEx(info->m_pDataObject, info->m_dropEffect, info->m_dropEffectList, info->m_point);
    return effect == DROPEFFECT_NOTHANDLED ? -1 : static_cast<long>(effect);
}

long CTableWnd::OnDragLeave(std::uintptr_t, std::intptr_t)
{
    if (m_pOleDragDrop)
        m_pOleDragDrop->OnDragLeave();
    return 0;
}

int CTableWnd::OnBeginDrag(int row, int col, int a, int b)
{
    return m_pOleDragDrop ? m_pOleDragDrop->OnBeginDrag(row, col, a, b) : 0;
}
