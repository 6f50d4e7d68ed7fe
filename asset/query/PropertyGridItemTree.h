#pragma once

// A parameter item whose value is a set of codes chosen from a tree: the
// grid shows the chosen codes in text order joined by ",", and the item's
// drop-down button opens the tree of its builder (check boxes when several
// codes may be chosen) as a pop-up below the item, or to the left and above
// it near the screen's right and bottom edges.
//
// CItemTreeCtrl is that pop-up tree: it works on the item's own set of
// codes (ticked, or without check boxes the one clicked), hands the item a new value when the user confirms (Enter) or the
// tree loses the focus to a window outside it, and closes without one on
// Esc (the ticks made stay in the item's set). Each drop-down makes a new
// control, which deletes itself and its window once closed.

#include <set>
#include <string>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "asset/commonlib/database/ui/NodeTreeCtrl.h"
#include "asset/query/KestruneExport.h"

class PropertyGrid;
class PropertyGridItem;
class QObject;

namespace Kestrune {

class CItemTreeCtrl;

class KESTRUNE_API CXTPPropertyGridItemTree {
public:
    static constexpr int kTreeWidth = 250;
    static constexpr int kTreeHeight = 200;

    // The grid's Tree item this object stands behind (not owned).
    CXTPPropertyGridItemTree(PropertyGrid* grid, PropertyGridItem* item);
    ~CXTPPropertyGridItemTree();
    CXTPPropertyGridItemTree(const CXTPPropertyGridItemTree&) = delete;
    CXTPPropertyGridItemTree& operator=(const CXTPPropertyGridItemTree&) = delete;

    // The builder is not owned; it must outlive the item.
    void SetTreeBuilder(Tessilon::ITreeNodeBuilder* builder, bool multiselect);
    Tessilon::ITreeNodeBuilder* GetTreeBuilder() const { return m_pBuilder; }
    bool IsMultiSelect() const { return m_bMultiSelect; }
    PropertyGridItem* GetItem() const { return m_pItem; }
    std::set<std::string>& GetSelectedCodes() { return m_selected; }

    // The text is not used: the value becomes the chosen codes, as a
    // change of the user's when it differs.
    void OnValueChanged(const std::string& text);
    // A value the user typed: its non-empty pieces become the chosen codes,
    // and the value is shown as they are.
    void TakeTypedValue();
    // Opens the tree; false when its window cannot be made.
    bool OnInplaceButtonDown();
    // The open tree; null when none is open.
    CItemTreeCtrl* GetOpenTree() const { return m_pOpen; }

    // Where the tree's window goes for an item at `item` (screen pixels) on
    // a screen of `screen`.
    static QPoint TreePlacement(const QRect& item, const QSize& screen);

private:
    friend class CItemTreeCtrl;
    PropertyGrid* m_pGrid;
    PropertyGridItem* m_pItem;
    Tessilon::ITreeNodeBuilder* m_pBuilder = nullptr;
    bool m_bMultiSelect = false;
    std::set<std::string> m_selected;
    CItemTreeCtrl* m_pOpen = nullptr;
};

class KESTRUNE_API CItemTreeCtrl : public Tessilon::CNodeTreeCtrl {
public:
    explicit CItemTreeCtrl(CXTPPropertyGridItemTree* item);
    ~CItemTreeCtrl() override;

    // The builder, and "multiselect" of the properties (default false).
    void Init(Tessilon::ITreeNodeBuilder* builder, IProperties* props) override;
    // Watches the tree's window; once closed, the control deletes itself
    // and its window on the next turn of the event loop.
    void Attach();
    // The item is going: the tree closes without a value.
    void Detach();

    // The code a node stands for: a dictionary code, or the option itself.
    static std::string NodeCode(const Node& node);

protected:
    int GetStateImageIndex(const std::string& id) override;
    void ToggleCheck(QTreeWidgetItem* item) override;

private:
    class Watcher;
    // Without check boxes: the clicked node's code becomes the choice.
    void Choose(QTreeWidgetItem* item);
    bool IsCodeNode(const Node& node);
    // Gives the item its new value (when asked) and closes the window.
    void Close(bool confirm);

    CXTPPropertyGridItemTree* m_pItem;
    bool m_bMultiSelect = false;
    bool m_bClosing = false;
    QObject* m_pWatcher = nullptr;
};

}  // namespace Kestrune
