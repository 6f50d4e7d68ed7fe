#pragma once

// The view of the template folder in the design window's pane: the folder
// tree (control 103) over the process-wide template folder tree. It is
// rebuilt on its first update and on every update with hint 2 from its
// document (then the builder's current node is selected again); a change
// of selection made by the user goes to the design document, which loads
// the template or the group. Menu commands go to the command handler (the
// document's command routing).

#include <functional>
#include <memory>

#include "query/QueryDoc.h"
#include "query/QueryExport.h"
#include "report/unit/ITreeNodeBuilder.h"

class QWidget;

namespace Query {

class CDirectoryTreeBuilder;
class CDirectoryTreeCtrl;

// What the view asks of the design document.
class QUERY_API ITemplateSelector {
public:
    virtual ~ITemplateSelector() = default;
    virtual void SelectTemplate(ITreeNodeBuilder::Node* node) = 0;
    // The tree the view shows: the document's own, by default the
    // module-wide one.
    virtual CDirectoryTreeBuilder* GetTemplateTree();
};

class QUERY_API CDirectoryView : public IQueryView {
public:
    explicit CDirectoryView(QWidget* parent = nullptr);
    ~CDirectoryView() override;
    CDirectoryView(const CDirectoryView&) = delete;
    CDirectoryView& operator=(const CDirectoryView&) = delete;

    // The document whose hints the view hears (not owned; null lets go) and
    // the one that selects nodes (usually the same design document).
    void SetDocument(CQueryDoc* document, ITemplateSelector* selector);
    void SetCommandHandler(std::function<void(unsigned)> handler);

    void OnInitialUpdate();
    void OnUpdate(int hint) override;

    QWidget* GetSafeHwnd() const;
    CDirectoryTreeCtrl* GetTreeCtrl() const { return m_pTree.get(); }

private:
    CDirectoryTreeBuilder* Tree() const;
    void Fill();
    void OnSelectionChanged();

    CQueryDoc* m_pDocument = nullptr;
    ITemplateSelector* m_pSelector = nullptr;
    std::unique_ptr<QWidget> m_pWindow;
    std::unique_ptr<CDirectoryTreeCtrl> m_pTree;
    bool m_bFilling = false;
};

}  // namespace Query
