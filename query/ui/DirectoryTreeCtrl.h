#pragma once

// The template folder tree: a node tree over the folder tree builder with a
// folder or template icon per node (images 0 and 1 a closed and an open
// folder, 5 a template) and the context menu 134 of the template and group
// commands. Nodes keep the builder's order.

#include <functional>
#include <memory>
#include <string>

#include "query/QueryExport.h"
#include "report/ui/NodeTreeCtrl.h"

class QMenu;

namespace Query {

class CDirectoryTreeBuilder;

class QUERY_API CDirectoryTreeCtrl : public Report::CNodeTreeCtrl {
public:
    static constexpr unsigned MENU_ID = 134;

    explicit CDirectoryTreeCtrl(QWidget* parent = nullptr);
    ~CDirectoryTreeCtrl() override;

    // The builder whose nodes the tree shows (not owned); BuildTree fills it.
    void SetTreeBuilder(CDirectoryTreeBuilder* builder);

    // 5 for a template; 0 (1 when selected) for a group or an unknown key.
    int GetImageIndex(const std::string& key, QTreeWidgetItem* item) override;
    virtual int GetSelectedImageIndex(const std::string& key, QTreeWidgetItem* item);
    void SortUnits(std::vector<Node*>&, Node*) override {}

    // Menu 134 for the selected item: "删除组" off on a template, "删除" off on
    // a group, everything on with nothing selected.
    std::unique_ptr<QMenu> CreateDirectoryMenu();
    // Where a chosen menu command goes (the view, then the document).
    void SetMenuCommandHandler(std::function<void(unsigned)> handler) { m_onMenuCommand = std::move(handler); }

protected:
    QIcon ItemIcon(int index) override;

private:
    void OnDirectoryMenu(const QPoint& at);

    std::function<void(unsigned)> m_onMenuCommand;
};

}  // namespace Query
