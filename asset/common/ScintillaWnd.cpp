/*
 * Fixes the shared editor core's options for the asset modules at construction, and forwards DLL
 * loading to the core so that callers reach it through the exported class.
 */
#include "asset/common/ScintillaWnd.h"

namespace Corvasse {

namespace {

ScintillaCore::ScintillaOptions AssetEditorOptions()
{
    ScintillaCore::ScintillaOptions options;
    options.bindAccelerators = false;
    options.saveTrailingNul = true;
    return options;
}

}  // namespace

CScintillaWnd::CScintillaWnd() : CScintillaWndCore(AssetEditorOptions()) {}

CScintillaWnd::~CScintillaWnd() = default;

void* CScintillaWnd::LoadScintillaDll(const char* path)
{
    return CScintillaWndCore::LoadScintillaDll(path);
}

}  // namespace Corvasse
