#pragma once

// Shared pieces of the table tests: a table over its own style manager, a
// small float-row model, a listener that writes down what it hears, and a
// check that every merged area of a table is whole and consistent.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/Format.h"
#include "table/StyleManager.h"
#include "table/Table.h"
#include "table/TableEventListener.h"
#include "table/TableModel.h"
#include "table/ZmRC.h"

namespace TableTest {

// The table frees the manager with its last reference.
inline std::unique_ptr<CTable> MakeTable(int rows, int cols, int headRows = 0, int headCols = 0)
{
    auto table = std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T1", "表一");
    table->OnNewTable(rows, cols, headRows, headCols);
    return table;
}

// Shows every physical row; under each float template row of the table it
// generates the float rows it was given, with values of their own.
class FloatModel : public ZelkorTable::TableModel {
public:
    struct Row {
        int phy;
        int index;  // 0 a design row, n >= 1 the n-th float row
        std::map<int, std::string> values;
    };

    // floatRows: physical template row -> number of float rows under it.
    FloatModel(const CTable& table, std::map<int, int> floatRows)
    {
        for (int phy = 0; phy < table.GetInnerRowCount(); ++phy) {
            m_rows.push_back({phy, 0, {}});
            auto it = floatRows.find(phy);
            if (it != floatRows.end())
                m_templates.insert(phy);
            for (int k = 1; it != floatRows.end() && k <= it->second; ++k)
                m_rows.push_back({phy, k, {}});
        }
    }

    bool Load(const char*) override { return true; }
    bool Save(const char*) override { return true; }
    void Clear() override
    {
        ++m_nClears;
        for (Row& row : m_rows)
            row.values.clear();
    }
    int GetRowCount() const override { return static_cast<int>(m_rows.size()); }
    bool IsCellEditable(int, int) const override { return m_bEditable; }
    int SetCellValue(int row, int col, const char* value) override
    {
        m_rows.at(static_cast<std::size_t>(row)).values[col] = value;
        return row;
    }
    int SetCellValue(int row, int col, Variant& value) override
    {
        m_rows.at(static_cast<std::size_t>(row)).values[col] = value.ToString();
        return row;
    }
    std::string GetCellValue(int row, int col) const override
    {
        if (row < 0 || row >= GetRowCount())
            return {};
        const auto& values = m_rows[static_cast<std::size_t>(row)].values;
        auto it = values.find(col);
        return it == values.end() ? std::string() : it->second;
    }
    bool IsFloatRow(int row) const override
    {
        return row >= 0 && row < GetRowCount() && m_rows[static_cast<std::size_t>(row)].index > 0;
    }
    void FloatRowToPhyRow(int row, int& phyRow, int& floatIndex) const override
    {
        if (row < 0 || row >= GetRowCount()) {
            phyRow = -1;
            floatIndex = 0;
            return;
        }
        phyRow = m_rows[static_cast<std::size_t>(row)].phy;
        floatIndex = m_rows[static_cast<std::size_t>(row)].index;
    }
    int OriPhyRowToFloatRow(int phyRow) const override
    {
        for (int row = 0; row < GetRowCount(); ++row) {
            if (m_rows[static_cast<std::size_t>(row)].phy == phyRow && m_rows[static_cast<std::size_t>(row)].index == 0)
                return row;
        }
        return -1;
    }
    int InsertFloatRow(int row, int count, int after) override
    {
        ++m_nInserts;
        if (row < 0 || row >= GetRowCount() || count < 1)
            return -1;
        const Row& at = m_rows[static_cast<std::size_t>(row)];
        const bool templateRow = at.index == 0;
        if (templateRow && !m_templates.count(at.phy))
            return -1;
        const int phy = at.phy;
        const int first = templateRow || after ? row + 1 : row;
        for (int k = 0; k < count; ++k)
            m_rows.insert(m_rows.begin() + first + k, Row{phy, 1, {}});
        Renumber(phy);
        return first;
    }
    int DeleteFloatRow(int row, int count) override
    {
        if (m_nFailDeleteAfter == 0 || !IsFloatRow(row))
            return -1;
        if (m_nFailDeleteAfter > 0)
            --m_nFailDeleteAfter;
        const int phy = m_rows[static_cast<std::size_t>(row)].phy;
        for (int k = 0; k < count && IsFloatRow(row); ++k)
            m_rows.erase(m_rows.begin() + row);
        Renumber(phy);
        return row;
    }
    int GetFloatRowCount(int phyRow) const override
    {
        int n = 0;
        for (const Row& row : m_rows)
            n += row.phy == phyRow && row.index > 0;
        return n;
    }
    bool IsReadOnly() const override { return m_bModelReadOnly; }
    void SetReadOnly(bool readOnly) override { m_bReceivedReadOnly = readOnly; }
    void ResetProperties(const IProperties*) override {}
    std::string GetRowProperty(int row, const char* name) const override
    {
        return std::string(name) == "test" ? Format("p%d", row) : std::string();
    }

