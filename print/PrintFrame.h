#pragma once

// The print window "打印预览": a top-level window whose one view is a
// CPrintView, with the designer's toolbars "自定义图形" (153, left) and
// "对齐" (146, bottom). It behaves as a modal window over the program:
// from its creation the program's main window and the active modal dialog
// are disabled, and they are enabled and raised again when it closes, on
// every path (printed, cancelled, failed or closed). Printing runs the
// view's print and closes the window; the preview replaces the table with
// the layout designer CMyPreviewView and closes the window when it ends,
// unless the user printed from it, which prints and then closes. The
// window deletes itself when closed.

#include <memory>
#include <vector>

#include "print/PelandroExport.h"

class CommandRouter;
class CTable;
class QMainWindow;
class QWidget;

namespace ZelkorPrint {
class CMyPreviewView;
}

namespace Pelandro {

class CPrintView;
class IPrintDataSource;

class PELANDRO_API CPrintFrame {
public:
    CPrintFrame();
    ~CPrintFrame();
    CPrintFrame(const CPrintFrame&) = delete;
    CPrintFrame& operator=(const CPrintFrame&) = delete;

    QMainWindow* GetWindow() const;
    CPrintView& GetView() const { return *m_pView; }
    CommandRouter& GetRouter() const;
    // The designer while the preview is shown, else null.
    ZelkorPrint::CMyPreviewView* GetPreview() const { return m_pPreview.get(); }
    // The frame of a window, or null.
    static CPrintFrame* FromWindow(QWidget* window);

    // 57609: the view's print preview; false when it cannot start, which
    // shows "命令失败。" and leaves the window as it was.
    bool OnFilePrintPreview();
    // 57607: the view's print (the window closes afterwards).
    void OnFilePrint();
    // Closes the window; it deletes itself.
    void Close();

    struct Window;

private:
    void EndPreview(bool print);
    void GiveBackWindows();
    void DropEndedPreview();

    Window* m_pWindow;
    std::unique_ptr<CPrintView> m_pView;
    std::unique_ptr<ZelkorPrint::CMyPreviewView> m_pPreview;
    QWidget* m_pPreviewWindow = nullptr;
    // The designer that has just ended, deleted once its command returned.
    std::unique_ptr<ZelkorPrint::CMyPreviewView> m_pEnded;
    QWidget* m_pEndedWindow = nullptr;
};

// A print window over the table with its data source (owned from now on;
// null for the view's default): shown with the preview, or printed at once
// through the print dialog. The window while it is open, else null; a
// preview that cannot start leaves the window open over its table.
PELANDRO_API CPrintFrame* OpenPrintWindow(CTable* table, IPrintDataSource* source, bool preview);
// The same over a set of tables printed as one job.
PELANDRO_API CPrintFrame* OpenPrintWindow(std::vector<CTable*> tables, bool preview);

}  // namespace Pelandro
