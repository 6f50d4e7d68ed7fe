#pragma once

// The ordered list of chosen indicator cells over a set of tables, by row
// (mode 0, within a column area), by column (mode 1) or by cell (mode 2),
// with the rules for adding, finding, removing and reordering them. A cell
// counts as marked (the marker colour 0xC8C8FF of the windows that show
// the choice) exactly when it is a target.
//
// Every target keeps its table, row and column, and every lookup compares
// those: the key t x 1000 + r x n + c of a cell repeats itself past 1000
// cells of a table. Keys are still given for the callers that read them.

#include <set>
#include <string>
#include <vector>

#include "platform/types/Geometry.h"

class CTable;

namespace Quarne {

struct SelectTarget {
    std::string caption;
    long key = 0;
    int table = 0;
    int row = 0;
    int col = 0;
};

// One row of DescribeTargets.
struct TargetDescription {
    std::string caption;
    std::string columnKey;
    std::string dataType;
    int textWidth = 0;
    std::string tableId;
    std::string name;
};

class CSelectTargetImpl {
public:
    static constexpr unsigned kMarkerColor = 0xC8C8FF;

    explicit CSelectTargetImpl(int mode = 2) : m_nMode(mode) {}
    virtual ~CSelectTargetImpl() = default;

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetTables(const std::vector<CTable*>& tables) { m_tables = tables; }
    const std::vector<CTable*>& GetTables() const { return m_tables; }
    // The pending message in a message box, when there is one.
    void ShowMessage();
    const std::string& GetMessage() const { return m_strMessage; }

    bool IsSelected(int t, int c, int r) const;
    int FindTarget(int t, int c, int r) const;
    int AddCell(int t, int c, int r);
    int AddSelection(int t);
    int AddAll(int t);
    // The float-area check (asking whether to go on), then the adding.
    int SelectTable(int t);
    int SelectAll(int t);
    void RemoveTarget(int index);
    void RemoveAll();
    void SwapTargets(int index, bool up);
    // Every cell of the tables exists: nothing to make.
    void EnsureCells() {}
    void CollectFloatIndicatorTables(std::set<std::string>& ids) const;
    void CollectFloatIndicatorRows(int t, std::set<int>& rows) const;
    void DescribeTargets(std::vector<TargetDescription>& out) const;

    const std::vector<SelectTarget>& GetTargets() const { return m_targets; }
    // The key of a cell in the current mode.
    long KeyOf(int t, int c, int r) const;
    // The position that stands for the cell in the current mode.
    void Normalise(int t, int& c, int& r) const;

protected:
    // False when the block holds float indicators of another float area
    // than those chosen; the caller asks.
    bool FloatAreaPasses(int t, const CRect& block);
    // The question of a failed float-area check; true to go on.
    virtual bool AskMixedFloatAreas();

private:
    CTable* Table(int t) const;
    bool IsMarkable(int t, int c, int r) const;

    int m_nMode;
    std::vector<CTable*> m_tables;
    std::vector<SelectTarget> m_targets;
    std::string m_strMessage;
};

// The first column of the column area holding col (col itself outside one).
int AreaFirstColumn(const CTable* table, int col);
// The 1-based number of the column area holding col; 0 outside one.
int AreaNumberOf(const CTable* table, int col);

}  // namespace Quarne
