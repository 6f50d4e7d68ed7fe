/*
 * Builds the document templates and opens design and result windows from them. An open call stores
 * its arguments in the shared environment, notes the current cell display modes, and lets the
 * template make a document and a frame around it. It then runs the first update, hands the modes
 * to the frame and releases the frame to the caller. Until that release a unique_ptr holds the
 * frame, so an early return destroys whatever was made.
 */
#include "query/ui/CreateQueryDocTemplate.h"

#include <memory>

#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/MultiDocTemplateInDll.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"
#include "table/Cell.h"

namespace Query {

namespace {

// Supplies three factories, for document, frame and view, so nothing is built until the template
// is asked. The query kind is not part of the template; it comes from the open call.
CMultiDocTemplateInDll* NewDesignTemplate()
{
    return new CMultiDocTemplateInDll(
        509, [] { return std::make_unique<CQueryDesignDoc>(); },
        [] { return std::make_unique<CQueryDesignFrame>(); }, [] { return std::make_unique<CQueryDesignView>(); });
}

// The display modes of the process before a query document sets its own.
struct FoundModes {
    // The initialisers read the statics when the struct is constructed, so an instance must be
    // created before the document is.
    int dispContent = CCell::m_nDispContent;
    int drawMode = CCell::m_nDrawMode;
};

// A new document of the template's kind in a new frame.
template <class Document>
std::unique_ptr<CChildFrame> NewFrame(CMultiDocTemplateInDll& docTemplate, Document*& made)
{
    std::unique_ptr<CQueryDoc> document = docTemplate.CreateDocument();
    // The typed pointer is taken before ownership moves on. It does not own the document and is
    // usable only while the new frame lives.
    made = dynamic_cast<Document*>(document.get());
    // A template of another kind, such as a result template passed to a design call, fails the
    // cast; the document is destroyed on return and no frame is made.
    if (!made)
        return nullptr;
    return std::unique_ptr<CChildFrame>(docTemplate.CreateNewFrame(std::move(document)));
}

bool OpenDesign(CMultiDocTemplateInDll* docTemplate, QWidget*& frame, const char* taskPath, const char* dbName,
                QMainWindow* bars, int kind)
{
    frame = nullptr;
    if (!docTemplate)
        return false;
    if (CQueryParam* env = g_pQueryParam) {
        env->SetCommandBars(bars);
        env->SetTaskPath(taskPath);
        env->SetDBName(dbName);
    }
    // Set before the document is created, so the kind is already in place while the document is
    // constructed and opened.
    CQueryDoc::m_nQueryType = kind;
    const FoundModes found;
    CQueryDesignDoc* design = nullptr;
    std::unique_ptr<CChildFrame> made = NewFrame(*docTemplate, design);
    // The typed document pointer may be used only after this check, since a null frame leaves no
    // owner for the document.
    if (!made)
        return false;
    design->SetDialogParent(made.get());
    // A task that does not open takes its frame and document with it.
    if (!design->OnOpenDocument(taskPath, dbName))
        return false;
    // The first update comes after the task has opened, so it works on a loaded document.
    docTemplate->InitialUpdateFrame(made.get());
    if (auto* designFrame = dynamic_cast<CQueryDesignFrame*>(made.get()))
        designFrame->ShowDirectoryPane();
    // Comes last because it reads the statics as the document left them. If they were 0 before and
    // the document set 2, the frame keeps 2 and the static returns to 0 until activation.
    made->TakeOwnModes(found.dispContent, found.drawMode);
    frame = made.release();
    return true;
}

}  // namespace

// This and the next two getters return equal templates; what tells the three design windows apart
// is the kind passed by the matching open call: 1, 2 or 3.
CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetQueryDocTemplate()
{
    return NewDesignTemplate();
}

CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetVertQueryDocTemplate()
{
    return NewDesignTemplate();
}

CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetHoriQueryDocTemplate()
{
    return NewDesignTemplate();
}

CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetResultQueryDocTemplate()
{
    return new CMultiDocTemplateInDll(
        448, [] { return std::make_unique<CQueryResultDoc>(); },
        [] { return std::make_unique<CQueryResultFrame>(); }, [] { return std::make_unique<CQueryView>(); });
}

bool CCreateQueryDocTemplate::OpenTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame,
                                                const char* taskPath, const char* dbName, QMainWindow* bars)
{
    return OpenDesign(docTemplate, frame, taskPath, dbName, bars, 1);
}

bool CCreateQueryDocTemplate::OpenHoriTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame,
                                                    const char* taskPath, const char* dbName, QMainWindow* bars)
{
    return OpenDesign(docTemplate, frame, taskPath, dbName, bars, 2);
}

bool CCreateQueryDocTemplate::OpenVertTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame,
                                                    const char* taskPath, const char* dbName, QMainWindow* bars)
{
    return OpenDesign(docTemplate, frame, taskPath, dbName, bars, 3);
}

bool CCreateQueryDocTemplate::OpenResultTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame,
                                                      QMainWindow* bars, ZelkorTable::DictionFactory* dictions)
{
    // Cleared before any check, so the caller sees null after every failure.
    frame = nullptr;
    if (!docTemplate)
        return false;
    if (CQueryParam* env = g_pQueryParam) {
        env->SetCommandBars(bars);
        env->SetDictFactory(dictions);
    }
    // Must precede NewFrame, because creating the document can change the modes.
    const FoundModes found;
    CQueryResultDoc* result = nullptr;
    std::unique_ptr<CChildFrame> made = NewFrame(*docTemplate, result);
    if (!made)
        return false;
    // No task is opened here, so the update follows directly on creation, and the static query
    // kind is left as it was.
    docTemplate->InitialUpdateFrame(made.get());
    made->TakeOwnModes(found.dispContent, found.drawMode);
    frame = made.release();
    return true;
}

}  // namespace Query
