#pragma once

// What the formula generator and the indicator selector share: the tabs of
// the shown tables with their display methods, the grid that shows one of
// them, the table chooser, the type text of a cell, and the owner that the
// grid's notifications reach. Only the two dialogs' .cpp files include this
// header.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/qt/CommandHook.h"

class CCell;
class CTable;
class CTableWnd;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabBar;
class QWidget;

namespace Report {

// The tab title of a table: method 0 its ID, 2 "name[ID]", any other its
// name.
std::string DesignTableTitle(const CTable* table, int method);

// What Init does to the tables of both dialogs: their data areas cleared,
// design mode on, every index ticked. The destructors end design mode.
void PrepareDesignTables(std::vector<CTable*>& tables, std::set<int>& selected);
void EndDesignMode(const std::vector<CTable*>& tables);

// The tables of the ticked indices, in ascending index order.
std::vector<CTable*> ShownDesignTables(const std::vector<CTable*>& all, const std::set<int>& selected);

// One tab per table titled by the method, `current` selected; the tab
// strip's signals stay blocked meanwhile.
void FillDesignTableTabs(QTabBar* tabs, const std::vector<CTable*>& tables, int method, int current);
void RetitleDesignTableTabs(QTabBar* tabs, const std::vector<CTable*>& tables, int method);

// The table at the index, null outside the list.
CTable* DesignTableAt(const std::vector<CTable*>& tables, int index);

// The index of the selected tab when its table is not the one in the grid,
// else -1.
int DesignTabToShow(const QTabBar* tabs, const std::vector<CTable*>& tables, const CTableWnd* grid);

// The display-method choices, the method selected, without signals.
void FillDisplayMethods(QComboBox* combo, const char* const* modes, int method);

// Creates the grid window (control 318) filling the area, its notifications
// going to the hook; false when the window cannot be made.
bool CreateDesignGrid(std::unique_ptr<CTableWnd>& grid, QWidget* area, CommandHook* hook);

// Binds the table to the grid, lays the grid out for it and repaints it.
void ShowDesignTable(CTableWnd* grid, CTable* table);
void InvalidateDesignGrid(CTableWnd* grid);

// Runs the table chooser over all tables with the ticked indices; true
// (and `selected` replaced) when the user confirmed.
bool ChooseDesignTables(QWidget* parent, const std::vector<CTable*>& all, std::set<int>& selected);

// What the type and description fields show of a cell: for an effective
// storage cell its description and "文本", "数值" or "日期" for data types
// 0, 1 and 3 (another type leaves the type as it was); for any other cell,
// or none, both empty. True for a storage cell.
bool DesignCellInfo(const CCell* cell, std::string& type, std::string& description);

// The cell at the table's focus, null when the focus lies outside it.
const CCell* DesignFocusCell(const CTable* table);

// Controls of the two dialogs: a label, a line edit, and the row of the
// display method with the type and description fields.
QLabel* DesignLabel(QWidget* parent, const char* id, const char* text);
QLineEdit* DesignEdit(QWidget* parent, const char* id, bool readOnly);
QHBoxLayout* DesignItemRow(QWidget* parent, QComboBox* displayMethod, QLineEdit* type, QLineEdit* description);

// The owner of a grid: passes each notification code on and replies 0, so
// the grid goes on as it would.
class DesignGridHook : public CommandHook {
public:
    explicit DesignGridHook(std::function<void(int code)> onNotify) : m_onNotify(std::move(onNotify)) {}
    long OnChildNotify(const NotifyHeader& header, void* record) override;

private:
    std::function<void(int)> m_onNotify;
};

}  // namespace Report
