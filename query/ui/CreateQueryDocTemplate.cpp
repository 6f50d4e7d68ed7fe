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

CMultiDocTemplateInDll* NewDesignTemplate()
{
    return new CMultiDocTemplateInDll(
        509, [] { return std::make_unique<CQueryDesignDoc>(); },
        [] { return std::make_unique<CQueryDesignFrame>(); }, [] { return std::make_unique<CQueryDesignView>(); });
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
    CQueryDoc::m_nQueryType = kind;
    const int disp = CCell::m_nDispContent;
    const int draw = CCell::m_nDrawMode;
    std::unique_ptr<CQueryDoc> document = docTemplate->CreateDocument();
    auto* design = dynamic_cast<CQueryDesignDoc*>(document.get());
    if (!design)
        return false;
    std::unique_ptr<CChildFrame> made(docTemplate->CreateNewFrame(std::move(document)));
    if (!made)
        return false;
    made->SetFoundModes(disp, draw);
    design->SetDialogParent(made.get());
    // A task that does not open takes its frame and document with it.
    if (!design->OnOpenDocument(taskPath, dbName))
        return false;
    docTemplate->InitialUpdateFrame(made.get());
    if (auto* designFrame = dynamic_cast<CQueryDesignFrame*>(made.get()))
        designFrame->ShowDirectoryPane();
    frame = made.release();
    return true;
}

}  // namespace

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
    frame = nullptr;
    if (!docTemplate)
        return false;
    if (CQueryParam* env = g_pQueryParam) {
        env->SetCommandBars(bars);
        env->SetDictFactory(dictions);
    }
    const int disp = CCell::m_nDispContent;
    const int draw = CCell::m_nDrawMode;
    std::unique_ptr<CQueryDoc> document = docTemplate->CreateDocument();
    if (!dynamic_cast<CQueryResultDoc*>(document.get()))
        return false;
    std::unique_ptr<CChildFrame> made(docTemplate->CreateNewFrame(std::move(document)));
    if (!made)
        return false;
    made->SetFoundModes(disp, draw);
    docTemplate->InitialUpdateFrame(made.get());
    frame = made.release();
    return true;
}

}  // namespace Query
