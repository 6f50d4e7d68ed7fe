#pragma once

// A document template of the query module: the resource ID of its menu
// (509 design, 448 result) and the makers of its document, frame and view.
// CreateNewFrame makes the frame with its view over the document;
// InitialUpdateFrame tells the view of the tables (hints 0, then 1) and
// shows the frame maximised. The module's menus, bars and dialogs are
// built in code, so no resources are switched around the calls.

#include <functional>
#include <memory>

#include "query/QueryExport.h"

namespace Query {

class CChildFrame;
class CQueryDoc;
class CQueryView;

class QUERY_API CMultiDocTemplateInDll {
public:
    using DocumentMaker = std::function<std::unique_ptr<CQueryDoc>()>;
    using FrameMaker = std::function<std::unique_ptr<CChildFrame>()>;
    using ViewMaker = std::function<std::unique_ptr<CQueryView>()>;

    CMultiDocTemplateInDll(unsigned resource, DocumentMaker document, FrameMaker frame, ViewMaker view);
    virtual ~CMultiDocTemplateInDll();

    unsigned GetResourceId() const { return m_nResource; }
    std::unique_ptr<CQueryDoc> CreateDocument() const { return m_document(); }
    // A new frame holding the document (owned by the frame from now on)
    // with its view; null when the frame or its view cannot be made.
    CChildFrame* CreateNewFrame(std::unique_ptr<CQueryDoc> document) const;
    void InitialUpdateFrame(CChildFrame* frame) const;
    // Kept for the callers of the framework's template: nothing to load.
    virtual bool LoadTemplate() { return true; }
    virtual CQueryDoc* OpenDocumentFile(const char* /*path*/, bool /*visible*/) { return nullptr; }

private:
    unsigned m_nResource;
    DocumentMaker m_document;
    FrameMaker m_frame;
    ViewMaker m_view;
};

}  // namespace Query
