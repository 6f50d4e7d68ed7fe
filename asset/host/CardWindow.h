#pragma once

// The card window of the asset host: one table form of factory 0 shown in
// an editing grid over its records (MysqlQuerySource), calculated by the
// form's scripts after each move, with the buttons 首条, 上一条, 下一条, 末条,
// 审核 and the position "n/count". A value the user changes is calculated
// at once (净值 follows 累计折旧 as it is typed). The grid marks the cells of
// an audit's entries and shows the focus cell's message in a tooltip.

#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "table/Properties.h"
#include "table/TableEventListener.h"
#include "table/xml/TaskScript.h"

class CTable;
class MysqlQuerySource;
class QHBoxLayout;
class QLabel;
class ScriptEngineHelper;

namespace Tessilon {
class CToolTipTableWnd;
}

class CCardWindow : public QWidget, private ZelkorTable::TableEventListener {
public:
    explicit CCardWindow(QWidget* parent = nullptr);
    ~CCardWindow() override;

    // Loads the form and shows its first record; false after a message
    // when the form or its records cannot be read.
    bool Open(const std::string& form);

    // Shows the records that meet the condition as well as the form's own
    // (all of them for an empty one), from the first; false after the
    // server's message when they cannot be read.
    bool Narrow(const std::string& condition);
    // Reads the records again under the condition given last.
    bool Reload() { return Narrow(m_strCondition); }
    // A pane to the left of the grid, owned by the card.
    void AddLeftPane(QWidget* pane);

    void MoveFirst();
    void MovePrev();
    void MoveNext();
    void MoveLast();
    // Runs the form's audit scripts, marks their cells and shows their
    // messages.
    void Audit();

    CTable* GetTable() const { return m_tables.empty() ? nullptr : m_tables.front(); }
    std::vector<CTable*>& GetTables() { return m_tables; }
    CTaskScript& GetScript() { return m_script; }
    Properties& GetSettings() { return m_settings; }
    Tessilon::CToolTipTableWnd* GetGrid() const { return m_pGrid.get(); }
    std::string GetPosition() const;
    // The records' extra condition given last (empty: the form's own).
    const std::string& GetCondition() const { return m_strCondition; }

private:
    // Calculates the shown record and shows its position.
    void Refresh();
    // Calculates the record again and repaints it: a typed value (or one
    // undone) changes what the form computes from it.
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;
    template <typename Move>
    void Moved(Move&& move);

    std::vector<CTable*> m_tables;  // factory 0's
    CTaskScript m_script;
    Properties m_settings;
    std::unique_ptr<MysqlQuerySource> m_pSource;
    std::unique_ptr<ScriptEngineHelper> m_pHelper;
    std::unique_ptr<Tessilon::CToolTipTableWnd> m_pGrid;
    QLabel* m_pPosition = nullptr;
    QHBoxLayout* m_pBody = nullptr;  // the side panes and the grid
    bool m_bCalculating = false;  // the calculation's own writes are no edits
    std::string m_strCondition;   // the records' extra condition
};
