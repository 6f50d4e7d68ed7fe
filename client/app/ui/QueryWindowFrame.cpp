/*
 * Opens the query module's windows on request and wraps each in a widget that the main frame can
 * put into a sub-window. OpenModuleQueryWindow picks the opener from the template id and command
 * and passes the new window to the wrapper as either a design or a result window, the other
 * pointer being null. The wrapper's methods branch on the design pointer and pass closing, command
 * targets and document lookups on to the window inside.
 */
#include "client/app/ui/QueryWindowFrame.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "client/app/ui/FrameObjectName.h"
#include "client/app/ui/MainFrame.h"
#include "query/QueryHost.h"
#include "query/QueryParam.h"
#include "query/QueryResultDoc.h"
#include "query/design/QueryDesignDoc.h"
#include "query/ui/CreateQueryDocTemplate.h"
#include "query/ui/QueryWindows.h"

CQueryWindowFrame::CQueryWindowFrame(Query::CQueryDesignWindow* design, Query::CQueryResultWindow* result)
    : m_pDesign(design), m_pResult(result)
{
    // One of the two pointers must be set, as the window is used at once.
    QWidget* inner = m_pDesign ? static_cast<QWidget*>(m_pDesign) : static_cast<QWidget*>(m_pResult);
    // Name and title are copied because outside code sees the wrapper, not the window inside it.
    setObjectName(inner->objectName());
    setWindowTitle(inner->windowTitle());
    inner->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    m_commands.AddCommand(40444, [this] {
        // The parent is looked up when the command runs, since the wrapper is put into its
        // sub-window only after construction.
        if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
            (void)child->close();
    });
}

CommandTarget* CQueryWindowFrame::GetTargetAhead()
{
    return m_pDesign ? m_pDesign->GetDocument() : nullptr;
}

void CQueryWindowFrame::closeEvent(QCloseEvent* event)
{
    QWidget* inner = m_pDesign ? static_cast<QWidget*>(m_pDesign) : static_cast<QWidget*>(m_pResult);
    // The inner window is asked first; if it refuses, ignoring the event keeps the wrapper open
    // too.
    if (!inner->close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

CommandTarget* CQueryWindowFrame::GetActiveViewTarget()
{
    return m_pDesign ? m_pDesign->GetViewTarget() : m_pResult->GetViewTarget();
}

CommandTarget* CQueryWindowFrame::GetDocumentTarget()
{
    // Null for a result window, even though GetQueryDocument does return that window's document.
    return m_pDesign ? m_pDesign->GetDocument() : nullptr;
}

bool CQueryWindowFrame::GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query)
{
    Query::CQueryDoc* doc = GetQueryDocument();
    table = doc ? doc->GetTable() : nullptr;
    dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
    // 1 for a design window, 0 for a result window. All three outputs are set even when the call
    // returns false, which depends on the table alone; dictions may be null on success.
    query = m_pDesign ? 1 : 0;
    return table != nullptr;
}

void CQueryWindowFrame::OnUpdateFrameMenu(bool activate)
{
    if (m_pDesign)
        m_pDesign->OnUpdateFrameMenu(activate);
}

Query::CQueryDoc* CQueryWindowFrame::GetQueryDocument()
{
    if (m_pDesign)
        return m_pDesign->GetDocument();
    return m_pResult->GetDocument();
}

QWidget* OpenModuleQueryWindow(const CQueryWindowRequest& request, QMainWindow* bars)
{
    QWidget* frame = nullptr;
    // Template 509 opens a design window: 40572 horizontal, 40574 vertical, any other command,
    // such as 40440, the plain one.
    if (request.templateId == 509) {
        bool opened = false;
        if (request.command == 40572)
            opened = Query::CCreateQueryDocTemplate::OpenHoriTemplateQuery(frame, request.taskPath.c_str(),
                                                                          request.database.c_str(), bars);
        else if (request.command == 40574)
            opened = Query::CCreateQueryDocTemplate::OpenVertTemplateQuery(frame, request.taskPath.c_str(),
                                                                          request.database.c_str(), bars);
        else
            opened = Query::CCreateQueryDocTemplate::OpenTemplateQuery(frame, request.taskPath.c_str(),
                                                                      request.database.c_str(), bars);
        if (!opened || !frame)
            return nullptr;
        // The cast is unchecked, so it relies on the opener having stored a CQueryDesignWindow in
        // frame.
        return new CQueryWindowFrame(static_cast<Query::CQueryDesignWindow*>(frame), nullptr);
    }
    if (request.command == Query::IQueryHost::WM_QUERY_RESULT) {
        ZelkorTable::DictionFactory* dictions = g_pQueryParam ? g_pQueryParam->GetDictFactory() : nullptr;
        if (!Query::CCreateQueryDocTemplate::OpenResultTemplateQuery(frame, bars, dictions) || !frame)
            return nullptr;
        return new CQueryWindowFrame(nullptr, static_cast<Query::CQueryResultWindow*>(frame));
    }
    // Other requests, such as 40511 with template 513, get a blank named widget, so the caller
    // still has a window to add.
    auto* standIn = new QWidget;
    standIn->setObjectName(FrameObjectName(request.templateId));
    return standIn;
}
