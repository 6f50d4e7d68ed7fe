/*
 * Stacks a toolbar over a QPrintPreviewWidget and turns toolbar clicks into page, zoom, print and
 * close steps. Drawing runs the other way: the preview asks for its pages through paintRequested,
 * and the constructor's callback draws them.
 */
#include "client/tableviews/DirectPrintPreviewView.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/qt/CommandTarget.h"

namespace Quarne {

CDirectPrintPreviewView::CDirectPrintPreviewView(CommandTarget* printView, std::function<void(QPrinter*)> paint,
                                                 QWidget* parent)
    : QWidget(parent), m_pPrintView(printView), m_pPreview(new QPrintPreviewWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    layout->addWidget(bar);
    layout->addWidget(m_pPreview, 1);
    // The framework's preview bar: print, pages, zoom and close.
    const auto add = [bar](unsigned id, const char* text) {
        QAction* action = bar->addAction(QString::fromUtf8(text));
        // The command number is the object name, so findChild can reach an action by it.
        action->setObjectName(QString::number(id));
        return action;
    };
    connect(add(58116, "打印(&P)"), &QAction::triggered, this, [this] { OnPreviewPrint(); });
    connect(add(58114, "下一页(&N)"), &QAction::triggered, this, [this] {
        // Pages count from 1 and the widget ignores a number outside its pages, so on the last
        // page this does nothing.
        m_pPreview->setCurrentPage(m_pPreview->currentPage() + 1);
    });
    connect(add(58115, "上一页(&V)"), &QAction::triggered, this, [this] {
        m_pPreview->setCurrentPage(m_pPreview->currentPage() - 1);
    });
    connect(add(58117, "放大(&O)"), &QAction::triggered, m_pPreview, [this] { m_pPreview->zoomIn(); });
    connect(add(58118, "缩小(&M)"), &QAction::triggered, m_pPreview, [this] { m_pPreview->zoomOut(); });
    connect(add(58112, "关闭(&C)"), &QAction::triggered, this, [this] { OnPreviewClose(); });
    // Calling an empty std::function would throw, so without one the signal stays unconnected. The
    // lambda keeps its own copy, but whatever that copy refers to must outlive this view.
    if (paint)
        connect(m_pPreview, &QPrintPreviewWidget::paintRequested, this, [paint](QPrinter* printer) { paint(printer); });
}

CDirectPrintPreviewView::~CDirectPrintPreviewView() = default;

void CDirectPrintPreviewView::OnPreviewPrint()
{
    // The result is dropped on purpose: the preview closes whether or not the print view handled
    // the command.
    if (m_pPrintView != nullptr)
        (void)m_pPrintView->OnCommand(57607);
    OnPreviewClose();
}

void CDirectPrintPreviewView::OnPreviewClose()
{
    close();
}

}  // namespace Quarne
