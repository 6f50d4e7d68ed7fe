#pragma once

// The table library's process-wide cell display, switched by a finance
// window for its lifetime: the values found at construction come back at
// destruction, on every path out of the window.

#include "table/Cell.h"

namespace Finance {

class CCellDisplay {
public:
    // -1 leaves a setting as it is.
    explicit CCellDisplay(int drawMode, int dispContent = -1)
        : m_nDrawMode(CCell::m_nDrawMode), m_nDispContent(CCell::m_nDispContent)
    {
        if (drawMode >= 0)
            CCell::m_nDrawMode = drawMode;
        if (dispContent >= 0)
            CCell::m_nDispContent = dispContent;
    }
    ~CCellDisplay()
    {
        CCell::m_nDrawMode = m_nDrawMode;
        CCell::m_nDispContent = m_nDispContent;
    }
    CCellDisplay(const CCellDisplay&) = delete;
    CCellDisplay& operator=(const CCellDisplay&) = delete;

private:
    int m_nDrawMode;
    int m_nDispContent;
};

}  // namespace Finance
