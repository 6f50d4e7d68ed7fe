#include "report/ui/CellDisplayGuard.h"

#include "table/Cell.h"

namespace Report {
namespace {

// Guards alive, and the values the process had before the first of them.
// The dialogs live on the user-interface thread only.
struct CellDisplaySaved {
    int guards = 0;
    int dispContent = 0;
    int drawMode = 0;
};

CellDisplaySaved& CellDisplayState()
{
    static CellDisplaySaved state;
    return state;
}

}  // namespace

CellDisplayGuard::CellDisplayGuard()
{
    CellDisplaySaved& s = CellDisplayState();
    if (s.guards++ == 0) {
        s.dispContent = CCell::m_nDispContent;
        s.drawMode = CCell::m_nDrawMode;
    }
    CCell::m_nDispContent = 1;
    CCell::m_nDrawMode = 2;
}

CellDisplayGuard::~CellDisplayGuard()
{
    CellDisplaySaved& s = CellDisplayState();
    if (--s.guards == 0) {
        CCell::m_nDispContent = s.dispContent;
        CCell::m_nDrawMode = s.drawMode;
    }
}

}  // namespace Report
