#pragma once

// A main frame with one table window (a child frame over a base view) for
// the view's tests, commands sent through the frame's route as menus send
// them, and a text picture of a whole table to compare before and after.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include "client/document/BaseDoc.h"
#include "client/document/FrameTaskDocument.h"
#include "client/frame/MainFrame.h"
#include "client/tableviews/BaseView.h"
#include "client/tableviews/ChildFrame.h"
#include "platform/text/Format.h"
#include "platform/ui/qt/CommandRouter.h"
#include "table/Cell.h"
#include "table/CellStyle.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace BaseViewTest {

// A document that offers the table it is given.
struct FakeDoc : CBaseDoc {
    CTable* table = nullptr;
    CTable* GetCurrentTable() override { return table; }
};

// A table of the given data rows and columns with two header rows and one
// header column, each data cell holding "r,c".
inline std::unique_ptr<CTable> MakeViewTable(int rows, int cols)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    table->OnNewTable(rows, cols, true);
    for (int r = 0; r < table->GetRowCount(); ++r)
        for (int c = 0; c < table->GetColumnCount(); ++c)
            table->GetCell(r, c).SetText(Format("%d,%d", r, c));
    table->CreateRefTable();
    return table;
}

// Everything the view's commands change: sizes and flags of every row and
// column, and every cell's text, merge, alignment and borders.
inline std::string TablePicture(CTable& table)
{
    std::string out = Format("%dx%d\n", table.GetRowCount(), table.GetColumnCount());
    for (int r = 0; r < table.GetRowCount(); ++r)
        out += Format("r%d h%d e%d x%d f%d\n", r, table.GetRowHeight(r, 1), table.IsEmptyRow(r) ? 1 : 0,
                      table.IsRowHidden(r) ? 1 : 0, table.IsFloatTemplRow(r) ? 1 : 0);
    for (int c = 0; c < table.GetColumnCount(); ++c)
        out += Format("c%d w%d e%d x%d\n", c, table.GetColWidth(c, 1), table.IsEmptyCol(c) ? 1 : 0,
                      table.IsColHidden(c) ? 1 : 0);
    for (int r = 0; r < table.GetRowCount(); ++r) {
        for (int c = 0; c < table.GetColumnCount(); ++c) {
            const CCell& cell = table.GetCell(r, c);
            const ZelkorTable::CellStyle* style = cell.GetStyle();
            out += Format("[%s %d %dx%d", cell.GetText().c_str(), cell.IsEffective() ? 1 : 0,
                          static_cast<int>(cell.GetCoveredScale().cx), static_cast<int>(cell.GetCoveredScale().cy));
            if (style != nullptr)
                out += Format(" a%u b%d%d%d%d", style->GetHoriAlign(), style->GetLeftBorder().Display ? 1 : 0,
                              style->GetRightBorder().Display ? 1 : 0, style->GetTopBorder().Display ? 1 : 0,
                              style->GetBottomBorder().Display ? 1 : 0);
            out += "]";
        }
        out += "\n";
    }
    return out;
}

// The main frame of data entry (its zoom bar and the format bar) with one
// table window over the document.
struct ViewWindow {
    explicit ViewWindow(CBaseDoc* doc, CFrameTaskDocument* task = nullptr, bool show = true)
    {
        CMainFrameServices services;
        services.getTaskDocument = [task]() -> CFrameTaskDocument* { return task; };
        services.application = &application;
        frame = std::make_unique<CMainFrame>(std::move(services));
        frame->LoadCommandBars(1);
        (void)frame->AddCommandBar(499, QStringLiteral("格式"));
        child = new Quarne::CChildFrame;
        view = new Quarne::CBaseView(doc, child);
        child->SetActiveView(view);
        sub = frame->GetMdiArea()->addSubWindow(child);
        frame->resize(1024, 768);
        if (show) {
            frame->show();
            sub->showMaximized();
        }
        frame->GetMdiArea()->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        view->OnInitialUpdate();
    }
    ~ViewWindow() { frame.reset(); }

    bool Run(unsigned id) { return frame->GetRouter().Execute(id); }
    CommandState State(unsigned id) const { return frame->GetRouter().Query(id); }

    CommandTarget application;
    std::unique_ptr<CMainFrame> frame;
    Quarne::CChildFrame* child = nullptr;
    Quarne::CBaseView* view = nullptr;
    QMdiSubWindow* sub = nullptr;
};

// Runs the steps on the next modal dialog once its loop is up; a dialog
// still open after them is cancelled.
inline void WhenViewDialog(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            WhenViewDialog(steps);
            return;
        }
        steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

}  // namespace BaseViewTest
