#pragma once

// Drag and drop on the quick query's design table: nodes dragged in from
// the indicator tree join the output row (an indicator already there, or a
// dimension of either row, is moved rather than added); items dragged
// inside the table are reordered or moved between the rows; an output item
// released outside the output row leaves it (a dimension back to the
// filter row, an indicator removed). Every change is one undoable command
// of the design table, after which the owner is told (the design pane runs
// the query again).
//
// The drag data is a node's settings text ("key=value" lines) as plain
// text; text that is no query node (no "nodeType" and "expression") is
// refused everywhere. A drop on no cell changes nothing.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "table/grid/OleDragDrop.h"

class CTableWnd;
class Properties;
class QObject;

namespace Quarne {

class CQueryTable;
class QuickProperties;

// A node's drag text, and the node read back from drag data: false for data
// without text or with text that carries no query node.
std::string QueryNodePayload(const Properties& node);
bool ReadQueryNodePayload(const QMimeData* data, Properties& node);

class CQuickOleDragDrop : public IOleDragDrop {
public:
    // The window shows the design table.
    explicit CQuickOleDragDrop(CTableWnd* window);
    ~CQuickOleDragDrop() override;

    DROPEFFECT OnDragEnter(COleDataObject* data, std::uint32_t keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, std::uint32_t keyState, CPoint point) override;
    bool OnDrop(COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
    // Not handled: the window calls OnDrop.
    DROPEFFECT OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) override { return DROPEFFECT_NOTHANDLED; }
    void OnDragLeave() override {}
    // Starts the drag of the row's item at the column; 0 when there is none.
    int OnBeginDrag(int row, int col, int a, int b) override;
    // The drag of an output item ended off the output row: the item leaves
    // it; true when it did.
    bool OnDragEndedOutside();

    // Called after every change (message 2414 to the design pane).
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }
    // Runs the drag; the default runs it through the window's data source.
    // Tests replace it, since a drag loop cannot run offscreen.
    void SetDragRunner(std::function<void()> runner) { m_runDrag = std::move(runner); }

    bool IsInternalDrag() const { return m_bInternalDrag; }
    void SetInternalDrag(bool on) { m_bInternalDrag = on; }
    CPoint GetLastPoint() const { return m_ptLast; }
    // An Escape or a right button while the drag runs.
    void CancelDrag() { m_bInternalDrag = false; }

    // The first item of the list equal to the node (label, nodeType and
    // expression), or -1.
    static int FindEqualItem(const std::vector<QuickProperties*>& items, const Properties& node);
    // False when the user declines a float indicator of another float area
    // than those of the output row.
    static bool CheckFloat(const Properties& node, const std::vector<QuickProperties*>& output);
    // The tables of the float items (sorted) and their float rows.
    static void CollectFloatTables(const std::vector<QuickProperties*>& items, std::set<std::string>& tables,
                                   std::map<std::string, int>& rows);

private:
    CQueryTable* Table() const;
    // Whether the point (client pixels) lies over the rows.
    bool InRows(CPoint point, int firstRow, int lastRow) const;
    bool InOutputZone(CPoint point) const { return InRows(point, 1, 1); }
    bool InWholeZone(CPoint point) const { return InRows(point, 0, 1); }
    void RunDrag();
    void Changed();

    CTableWnd* m_pWindow;
    bool m_bInternalDrag = false;
    CPoint m_ptLast{-1, -1};
    int m_nSourceRow = -1;
    int m_nSourceCol = -1;
    std::function<void()> m_onChange;
    std::function<void()> m_runDrag;
};

}  // namespace Quarne
