/*
 * Hands the client's two option choices to the shared editor core's constructor, which is all this
 * class adds here.
 */
#include "client/tableviews/ScintillaWnd.h"

namespace Quarne {

namespace {

ScintillaCore::ScintillaOptions ClientEditorOptions()
{
    ScintillaCore::ScintillaOptions options;
    options.bindAccelerators = true;
    options.saveTrailingNul = false;
    return options;
}

}  // namespace

CScintillaWnd::CScintillaWnd() : CScintillaWndCore(ClientEditorOptions()) {}

}  // namespace Quarne
