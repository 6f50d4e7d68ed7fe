#pragma once

// The query module's design and result windows ("Query.509", "Query.448")
// as document windows of the main frame: the window offers its document and
// view to the command route, its query document to message 1725, and puts
// its bars into the frame while it is active.

#include <QWidget>

#include "platform/ui/qt/CommandTarget.h"

#include "client/app/doc/FrameTaskDocument.h"

struct CQueryWindowRequest;
class QMainWindow;

namespace Query {
class CQueryDesignWindow;
class CQueryResultWindow;
}

class CQueryWindowFrame : public QWidget, public CFrameChild {
public:
    CQueryWindowFrame(Query::CQueryDesignWindow* design, Query::CQueryResultWindow* result);

    CommandTarget* GetActiveViewTarget() override;
    CommandTarget* GetDocumentTarget() override;
    // 40444 "关闭": the window closes as by its close button.
    CommandTarget* GetWindowTarget() override { return &m_commands; }
    // The design's own 1156 "单位" (its query units) before the task's.
    CommandTarget* GetTargetAhead() override;
    bool GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query) override;
    void OnUpdateFrameMenu(bool activate) override;
    Query::CQueryDoc* GetQueryDocument() override;

    Query::CQueryDesignWindow* GetDesignWindow() const { return m_pDesign; }
    Query::CQueryResultWindow* GetResultWindow() const { return m_pResult; }

protected:
    // The design document closes with its window, so that its copy of the
    // task gives the task's files back before data entry opens them again.
    void closeEvent(QCloseEvent* event) override;

private:
    Query::CQueryDesignWindow* m_pDesign;
    Query::CQueryResultWindow* m_pResult;
    CommandTarget m_commands;
};

// The open calls of the query module for the frame's requests: a design
// window for template 509, the module's result window for message 1725;
// null when the module makes none. Other requests get the empty window
// named by the template that stands in until their windows land.
QWidget* OpenModuleQueryWindow(const CQueryWindowRequest& request, QMainWindow* bars);
