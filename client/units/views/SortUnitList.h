#pragma once

// The unit list of the list pane: a virtual list whose row i shows the unit
// at position i of the document's display order, so sorting and moving only
// change the document's order. The second column adds the unit's code in
// brackets when it has one.

#include <memory>
#include <string>

#include "report/ui/UnitList.h"

class CQuorbinDoc;

class CSortUnitList : public Report::CUnitList {
public:
    explicit CSortUnitList(QWidget* parent = nullptr);
    ~CSortUnitList() override;

    void SetDocument(CQuorbinDoc* document) { m_pDocument = document; }
    CQuorbinDoc* GetDocument() const { return m_pDocument; }
    // The rows: as many as the nodes; their texts come from the order.
    void BuildRows(const std::vector<Node*>& nodes);
    int GetRowCount() const { return static_cast<int>(GetRows().size()); }
    // Column 0 or 1 of a row; empty for a position outside the order.
    std::string GetItemText(int row, int column) const;
    void Repaint();

private:
    class OrderModel;
    std::string ReadKeyText(int row) const;
    // Column 1 of a row into text, and what that text is made of into
    // source (the stored bytes of its fields; empty when it cannot tell).
    // False, with text left empty, when source equals *shown: the text is
    // then the one made of *shown.
    bool ReadNameText(int row, const std::string* shown, std::string& source, std::string& text) const;
    CQuorbinDoc* m_pDocument = nullptr;
    std::unique_ptr<OrderModel> m_pModel;
};
