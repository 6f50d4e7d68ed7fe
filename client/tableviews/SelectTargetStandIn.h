#pragma once

// A stand-in of the query designer's indicator selector until that package
// brings it (named apart from the query side's CSelectTargetImpl in
// client/analysis, which this library cannot reach): the cells picked on a
// set of tables in the selection by cell (mode 2), keyed t * 1000 + r * n + c
// (table index t, row r, column c, n columns of the table), and the question
// before float indicators of a second float area are mixed in. It marks
// nothing on the tables: the picked cells are only remembered here.

#include <string>
#include <vector>

class CTable;

namespace Quarne {

class CSelectTargetStandIn {
public:
    struct Target {
        std::string caption;
        int key = 0;
        int table = 0;
        int row = 0;
        int col = 0;
    };

    explicit CSelectTargetStandIn(int mode = 2) : m_nMode(mode) {}
    virtual ~CSelectTargetStandIn() = default;

    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    void SetTables(const std::vector<CTable*>& tables) { m_tables = tables; }
    // The index of the target at the cell, -1 when it is not picked (or is
    // no stored, effective cell).
    int FindTarget(int table, int col, int row) const;
    // The float-area check, then the table's current cell or selected block;
    // nonzero when the pick is accepted.
    int SelectTable(int table);
    // The pending message in a message box, when there is one.
    void ShowMessage();
    const std::vector<Target>& GetTargets() const { return m_targets; }

private:
    CTable* TableAt(int table) const;
    bool IsSelected(int table, int col, int row) const;
    int AddCell(int table, int col, int row);
    int AddSelection(int table);
    // False when the user refused mixing float areas.
    bool FloatAreaCheck(int table);

    int m_nMode;
    std::vector<CTable*> m_tables;
    std::vector<Target> m_targets;
    std::string m_strMessage;
};

}  // namespace Quarne
