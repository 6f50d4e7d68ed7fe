#pragma once

// The folder trees of the query panes: pane 274 "结果目录" over the task's
// "查询/结果/" (picking an item and the Delete key go to the active result
// window), and pane 236 over "查询/模板/", the stand-in through which the
// demo's query designs run until the design window lands (a double click
// on a template reads it into a template document over the result
// window's task and asks the result window to run it, message 1035).

#include <functional>

#include "report/ui/FoldTreeCtrl.h"

namespace Quarne {

class CQueryChildFrame;

class CResultsTree : public CFoldTreeCtrl {
public:
    // The active result window, or null.
    using ActiveFrame = std::function<CQueryChildFrame*()>;
    explicit CResultsTree(ActiveFrame active, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    ActiveFrame m_active;
};

class CTemplateTreeStandIn : public CFoldTreeCtrl {
public:
    explicit CTemplateTreeStandIn(CResultsTree::ActiveFrame active, QWidget* parent = nullptr);
    // Reads the template of the item and runs it in the active result
    // window; false when nothing ran.
    bool RunTemplate(QTreeWidgetItem* item);

private:
    CResultsTree::ActiveFrame m_active;
};

}  // namespace Quarne
