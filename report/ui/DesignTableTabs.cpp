/*
 * Keeps a strip of table tabs, the list of tables behind it and one grid in step. Ticked indices
 * into the full table list are turned into a shorter shown list, and tab positions count in that
 * shown list, not in the full one. Filling the tabs sends no signal, so the caller asks
 * DesignTabToShow which tab the grid still has to follow and then binds that table. The other
 * functions build controls and read the focus cell for the type and description fields.
 */
#include "report/ui/DesignTableTabs.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/MessageSink.h"
#include "report/script/ScriptFhHelper.h"
#include "report/ui/DlgSelTables.h"
#include "table/Cell.h"
#include "table/Table.h"
#include "table/grid/TableWnd.h"

namespace Report {

std::string DesignTableTitle(const CTable* table, int method)
{
    if (!table)
        return std::string();
    switch (method) {
    case 0: return table->GetTableID();
    case 2: return table->GetTableName() + "[" + table->GetTableID() + "]";
    default: return table->GetTableName();
    }
}

void PrepareDesignTables(std::vector<CTable*>& tables, std::set<int>& selected)
{
    CScriptFhHelper::ClearAllTables(tables);
    selected.clear();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        // A null entry is ticked too, so indices stay those of the full list; DesignTableTitle
        // gives its tab an empty title.
        selected.insert(static_cast<int>(i));
        if (tables[i])
            tables[i]->SetDesignMode(true);
    }
}

void EndDesignMode(const std::vector<CTable*>& tables)
{
    for (CTable* table : tables)
        if (table)
            table->SetDesignMode(false);
}

std::vector<CTable*> ShownDesignTables(const std::vector<CTable*>& all, const std::set<int>& selected)
{
    std::vector<CTable*> shown;
    // Indices outside the list are skipped and the rest close up: with four tables and {1, 3, 7}
    // ticked, tab 0 is table 1 and tab 1 is table 3.
    for (int index : selected)
        if (index >= 0 && static_cast<std::size_t>(index) < all.size())
            shown.push_back(all[static_cast<std::size_t>(index)]);
    return shown;
}

