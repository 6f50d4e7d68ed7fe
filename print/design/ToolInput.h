#pragma once

// The two window-system calls of the draw tools that the adapter does not
// carry: giving the mouse capture back and setting the cursor. The designer
// view installs the sink while it lives (it holds the capture and owns the
// cursor); without one both calls do nothing.

namespace ZelkorPrint {

// Cursors the tools ask for: the handle cursors of CDrawBase::Cursor, then
// the tools' own.
enum ToolCursor {
    ToolCursorArrow = 0,   // CDrawBase::CursorArrow
    ToolCursorSizeAll = 5, // CDrawBase::CursorSizeAll, the four-headed move cursor
    ToolCursorCross = 100,
    ToolCursorHand = 391,
};

class ToolInputSink {
public:
    virtual ~ToolInputSink() = default;
    virtual void ReleaseCapture() = 0;
    virtual void SetCursor(int cursor) = 0;
};

// Installs the sink (not owned; null removes it); returns the one before.
ToolInputSink* SetToolInputSink(ToolInputSink* sink);
void ReleaseToolCapture();
void SetToolCursor(int cursor);

} // namespace ZelkorPrint