    // The physical template rows that accept float rows.
    std::set<int> m_templates;
    bool m_bEditable = true;
    bool m_bModelReadOnly = false;
    bool m_bReceivedReadOnly = false;
    int m_nFailDeleteAfter = -1;  // deletions that succeed before every further one fails; -1 never fails
    int m_nClears = 0;
    int m_nInserts = 0;

private:
    void Renumber(int phy)
    {
        int k = 0;
        for (Row& row : m_rows) {
            if (row.phy == phy && row.index > 0)
                row.index = ++k;
        }
    }

    std::vector<Row> m_rows;
};

// Writes every event down as one line of text, in the order heard.
class RecordingListener : public ZelkorTable::TableEventListener {
public:
    void OnEventDeleteRow(ZelkorTable::EventDeleteRow* e) override { Log(Format("deleteRow %d", e->GetRow())); }
    void OnEventInsertRow(ZelkorTable::EventInsertRow* e) override { Log(Format("insertRow %d", e->GetRow())); }
    void OnEventDeleteCol(ZelkorTable::EventDeleteCol* e) override { Log(Format("deleteCol %d", e->GetCol())); }
    void OnEventInsertCol(ZelkorTable::EventInsertCol* e) override { Log(Format("insertCol %d", e->GetCol())); }
    void OnEventMiscTableDesign(ZelkorTable::EventMiscTableDesign* e) override
    {
        const CRect r = e->GetCellsRect();
        Log(Format("design %d %d (%d,%d,%d,%d)", e->GetType(), e->GetRowOrCol(), r.left, r.top, r.right, r.bottom));
    }
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* e) override
    {
        const CPoint p = e->GetCellPosition();
        Log(Format("value (%d,%d) %s->%s", p.x, p.y, e->GetCellOldValue().c_str(), e->GetCellNewValue().c_str()));
    }
    void OnEventDelFloatRow(ZelkorTable::EventDelFloatRow* e) override
    {
        std::string values;
        for (std::size_t i = 0; i < e->GetValues().size(); ++i)
            values += (i ? "|" : "") + e->GetValues()[i];
        Log(Format("deleteFloat %d %d %s", e->GetFloatTemplateRow(), e->GetRow(), values.c_str()));
    }

    std::vector<std::string> m_log;
    std::string m_strName;  // prefixed to each line when set

private:
    void Log(std::string line) { m_log.push_back(m_strName.empty() ? line : m_strName + ": " + line); }
};

// Empty when every area is whole: owners hold sizes inside the grid, every
// other cell of an area is covered with its offset from the owner, and every
// cell belongs to exactly one area. Otherwise the first fault found.
inline std::string CheckMerges(const CTable& table)
{
    const int rows = table.GetInnerRowCount();
    const int cols = table.GetColumnCount();
    std::vector<int> owners(static_cast<std::size_t>(rows * cols), 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const CCell* cell = table.GetCellPtr(r, c);
            if (!cell->IsEffective())
                continue;
            const CSize size = cell->GetCoveredScale();
            if (size.cx < 1 || size.cy < 1 || r + size.cy > rows || c + size.cx > cols)
                return Format("owner (%d,%d) has size %dx%d", r, c, size.cx, size.cy);
            for (int rr = r; rr < r + size.cy; ++rr) {
                for (int cc = c; cc < c + size.cx; ++cc) {
                    const CCell* member = table.GetCellPtr(rr, cc);
                    if (++owners[static_cast<std::size_t>(rr * cols + cc)] > 1)
                        return Format("cell (%d,%d) lies in two areas", rr, cc);
                    if ((rr != r || cc != c)
                        && (member->IsEffective() || !(member->GetMappingBox() == CSize(cc - c, rr - r))))
                        return Format("cell (%d,%d) does not point at its owner (%d,%d)", rr, cc, r, c);
                }
            }
        }
    }
    for (std::size_t i = 0; i < owners.size(); ++i) {
        if (owners[i] != 1)
            return Format("cell (%d,%d) lies in no area", static_cast<int>(i) / cols, static_cast<int>(i) % cols);
    }
    return {};
}

} // namespace TableTest
