#pragma once

// The base of the client's property panes: a window whose one child is a
// property grid (control 283) over its whole area. Create makes the grid,
// gives it the paint theme of the profile's pane setting and lets the pane
// fill it (InitGrid); a pane that refuses leaves the window unusable and
// Create false. The grid's value changes reach OnGridNotify with the code 3
// and the changed item.

#include <QWidget>

class PropertyGrid;
class PropertyGridItem;

namespace Quarne {

class CPropertyGridWnd : public QWidget {
public:
    static constexpr int ID_GRID = 283;
    // The grid's notification of a value the user changed.
    static constexpr int GRID_ITEM_VALUE_CHANGED = 3;

    explicit CPropertyGridWnd(QWidget* parent = nullptr);
    ~CPropertyGridWnd() override;

    bool Create();
    // Null before Create and after a refused one.
    PropertyGrid* GetGrid() const { return m_pGrid; }

protected:
    virtual bool InitGrid() { return true; }
    virtual long OnGridNotify(int code, PropertyGridItem* item);

    PropertyGrid* m_pGrid = nullptr;
};

}  // namespace Quarne
