#pragma once

// The design view that the formula generator and the indicator selector
// switch every grid of the process to while they exist: storage cells show
// their names (CCell::m_nDispContent 1) in the colourless read-only drawing
// (CCell::m_nDrawMode 2).
//
// The two settings are process-wide, and dialogs may overlap in any order
// (one opened from another, one destroyed without ever being shown), so the
// guards count: the first guard alive saves the values the process had,
// the last one to go puts them back. A dialog holds its guard as a member,
// which restores the values on every path out of it, a throw included.

namespace Report {

class CellDisplayGuard {
public:
    CellDisplayGuard();
    ~CellDisplayGuard();
    CellDisplayGuard(const CellDisplayGuard&) = delete;
    CellDisplayGuard& operator=(const CellDisplayGuard&) = delete;
};

}  // namespace Report
