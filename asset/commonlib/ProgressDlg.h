#pragma once

// The progress window of the asset line: its caption strings and its height.
// Everything else, and the calling protocol, is shared with the other line
// (common/progress/ProgressDialogCore.h).

#include "asset/commonlib/TessilonExport.h"
#include "common/progress/ProgressDialogCore.h"

namespace Tessilon {
class CProgressDlg;
}

extern template class TESSILON_API ProgressDialogCore<Tessilon::CProgressDlg>;

namespace Tessilon {

class TESSILON_API CProgressDlg : public ProgressDialogCore<CProgressDlg> {
public:
    using ProgressDialogCore::ProgressDialogCore;

    static constexpr unsigned kDefaultCaption = 104;
    static constexpr int kHeightDlu = 83;
    // The title of a caption id: its built-in string, or "正在..." when there
    // is none.
    static const char* CaptionText(unsigned captionId);
};

}  // namespace Tessilon
