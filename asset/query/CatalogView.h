#pragma once

// The catalogue pane of a query window (child "59649" of pane 1014): the
// tree (child "1015") of the document's catalogue, a root "统计表" with a
// node per query. Choosing a query node makes it the document's node, tells
// the host's main window (message 1224 with the node), asks for the query's
// condition and runs the query on OK; Cancel leaves the previous query, its
// condition and its results. A double click asks again. The catalogue is
// built once, when the view is first updated.

#include <memory>
#include <string>

#include <QIcon>
#include <QWidget>

#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/query/KestruneExport.h"

class QTreeWidgetItem;

namespace Kestrune {

class CQueryDoc;
class QueryCatalagTreeBuilder;

namespace QUERY {

// The catalogue's tree: a folder's picture (0 closed, 3 open), a query's
// (1), and picture 2 for nodes of type 2.
class KESTRUNE_API CCatalogTree : public Tessilon::CNodeTreeCtrl {
public:
    CCatalogTree();
    ~CCatalogTree() override;

    void Init(Tessilon::ITreeNodeBuilder* builder, IProperties* props) override;
    // One of the four pictures; none for another index.
    QIcon Picture(int index) const;
    // The picture index the item shows now; -1 for none.
    int GetImageIndex(const std::string& id, QTreeWidgetItem* item) override;

protected:
    QIcon ImageIcon(int index) const override { return Picture(index); }

private:
    void RefreshImage(QTreeWidgetItem* item);
    bool m_bConnected = false;
};

}  // namespace QUERY

class KESTRUNE_API CCatalogView : public QWidget {
public:
    static constexpr unsigned ID_VIEW = 59649;
    static constexpr unsigned ID_TREE = 1015;
    static constexpr unsigned QM_SHOW_PARAMETERS = 1224;

    explicit CCatalogView(CQueryDoc* doc, QWidget* parent = nullptr);
    ~CCatalogView() override;

    // Builds the document's catalogue and shows it.
    void OnInitialUpdate();
    // Hint 3 rebuilds the catalogue; the others do nothing here.
    void OnUpdate(int hint);
    void OnSelChanged(QTreeWidgetItem* item);
    void OnDblClk();

    QUERY::CCatalogTree* GetTree() const { return m_pTree.get(); }
    CQueryDoc* GetDocument() const { return m_pDoc; }

private:
    void ChooseNode(Tessilon::ITreeNodeBuilder::Node* node);
    void AskConditionAndRun(Tessilon::ITreeNodeBuilder::Node* node);
    void FillTree();

    CQueryDoc* m_pDoc;
    std::unique_ptr<QUERY::CCatalogTree> m_pTree;
    QueryCatalagTreeBuilder* m_pBuilder = nullptr;  // the document's
    bool m_bReady = true;  // false while the tree is refilled
};

}  // namespace Kestrune
