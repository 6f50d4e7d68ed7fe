#pragma once

// The view that prints a tree widget as it looks on screen, without its
// selection and on white. The derived view gives the tree (not owned; it
// fills the view) and the title. The tree, as it is expanded, is cut into
// pages of whole rows, eight rows fewer than fit the page (more when a tree
// wider than the page shrinks to its width); the tree paints each page's
// rows itself at 300 pixels an inch (the printer's resolution when lower).
// Page 1 carries the title centred above the tree, every page
// "页数 %d/%d". The capture of the whole tree at screen size goes to the
// clipboard.
//
// Commands: 57607 print (through the print-dialog door), 57609 preview
// (the direct print preview, whose print button prints here), 194 expand
// and 218 collapse every item.

#include <functional>
#include <string>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/ui/qt/CommandTarget.h"

class QPainter;
class QTreeWidget;

namespace Quarne {
class CDirectPrintPreviewView;
}

// The tree as a picture and the measures of its pages, in screen pixels.
struct TreePrintImage {
    QImage image;
    int itemHeight = 0;
    int charWidth = 0;
    int visibleItems = 0;
};

class CPrtTViewView : public QWidget, public CommandTarget {
public:
    explicit CPrtTViewView(QWidget* parent = nullptr);
    ~CPrtTViewView() override;

    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }

    void OnExpandAll();
    void OnCollapseAll();
    void OnFilePrint();
    void OnFilePrintPreview();
    Quarne::CDirectPrintPreviewView* GetPreview() const;

    // The tree captured at screen size, without its selection; the tree
    // keeps its place, size and selection.
    TreePrintImage CaptureTree();
    // Rows of the tree on one page: the page height in screen pixels over
    // the item height, less eight; at least one.
    static int RowsPerPage(int pageHeightPixels, int printerDpiY, int screenDpiY, int itemHeight);
    static int PageCount(int visibleItems, int rowsPerPage);
    // Draws every page on the painter's device (page size in device pixels
    // at its resolution); newPage starts the next page. The page count;
    // none without a tree or a row.
    int PrintPages(QPainter& painter, int pageWidth, int pageHeight, int dpiX, int dpiY,
                   const std::function<bool()>& newPage);

protected:
    // The tree to print, kept at the view's size; null detaches it.
    void SetTreeCtrl(QTreeWidget* tree);
    void resizeEvent(QResizeEvent* event) override;

private:
    static void PutTreeOnClipboard(const QImage& image);

    QPointer<QTreeWidget> m_pTreeCtrl;
    std::string m_strTitle;
    // Closing deletes it; the pointer then reads null.
    QPointer<QWidget> m_pPreview;
};