void FillDesignTableTabs(QTabBar* tabs, const std::vector<CTable*>& tables, int method, int current)
{
    // Removing and adding tabs changes the current one, and currentChanged would otherwise reach
    // the dialog while the strip is half built.
    const QSignalBlocker quiet(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(tabs->count() - 1);
    for (const CTable* table : tables)
        tabs->addTab(QString::fromStdString(DesignTableTitle(table, method)));
    tabs->setCurrentIndex(current);
    tabs->update();
}

void RetitleDesignTableTabs(QTabBar* tabs, const std::vector<CTable*>& tables, int method)
{
    // Stops at the shorter of strip and list, so differing lengths are harmless; the selected tab
    // stays selected.
    for (int i = 0; i < tabs->count() && static_cast<std::size_t>(i) < tables.size(); ++i)
        tabs->setTabText(i, QString::fromStdString(DesignTableTitle(tables[static_cast<std::size_t>(i)], method)));
}

CTable* DesignTableAt(const std::vector<CTable*>& tables, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < tables.size() ? tables[static_cast<std::size_t>(index)]
                                                                         : nullptr;
}

int DesignTabToShow(const QTabBar* tabs, const std::vector<CTable*>& tables, const CTableWnd* grid)
{
    // An empty strip gives -1 here, which DesignTableAt turns into null, so the result is -1
    // again.
    const int index = tabs->currentIndex();
    CTable* table = DesignTableAt(tables, index);
    return table && grid && grid->GetTable() != table ? index : -1;
}

void FillDisplayMethods(QComboBox* combo, const char* const* modes, int method)
{
    const QSignalBlocker quiet(combo);
    combo->clear();
    // The list must end with an empty string, not a null pointer: the test reads the first
    // character of each entry.
    for (const char* const* mode = modes; **mode; ++mode)
        combo->addItem(QString::fromUtf8(*mode));
    // With three modes, methods 0 to 2 select an entry; 3 or a negative one leaves the combo
    // without a selection.
    combo->setCurrentIndex(method >= 0 && method < combo->count() ? method : -1);
}

bool CreateDesignGrid(std::unique_ptr<CTableWnd>& grid, QWidget* area, CommandHook* hook)
{
    if (grid)
        return true;
    // Held locally until Create succeeds, so a failure leaves the caller's pointer null and a
    // later call can try again.
    auto made = std::make_unique<CTableWnd>();
    if (!made->Create(area, 318))
        return false;
    SetCommandHook(made->GetWindow(), hook);
    if (area->layout())
        area->layout()->addWidget(made->GetWindow());
    grid = std::move(made);
    return true;
}

void ShowDesignTable(CTableWnd* grid, CTable* table)
{
    if (!grid)
        return;
    // The table is bound first because Init lays the grid out for the table it holds.
    grid->SetTable(table);
    grid->Init();
    InvalidateDesignGrid(grid);
}

void InvalidateDesignGrid(CTableWnd* grid)
{
    if (grid && grid->GetWindow())
        grid->GetWindow()->update();
}

bool ChooseDesignTables(QWidget* parent, const std::vector<CTable*>& all, std::set<int>& selected)
{
    CDlgSelTables chooser(parent);
    // The chooser works on a copy of the ticks, so cancelling leaves the caller's set untouched.
    chooser.m_tables = all;
    chooser.m_selTables = selected;
    if (chooser.DoModal() != IDOK)
        return false;
    selected = chooser.m_selTables;
    return true;
}

bool DesignCellInfo(const CCell* cell, std::string& type, std::string& description)
{
    if (!cell || !cell->IsEffective() || !cell->IsStore()) {
        type.clear();
        description.clear();
        return false;
    }
    description = cell->GetDescription();
    // The description is already replaced here, but the type is written only for three codes: a
    // caller passing "数值" gets it back for data type 2.
    switch (cell->GetDataType()) {
    case 0: type = "文本"; break;
    case 1: type = "数值"; break;
    case 3: type = "日期"; break;
    default: break;
    }
    return true;
}

QLabel* DesignLabel(QWidget* parent, const char* id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (id)
        label->setObjectName(QString::fromLatin1(id));
    return label;
}

QLineEdit* DesignEdit(QWidget* parent, const char* id, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(id));
    edit->setReadOnly(readOnly);
    return edit;
}

QHBoxLayout* DesignItemRow(QWidget* parent, QComboBox* displayMethod, QLineEdit* type, QLineEdit* description)
{
    displayMethod->setObjectName(QStringLiteral("1566"));
    type->setMaximumWidth(90);
    // The row has no parent yet; the caller has to add it to a layout.
    auto* row = new QHBoxLayout;
    row->addWidget(DesignLabel(parent, nullptr, "显示内容"));
    row->addWidget(displayMethod);
    row->addWidget(DesignLabel(parent, nullptr, "指标类型"));
    row->addWidget(type);
    row->addWidget(DesignLabel(parent, nullptr, "指标描述"));
    row->addWidget(description, 1);
    return row;
}

const CCell* DesignFocusCell(const CTable* table)
{
    if (!table)
        return nullptr;
    const CPoint focus = table->m_FocusCell;
    // y is the row and x the column; in a table of 3 rows, y = 3 is already outside.
    if (focus.y < 0 || focus.x < 0 || focus.y >= table->GetRowCount() || focus.x >= table->GetColumnCount())
        return nullptr;
    return table->GetCellPtr(focus.y, focus.x);
}

long DesignGridHook::OnChildNotify(const NotifyHeader& header, void*)
{
    // Calling an empty std::function would throw, so a hook without a callback just replies 0.
    if (m_onNotify)
        m_onNotify(header.code);
    return 0;
}

}  // namespace Report
