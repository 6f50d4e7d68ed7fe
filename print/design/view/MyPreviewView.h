#pragma once

// The print layout designer: the print preview of a table view. It shows
// the pages of the previewed view as they print (one at a time, white and
// framed, at three zoom states), and on them the draw objects of the
// table's print setup, which the tools and commands of the design surface
// edit. The preview bar "274" carries "打印(&P)" 58116, "上一页(&V)" 58115,
// "下一页(&N)" 58114, "多页(&Y)" 58113, "放大(&O)" 58117, "缩小(&M)" 58118,
// "关闭(&C)" 58112, "页面设置" 40624, "打印设置" 40623 and "显示公式" 40620,
// each button named by its command and routed like the designer's toolbars.
// Closing and printing go to the owner, which ends the preview.

#include <functional>
#include <memory>

#include "print/design/view/LayoutDesignCanvas.h"

class CommandRouter;
class CTable;
class IPreviewPrintView;

namespace ZelkorPrint {

class CMyPreviewView : public LayoutDesignCanvas {
public:
    // Ends the preview; print: the user printed from it (58116).
    using CloseHandler = std::function<void(bool print)>;

    CMyPreviewView(IPreviewPrintView& view, CTable* table);
    ~CMyPreviewView() override;

    // The bar and the pages in one widget, its commands bound to the
    // router; the caller owns the widget and deletes it after the view.
    QWidget* CreateWindow(QWidget* parent, CommandRouter& router);
    void SetCloseHandler(CloseHandler handler) { m_close = std::move(handler); }

    // 0 the whole page, 1 middle, 2 largest.
    int GetZoomState() const { return m_nZoomState; }
    // Counts the pages afresh on the table's paper; the page shown stays
    // within the new range.
    void Recount();
    CTable* GetTable() const { return m_pTable; }

    void OnKeyDown(int key, bool autoRepeat) override;

private:
    void AddPreviewCommands();
    void SetZoomState(int state);
    void PaintPage(CDC& dc, int page);
    // The program's cut, copy or paste; false without one.
    bool EditClipboard(unsigned id);

    IPreviewPrintView& m_view;
    CTable* m_pTable;
    CloseHandler m_close;
    QWidget* m_pScroll = nullptr;
    int m_nZoomState = 0;
};

} // namespace ZelkorPrint
