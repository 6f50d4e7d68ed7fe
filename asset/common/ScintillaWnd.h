#pragma once

// The asset modules' source editor window: the shared editor core, binding
// no keys (the host binds the command handlers it wants) and saving files
// with the one NUL byte after the text that the asset line's files have
// always carried. Either line's file loads here with or without it.

#include "asset/common/CorvasseExport.h"
#include "common/scintilla/ScintillaWndCore.h"

namespace Corvasse {

class CORVASSE_API CScintillaWnd : public ScintillaCore::CScintillaWndCore {
public:
    static constexpr int CP_CHINESE_SIMPLIFIED = 936;

    CScintillaWnd();
    ~CScintillaWnd() override;

    static void* LoadScintillaDll(const char* path = nullptr);
    // The name the asset modules call the text search by.
    int FindTextA(const char* text, int start, int end, int flags) { return FindText(text, start, end, flags); }
};

}  // namespace Corvasse
