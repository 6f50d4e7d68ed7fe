#pragma once

// The tree of the task's tables in catalogues, as "Table.dir" of the task
// folder describes them: "Catalog" elements (Name) nest, "Table" elements
// (ID, Name) are its leaves, each appended under the enclosing catalogue in
// file order. A catalogue shows the closed-folder image, the open one while
// expanded; a table "[ID]name", its name from the file or else from the open
// task. Every item carries its kind (0 catalogue, 1 table) and table ID.
//
// ContentHanderTableTreeImpl is the reader of "Table.dir" that fills such a
// tree; the receive loader of the data exchange fills its trees with it too.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QTreeWidget>

#include "table/xml/ContentHandlerImplBase.h"

class CFhBaseDoc;

namespace Quarne {

// The item data of the tree's items.
constexpr int TABLE_TREE_CATALOG = 0;
constexpr int TABLE_TREE_TABLE = 1;

class CTableTreeCtrl : public QTreeWidget {
public:
    // The images of bitmap 516 the tree uses.
    static constexpr int IMAGE_CLOSED = 0;
    static constexpr int IMAGE_OPEN = 1;
    static constexpr int IMAGE_TABLE = 5;

    explicit CTableTreeCtrl(QWidget* parent = nullptr);

    // Empties the tree and fills it from the task's "Table.dir"; without a
    // task it stays empty, and a file that cannot be read keeps what was
    // read before the fault.
    void BuildTree(CFhBaseDoc* task);

    // "[ID]name" of the open task's table with the ID; "" without one.
    std::string FormatTableLabel(const std::string& tableId) const;
    void AttachItemData(QTreeWidgetItem* item, int kind, const std::string& tableId);
    // An item of the kind, with the label, last under the parent (the root
    // for null).
    QTreeWidgetItem* InsertItem(const std::string& label, QTreeWidgetItem* parent, int kind, int image,
                                int selectedImage);

    static int GetItemKind(const QTreeWidgetItem* item);
    static std::string GetItemTableID(const QTreeWidgetItem* item);
    static int GetItemImage(const QTreeWidgetItem* item);

private:
    void OnItemExpanded(QTreeWidgetItem* item, bool expanded);
    void SetItemImage(QTreeWidgetItem* item, int image, int selectedImage);

    CFhBaseDoc* m_pTask = nullptr;
};

class ContentHanderTableTreeImpl : public ContentHandlerImplBase {
public:
    explicit ContentHanderTableTreeImpl(CTableTreeCtrl* tree);

    int startElement(std::string_view qname, std::span<const Xml::SaxAttribute> attributes) override;
    int endElement(std::string_view qname) override;
    int characters(std::string_view text) override;

private:
    CTableTreeCtrl* m_pTree;
    std::string m_strElement;
    // Null at the bottom: the tree's invisible root.
    std::vector<QTreeWidgetItem*> m_parents{nullptr};
    QTreeWidgetItem* m_pParent = nullptr;
};

}  // namespace Quarne
