#pragma once

// Sets the table library's process-wide cell display content and, when
// asked, the drawing mode, and puts back what was there when it goes. A
// window that draws its tables in modes of its own (a query window, a
// dialog that shows cell names) holds one for as long as it lives, in the
// object that goes last, so the modes of the window below it come back
// whatever order its parts are destroyed in. Guards that nest, destroyed in
// reverse order of construction, give back the values from before the
// first.

#include "table/Cell.h"

class CellModeGuard {
public:
    // drawMode < 0 leaves the drawing mode alone.
    CellModeGuard(int dispContent, int drawMode)
        : m_nDispContent(CCell::m_nDispContent), m_nDrawMode(CCell::m_nDrawMode), m_bDraw(drawMode >= 0)
    {
        CCell::m_nDispContent = dispContent;
        if (m_bDraw)
            CCell::m_nDrawMode = drawMode;
    }
    ~CellModeGuard()
    {
        CCell::m_nDispContent = m_nDispContent;
        if (m_bDraw)
            CCell::m_nDrawMode = m_nDrawMode;
    }
    CellModeGuard(const CellModeGuard&) = delete;
    CellModeGuard& operator=(const CellModeGuard&) = delete;

private:
    int m_nDispContent;
    int m_nDrawMode;
    bool m_bDraw;
};
