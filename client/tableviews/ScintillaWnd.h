#pragma once

// The client's source editor window: the shared editor core with the
// client's accelerator table (bookmarks on Ctrl+F2, F2 and Shift+F2, find
// on Ctrl+F and Ctrl+F3, replace on Ctrl+H, F3 and Shift+F3 to search on)
// and files saved as their text alone, without the NUL byte the asset
// line's files end with.

#include "common/scintilla/ScintillaWndCore.h"

namespace Quarne {

class CScintillaWnd : public ScintillaCore::CScintillaWndCore {
public:
    CScintillaWnd();
};

}  // namespace Quarne
