// The preview switch around the client's print designer. The designer is
// a modal window of its own, so the frame's panes, bars and status bar stay;
// the switch gives the designer's window its toolbars and keeps the task
// document's mode across the preview.
#include "client/frame/MainFrame.h"

#include "client/document/FrameTaskDocument.h"
#include "print/design/view/DesignBars.h"

void CMainFrame::EnterPrintPreview(QMainWindow& preview, CommandRouter& router)
{
    // The client's designer has no barcodes: bars "130" and "146".
    ZelkorPrint::AddDesignBars(preview, router, false);
    if (m_bInPreview != 0)
        return;  // one preview at a time; the first one's mode is the one kept
    CFrameTaskDocument* task = Task();
    m_nSavedDocMode = task ? task->GetMode() : 0;
    m_bInPreview = 1;
}

void CMainFrame::LeavePrintPreview()
{
    if (m_bInPreview == 0)
        return;
    m_bInPreview = 0;
    if (CFrameTaskDocument* task = Task())
        task->SetMode(m_nSavedDocMode);
    RequestFrameUpdate();
}
