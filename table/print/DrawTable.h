#pragma once

// The table's own place on a printed page. Moving it moves the objects
// bound to the table; resizing it scales the table's print zoom.

#include "table/print/DrawBase.h"

class CTable;

class GRIVANE_API CDrawTable : public CDrawBase {
public:
    // Empty box, offsets 0, no table.
    CDrawTable() = default;
    CDrawTable(const CDrawTable&) = delete;
    // Takes the box, offsets and fill flag; not the table.
    CDrawTable& operator=(const CDrawTable& other);

    CDrawBase* Clone() const override { return nullptr; }
    const char* GetTypeID() const override { return _typeID; }
    bool Intersects(const CRect& rect) const override;
    void DrawTracker(CDC* dc, int state) const override;
    void MoveTo(const CRect& position) override;
    void MoveHandleTo(int handle, CPoint point, bool constrain = false) override;

    void SetTable(CTable* table) { m_pTable = table; }
    CTable* GetTable() const { return m_pTable; }

    static const char* const _typeID;

    // The table's offset on the page from the printable area's corner.
    int tableXPos = 0;
    int tableYPos = 0;

private:
    bool IsFreeLayout() const;
    CTable* m_pTable = nullptr;
};
