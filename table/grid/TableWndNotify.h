#pragma once

// What a grid window tells its owner (platform/ui/qt/CommandHook.h): the
// notification codes with their records, and the mouse messages it passes
// on. Codes 1, 2, -2 and -3 carry no record beyond the header; 3124 and 3125
// carry an NMHDR_CELLMOVE. The mouse messages are sent as notifications whose
// code is the message number, with a TABLEWND_MOUSEMSG.

#include <cstdint>

#include "platform/types/Geometry.h"
#include "platform/ui/qt/CommandHook.h"

class CTable;

// After the focus cell was set (also to the same cell).
constexpr int TWN_FOCUSCELL = 1;
// Before a cell editor opens or a fill is applied; a reply above 0 vetoes.
constexpr int TWN_EDITING = 2;
// A left-button press and a double click on a cell; non-zero: the host
// handled it.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
// Return pressed, before the focus moves; the record names the focus cell.
constexpr int TWN_RETURN = 3124;
// A key moved the focus cell; the record names the new focus cell.
constexpr int TWN_KEYMOVE = 3125;

struct NMHDR_CELLMOVE {
    NotifyHeader hdr;
    CTable* pTable = nullptr;
    std::int32_t col = 0;
    std::int32_t row = 0;
    std::int32_t vkey = 0;       // the key pressed (VirtualKeys.h)
    std::int32_t direction = 0;  // Return only: the arrow key it stood for
};

constexpr int WM_CONTEXTMENU = 0x007B;  // point in screen pixels
constexpr int WM_LBUTTONUP = 0x0202;    // point in the grid's client pixels
constexpr int WM_RBUTTONDOWN = 0x0204;

struct TABLEWND_MOUSEMSG {
    unsigned flags = 0;  // MK_* (VirtualKeys.h); 0 for the context menu
    CPoint point;
};
