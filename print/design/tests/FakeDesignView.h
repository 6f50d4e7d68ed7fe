#pragma once

// A designer view without a window for the tool and command tests: it
// records the calls the tools make, holds the capture flag and the cursor,
// converts one window pixel to four logical units and shows one layout.

#include <string>
#include <vector>

#include "print/design/DrawObjAdapter.h"
#include "print/design/DrawTool.h"
#include "print/design/ToolInput.h"
#include "table/print/TablePrintSetup.h"

class FakeDesignView : public ZelkorPrint::PrintDrawObjAdapter, public ZelkorPrint::ToolInputSink {
public:
    FakeDesignView() { m_pPrevious = ZelkorPrint::SetToolInputSink(this); }
    ~FakeDesignView() override
    {
        // A tool must not keep a drag going into the next test.
        Tools()->OnCancel();
        Tools()->SetToolID(0);
        ZelkorPrint::SetToolInputSink(m_pPrevious);
    }

    static DrawToolManager* Tools() { return DrawToolMgrFactory::GetInstance()->GetToolManager(0); }

    // Mouse input as the view passes it: the current tool of kind 0.
    void Down(CPoint p, unsigned flags = MK_LBUTTON) { Tools()->OnLButtonDown(this, flags, p); }
    void Move(CPoint p, unsigned flags = MK_LBUTTON) { Tools()->OnMouseMove(this, flags, p); }
    void Up(CPoint p, unsigned flags = 0) { Tools()->OnLButtonUp(this, flags, p); }
    void DblClk(CPoint p, unsigned flags = MK_LBUTTON) { Tools()->OnLButtonDblClk(this, flags, p); }
    void Drag(CPoint from, CPoint to, unsigned flags = 0)
    {
        Down(from, MK_LBUTTON | flags);
        Move(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON | flags);
        Move(to, MK_LBUTTON | flags);
        Up(to, flags);
    }
    void Click(CPoint p, unsigned flags = 0)
    {
        Down(p, MK_LBUTTON | flags);
        Up(p, flags);
    }

    QWidget* CaptureMouse() override { m_bCaptured = true; calls.push_back("capture"); return nullptr; }
    bool IsMouseCaptured() override { return m_bCaptured; }
    void InvalidateObject(CDrawBase*) override { ++invalidatedObjects; }
    void DrawObjectDragRect(CDrawBase*) override { ++dragRects; }
    void InvalidateView(bool) override { ++invalidatedViews; }
    void ScrollView(int dx, int dy, bool) override { scrolled.push_back(CPoint(dx, dy)); }
    void DrawNetRect(const CRect&) override { ++netRects; }
    void MoveNetRect(const CRect&, const CRect&) override {}
    void EraseNetRect(const CRect&) override { --netRects; }
    void EditObjectProperties(CDrawBase* object) override { edited.push_back(object); }
    void LPtoDP(CPoint& p) override { p.x /= 4; p.y /= 4; }
    void LPtoDP(CRect& r) override { r = CRect(r.left / 4, r.top / 4, r.right / 4, r.bottom / 4); }
    void DPtoLP(CRect& r) override { r = CRect(r.left * 4, r.top * 4, r.right * 4, r.bottom * 4); }
    void DPtoLP(CPoint& p) override { p.x *= 4; p.y *= 4; }
    void RedrawView() override { ++invalidatedViews; }
    CTablePrintSetup* GetPrintSetup() override { return setup; }
    int GetCurrentPageIndex() override { return page; }

    void ReleaseCapture() override { m_bCaptured = false; }
    void SetCursor(int c) override { cursor = c; }

    CTablePrintSetup* setup = nullptr;
    int page = 0;
    int cursor = -1;
    int invalidatedObjects = 0;
    int invalidatedViews = 0;
    int dragRects = 0;
    int netRects = 0;
    std::vector<std::string> calls;
    std::vector<CPoint> scrolled;
    std::vector<CDrawBase*> edited;

private:
    bool m_bCaptured = false;
    ZelkorPrint::ToolInputSink* m_pPrevious = nullptr;
};
