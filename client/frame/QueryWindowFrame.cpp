/*
 * Wraps a frame of the query module in a plain widget that the main frame can handle as one of its
 * document windows. The wrapper keeps little state of its own: command targets, menu updates, the
 * query document and the close decision all come from the inner frame. OpenModuleQueryWindow picks
 * the module's open call from the request, passes it the matching template from CQueryTemplates
 * and wraps the frame that comes back.
 */
#include "client/frame/QueryWindowFrame.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "client/frame/FrameObjectName.h"
#include "client/frame/MainFrame.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/ChildFrame.h"
#include "query/ui/CreateQueryDocTemplate.h"
#include "query/ui/MultiDocTemplateInDll.h"
#include "query/ui/QueryFrames.h"
#include "query/ui/QueryView.h"

CQueryTemplates::CQueryTemplates()
{
    // The creator's Get calls return raw pointers, and each unique_ptr takes over the one it is
    // given.
    Query::CCreateQueryDocTemplate creator;
    analysis.reset(creator.GetQueryDocTemplate());
    vertical.reset(creator.GetVertQueryDocTemplate());
    horizontal.reset(creator.GetHoriQueryDocTemplate());
    result.reset(creator.GetResultQueryDocTemplate());
}

// Defined here because the header only forward-declares the template class, and unique_ptr needs
// the complete type to delete it.
CQueryTemplates::~CQueryTemplates() = default;

CQueryWindowFrame::CQueryWindowFrame(Query::CChildFrame* frame) : m_pFrame(frame)
{
    // The frame must not be null, as it is used at once. Its name and title are copied this one
    // time; a later title change in the inner frame is not carried over here.
    setObjectName(m_pFrame->objectName());
    setWindowTitle(m_pFrame->windowTitle());
    // Makes this widget the owner of the frame; setParent also clears the window flags, so the
    // frame becomes an embedded child instead of a window of its own.
    m_pFrame->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pFrame);
}

bool CQueryWindowFrame::IsDesign() const
{
    return dynamic_cast<Query::CQueryDesignFrame*>(m_pFrame) != nullptr;
}

CommandTarget* CQueryWindowFrame::GetTargetAhead()
{
    // The static_cast relies on the dynamic_cast in IsDesign. A result window offers null here,
    // and so also in GetDocumentTarget.
    return IsDesign() ? static_cast<Query::CQueryDesignFrame*>(m_pFrame)->GetDesignDocument() : nullptr;
}

CommandTarget* CQueryWindowFrame::GetWindowTarget()
{
    return &m_pFrame->GetCommands();
}

void CQueryWindowFrame::closeEvent(QCloseEvent* event)
{
    // The inner frame is asked first and may refuse; ignoring the event then keeps the outer
    // window open as well.
    if (!m_pFrame->close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

CommandTarget* CQueryWindowFrame::GetActiveViewTarget()
{
    return m_pFrame->GetActiveView();
}

CommandTarget* CQueryWindowFrame::GetDocumentTarget()
{
    return GetTargetAhead();
}

bool CQueryWindowFrame::GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query)
{
    // The dictionaries and the query flag (1 for a design, 0 for a result) are filled even when
    // there is no table and the return value is false.
    Query::CQueryDoc* doc = GetQueryDocument();
    table = doc ? doc->GetTable() : nullptr;
    dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
    query = IsDesign() ? 1 : 0;
    return table != nullptr;
}

void CQueryWindowFrame::OnUpdateFrameMenu(bool activate)
{
    m_pFrame->OnUpdateFrameMenu(activate);
}

Query::CQueryDoc* CQueryWindowFrame::GetQueryDocument()
{
    return m_pFrame->GetActiveDocument();
}

QWidget* OpenModuleQueryWindow(const CQueryWindowRequest& request, QMainWindow* bars, const CQueryTemplates& templates)
{
    QWidget* frame = nullptr;
    // Tested before the command, so a request with template 509 always opens a design: 40572 the
    // horizontal one, 40574 the vertical one, any other command the analysis one.
    if (request.templateId == 509) {
        bool opened = false;
        const char* task = request.taskPath.c_str();
        const char* database = request.database.c_str();
        if (request.command == 40572)
            opened = Query::CCreateQueryDocTemplate::OpenHoriTemplateQuery(templates.horizontal.get(), frame, task,
                                                                          database, bars);
        else if (request.command == 40574)
            opened = Query::CCreateQueryDocTemplate::OpenVertTemplateQuery(templates.vertical.get(), frame, task,
                                                                          database, bars);
        else
            opened = Query::CCreateQueryDocTemplate::OpenTemplateQuery(templates.analysis.get(), frame, task,
                                                                      database, bars);
        // Both the result and the pointer are checked because the wrapper's constructor
        // dereferences the frame.
        if (!opened || !frame)
            return nullptr;
        return new CQueryWindowFrame(static_cast<Query::CChildFrame*>(frame));
    }
    if (request.command == Query::IQueryHost::WM_QUERY_RESULT) {
        ZelkorTable::DictionFactory* dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
        if (!Query::CCreateQueryDocTemplate::OpenResultTemplateQuery(templates.result.get(), frame, bars, dictions) ||
            !frame)
            return nullptr;
        return new CQueryWindowFrame(static_cast<Query::CChildFrame*>(frame));
    }
    // Created without a parent, like the wrappers above, so the caller has to take ownership.
    auto* standIn = new QWidget;
    standIn->setObjectName(FrameObjectName(request.templateId));
    return standIn;
}
