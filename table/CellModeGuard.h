#pragma once

// The table library's cell display content and drawing mode
// (CCell::m_nDispContent, CCell::m_nDrawMode) are process-wide: every grid
// of every window draws by them. So one rule holds for who touches them:
//
// - The task document's modes are the process's own (data entry's): it
//   sets them directly when a task opens and when its options change.
// - A window, dialog or document over it that needs modes of its own sets
//   them by holding a CellModeGuard for as long as it shows them (a member
//   of the object that goes last, so every path out of it restores them).
//   Nothing else saves a value and writes it back later: that is the
//   guard's alone.
// - Its own commands (a view's toggle of the drawing mode) may write the
//   settings while its guard lives, and a query frame swaps its window's
//   modes in and out as it is activated and left; the guard restores over
//   them, and a closing frame writes nothing after its document's guard.
// - The guard restores what it found. Guards may end in any order (a
//   dialog opened from another, an older window closed while a newer one is
//   open): a guard that ends while a newer guard of the same setting lives
//   writes nothing and hands what it found on to that newer guard, which
//   puts it back when it goes. So the newer window keeps its modes, and the
//   values from before the first guard come back when the last one goes.
//
// Guards live on the user-interface thread only.

#include "table/GrivaneExport.h"

class GRIVANE_API CellModeGuard {
public:
    // A negative value leaves that setting alone: it is neither set nor
    // restored by this guard.
    CellModeGuard(int dispContent, int drawMode);
    ~CellModeGuard();
    CellModeGuard(const CellModeGuard&) = delete;
    CellModeGuard& operator=(const CellModeGuard&) = delete;

private:
    // The guards alive, oldest first; each knows its neighbours.
    CellModeGuard* m_pOlder = nullptr;
    CellModeGuard* m_pNewer = nullptr;
    int m_nDispContent = 0;
    int m_nDrawMode = 0;
    bool m_bDisp;
    bool m_bDraw;
};
