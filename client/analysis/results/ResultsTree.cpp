/*
 * Turns clicks and keys in two folder trees into calls on the active result window. Both trees ask
 * the ActiveFrame callback at each event instead of keeping a window, so a change of active window
 * needs no new connection. One tree passes on selection changes and the Delete key; the other
 * reads a template file and sends it to the window to run.
 */
#include "client/analysis/results/ResultsTree.h"

#include <QKeyEvent>

#include "client/analysis/results/DesignQueryDoc.h"
#include "client/analysis/results/QueryChildFrame.h"
#include "client/analysis/results/QueryResultDoc.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace Quarne {

CResultsTree::CResultsTree(ActiveFrame active, QWidget* parent) : CFoldTreeCtrl(parent), m_active(std::move(active))
{
    QObject::connect(this, &QTreeWidget::currentItemChanged, this,
                     [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         // Qt gives the current item first, the frame's handler takes the previous
                         // one first; either can be null.
                         if (CQueryChildFrame* frame = m_active ? m_active() : nullptr)
                             frame->OnResultsTreeSelChanged(previous, current);
                     });
}

void CResultsTree::keyPressEvent(QKeyEvent* event)
{
    CQueryChildFrame* frame = m_active ? m_active() : nullptr;
    if (frame != nullptr && event->key() == Qt::Key_Delete) {
        (void)frame->OnResultsTreeKeyDown(event->key());
        // Accepted whatever the frame answered, so Delete does not go on to the base tree as well.
        event->accept();
        return;
    }
    CFoldTreeCtrl::keyPressEvent(event);
}

CTemplateTreeStandIn::CTemplateTreeStandIn(CResultsTree::ActiveFrame active, QWidget* parent)
    : CFoldTreeCtrl(parent), m_active(std::move(active))
{
    QObject::connect(this, &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* item, int) { (void)RunTemplate(item); });
}

bool CTemplateTreeStandIn::RunTemplate(QTreeWidgetItem* item)
{
    CQueryChildFrame* frame = m_active ? m_active() : nullptr;
    if (frame == nullptr || item == nullptr || IsFolder(item))
        return false;
    const std::string path = GetFilePath(item);
    // The template document over the result window's task: every unit of
    // the task, the template's scripts and settings.
    CDesignQueryDoc design(frame->GetDocument()->GetTaskDocument());
    // The template document is a local that ends with this method, so the pointer sent to the
    // frame below is valid only during that OnMessage call.
    if (!design.ReadBookFile(path)) {
        MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), design.GetLastError().c_str()), "", MB_ICONSTOP);
        return false;
    }
    (void)frame->OnMessage(CQueryChildFrame::kRunQueryMessage, reinterpret_cast<unsigned long>(&design), 0);
    frame->BringToFront();
    return true;
}

}  // namespace Quarne
