#pragma once

// The query module's design and result windows ("Query.509", "Query.448")
// as document windows of the main frame: the window offers its view and
// document to the command route, its query document to message 1725, and
// puts its menu and bars into the frame while it is active.

#include <memory>

#include <QWidget>

#include "platform/ui/qt/CommandTarget.h"

#include "client/document/FrameTaskDocument.h"

struct CQueryWindowRequest;
class QMainWindow;

namespace Query {
class CChildFrame;
class CMultiDocTemplateInDll;
}

// The module's four document templates, made once at start-up.
struct CQueryTemplates {
    CQueryTemplates();
    ~CQueryTemplates();
    std::unique_ptr<Query::CMultiDocTemplateInDll> analysis;
    std::unique_ptr<Query::CMultiDocTemplateInDll> vertical;
    std::unique_ptr<Query::CMultiDocTemplateInDll> horizontal;
    std::unique_ptr<Query::CMultiDocTemplateInDll> result;
};

class CQueryWindowFrame : public QWidget, public CFrameChild {
public:
    explicit CQueryWindowFrame(Query::CChildFrame* frame);

    CommandTarget* GetActiveViewTarget() override;
    CommandTarget* GetDocumentTarget() override;
    // 40444 "关闭": this window closes, as by its close button.
    CommandTarget* GetWindowTarget() override;
    // The design's own 1156 "单位" (its query units) before the task's.
    CommandTarget* GetTargetAhead() override;
    bool GetCellPropertyTable(CTable*& table, ZelkorTable::DictionFactory*& dictions, int& query) override;
    void OnUpdateFrameMenu(bool activate) override;
    bool HasOwnCommandBars() override { return true; }
    Query::CQueryDoc* GetQueryDocument() override;

    Query::CChildFrame* GetFrame() const { return m_pFrame; }

protected:
    // The design document closes with its window, so that its copy of the
    // task gives the task's files back before data entry opens them again.
    void closeEvent(QCloseEvent* event) override;

private:
    bool IsDesign() const;
    Query::CChildFrame* m_pFrame;
};

// The open calls of the query module for the frame's requests: a design
// window for template 509, the module's result window for message 1725;
// null when the module makes none. Other requests get the empty window
// named by the template that stands in until their windows land.
QWidget* OpenModuleQueryWindow(const CQueryWindowRequest& request, QMainWindow* bars, const CQueryTemplates& templates);
