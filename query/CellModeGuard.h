#pragma once

// Sets the table library's process-wide cell display content and, when
// asked, the drawing mode, and puts back what was there when it goes. The
// query documents hold one each (a result document two: its base's and its
// own), destroyed in reverse order of construction, so the values of the
// process before the first document come back after the last.

#include "table/Cell.h"

namespace Query {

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

}  // namespace Query
