#pragma once

// The print layout designer: the print preview of a table view. It shows
// the pages of the previewed view as they print (one at a time, at three
// zoom states), painted by the view's own print loop with the draw objects
// of the table's print setup and the handles of the selection, which the
// tools and commands of every designer edit. The preview bar "274" carries
// "打印(&P)" 58116, "上一页(&V)" 58115, "下一页(&N)" 58114, "多页(&Y)" 58113,
// "放大(&O)" 58117, "缩小(&M)" 58118, "关闭(&C)" 58112, "页面设置" 40624,
// "打印设置" 40623 and "显示公式" 40620, each button named by its command and
// routed like the designer's toolbars. The designer shows one page at a
// time, so 58113 stays disabled. Closing and printing go to the owner,
// which ends the preview (EndPreview).
//
// Logical units (1/360 inch on the paper) map to the pages widget's pixels
// as the page is painted: through the printer's resolution, the page's
// scale ratio, the printer's unprintable margin and the page frame, the
// page's place, and while zoomed the centring and the scroll position.

#include <algorithm>
#include <functional>
#include <memory>

#include "platform/printui/PreviewView.h"
#include "print/design/view/LayoutDesigner.h"

class CommandRouter;
class CTable;
class IPreviewPrintView;

namespace ZelkorPrint {

class CMyPreviewView : public CPreviewView, public LayoutDesigner {
public:
    // Ends the preview; print: the user printed from it (58116).
    using CloseHandler = std::function<void(bool print)>;

    // Starts the preview of the view's job over the table's print setup.
    CMyPreviewView(IPreviewPrintView& view, CTable* table);
    ~CMyPreviewView() override;

    // False when the view's job could not be prepared: nothing to show.
    bool IsPreviewing() const { return GetPreviewInfo() != nullptr; }
    // The bar and the pages in one widget, its commands bound to the
    // router; the caller owns the widget and deletes it after the view.
    QWidget* CreateWindow(QWidget* parent, CommandRouter& router);
    void SetCloseHandler(CloseHandler handler) { m_close = std::move(handler); }

    // Counts the pages afresh (the paper or the paging changed); the page
    // shown stays within the new range.
    void Recount();
    CTable* GetTable() const { return m_pTable; }
    // The page shown (from 0) and the pages of the job.
    int GetPage() const { return static_cast<int>(GetCurrentPage()) - 1; }
    int GetPageCount() const { return static_cast<int>(GetLastPage()); }
    void SetPage(int page) { SetCurrentPage(static_cast<unsigned>(std::max(page, 0)) + 1); }
    // The paper's top-left corner in the widget, pixels.
    CPoint GetPageOrigin() const;

    // The pages widget: the mouse and the keys of the designer.
    QWidget* GetWidget() const override { return GetPagesWidget(); }
    void OnKeyDown(int key, bool autoRepeat) override;

    // PrintDrawObjAdapter
    using LayoutDesigner::LPtoDP;
    using LayoutDesigner::DPtoLP;
    void LPtoDP(CPoint& point) override;
    void DPtoLP(CPoint& point) override;
    void ScrollView(int dx, int dy, bool doScroll) override;
    int GetCurrentPageIndex() override { return GetPage(); }

protected:
    void OnMouseEvent(QMouseEvent* event) override;
    void OnVScroll(int code, int position) override;
    void OnPaintOver(QPainter& painter) override;
    unsigned GetBackgroundColor() const override { return m_crBackground; }
    CRect PageRectLogical() const override;
    CSize GridPageSize() const override;

private:
    void AddPreviewCommands();
    // The printer's pixels per inch the page is laid out at.
    int PrinterPerInch() const;
    // A tenth of the job's pages, at least one.
    unsigned PageStep() const;
    void MovePage(int pages);
    // The program's cut, copy or paste; false without one.
    bool EditClipboard(unsigned id);

    IPreviewPrintView& m_view;
    CTable* m_pTable;
    CloseHandler m_close;
    unsigned m_crGridColor = 0xC0C0C0;
    unsigned m_crBackground = 0x808080;
};

} // namespace ZelkorPrint
