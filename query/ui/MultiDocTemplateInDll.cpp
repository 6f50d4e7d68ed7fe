/*
 * Builds a frame with its view around a document, using the makers given to the constructor, and
 * refreshes the view in a second, separate call.
 */
#include "query/ui/MultiDocTemplateInDll.h"

#include "query/QueryDoc.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/QueryView.h"

namespace Query {

CMultiDocTemplateInDll::CMultiDocTemplateInDll(unsigned resource, DocumentMaker document, FrameMaker frame,
                                               ViewMaker view)
    : m_nResource(resource), m_document(std::move(document)), m_frame(std::move(frame)), m_view(std::move(view))
{
}

CMultiDocTemplateInDll::~CMultiDocTemplateInDll() = default;

CChildFrame* CMultiDocTemplateInDll::CreateNewFrame(std::unique_ptr<CQueryDoc> document) const
{
    std::unique_ptr<CChildFrame> frame = m_frame();
    if (!frame || !frame->OnCreate())
        return nullptr;
    // The view gets a plain pointer to the document, which Attach then moves into the frame. On an
    // early return the document is destroyed with the rest; after release the frame is no longer
    // owned here.
    std::unique_ptr<CQueryView> view = m_view();
    if (!view || !view->Create(frame.get(), frame.get(), document.get()))
        return nullptr;
    frame->Attach(std::move(document), std::move(view));
    return frame.release();
}

void CMultiDocTemplateInDll::InitialUpdateFrame(CChildFrame* frame) const
{
    if (!frame || !frame->GetActiveView())
        return;
    frame->GetActiveView()->OnUpdate(CQueryDoc::HINT_TABLES);
    frame->GetActiveView()->OnUpdate(CQueryDoc::HINT_SELECTION);
}

}  // namespace Query
