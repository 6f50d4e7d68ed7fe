#pragma once

// The cell property grid: the attributes of the cells selected in a table,
// changed in place. The main frame shows one in its cell-property pane; a
// query design passes the query flag, which adds the query attributes.
//
// An update fills the items from the anchor cell (the top-left cell of the
// merge that covers the focus cell) and blanks what the effective selected
// cells do not share. A change of an item becomes one undoable property
// command over the selected range (the query attributes are written into
// the cells directly and are not undone with it).

#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QWidget>

#include "report/ReportExport.h"

class CTable;
class PropertyGrid;
class PropertyGridItem;

namespace ZelkorTable {
class DictionFactory;
}

// "求总和" to "最后取值": the aggregations 0 to 5 of item 166.
const QStringList& CellPropertyAggregateTexts();

class REPORT_API CCellPropertyGrid : public QWidget {
public:
    explicit CCellPropertyGrid(QWidget* parent = nullptr);
    ~CCellPropertyGrid() override;

    // Binds the window to the table (not owned) and refills every item. The
    // categories are made only by an update that finds the grid empty, so
    // that update's query flag decides whether the query category exists.
    void UpdatePropertyGridContent(CTable* table, ZelkorTable::DictionFactory* dicts, int query);

    // The embedded grid (control 1000).
    PropertyGrid& GetGrid() const { return *m_wndPropertyGrid; }

    // The grid's notification: code 3, a value the user changed. Always 0.
    long OnGridNotify(unsigned long code, PropertyGridItem* item);

protected:
    void SetGridTheme();
    void CreateQueryProperty();
    void CreateCellDataProperty();
    void CreateCellFormatProperty();
    void SetContentPage(CTable* table);
    void SetStorePage(CTable* table);
    void SetInputModePage(CTable* table);
    void SetBorderPage(CTable* table);
    void SetFontPage(CTable* table);
    void SetQueryProperty(CTable* table);
    void DataTypeChanged(const QString& text);
    void InputModeChanged(const QString& text);
    void VarTextChanged(int on);
    void GetDictNameList(std::vector<std::string>& names);

private:
    PropertyGridItem* Item(int id) const;
    void SetReadOnly(int id, bool readOnly);
    void ApplyKeys(PropertyGridItem& item);

    PropertyGrid* m_wndPropertyGrid;
    CTable* m_pTable = nullptr;
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    int m_nQuery = 0;
};
