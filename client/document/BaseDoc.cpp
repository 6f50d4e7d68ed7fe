/*
 * Keeps a document's name and views and passes changes and picture holds on to the views.
 */
#include "client/document/BaseDoc.h"

#include <algorithm>

void CBaseDoc::SetPathName(const std::string& path)
{
    m_strPathName = path;
    const std::size_t slash = path.rfind('/');
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
}

void CBaseDoc::AddView(CDocView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CBaseDoc::RemoveView(CDocView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CBaseDoc::UpdateAllViews(CDocView* sender, long hint, void* hintObject)
{
    // A view may leave while it is told: walk a copy.
    const std::vector<CDocView*> views = m_views;
    for (CDocView* view : views)
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
}

void CBaseDoc::HoldViewPictures(bool hold)
{
    // A release without a hold is ignored, so the count never goes below zero.
    if (!hold && m_nPictureHolds == 0)
        return;
    // Calls with true, true, false, false take the count through 1, 2, 1, 0; the views are told at
    // the first 1 and at the 0.
    m_nPictureHolds += hold ? 1 : -1;
    if (m_nPictureHolds != (hold ? 1 : 0))
        return;
    const std::vector<CDocView*> views = m_views;
    for (CDocView* view : views)
        view->OnHoldPicture(hold);
}
