#pragma once

// The report engine's progress callback over a progress window of the asset
// line, owned by the program's main window, which stays disabled while the
// callback lives.

#include "asset/commonlib/TessilonExport.h"
#include "common/progress/ProgressCallbacks.h"
#include "reportengine/ProgressCallback.h"

namespace Tessilon {
class CProgressDlg;
}

extern template class TESSILON_API ProgressCallbackDialogOf<ProgressCallback, Tessilon::CProgressDlg>;

namespace Tessilon {

class TESSILON_API ProgressCallbackDialog : public ProgressCallbackDialogOf<ProgressCallback, CProgressDlg> {
public:
    explicit ProgressCallbackDialog(const char* title);
};

}  // namespace Tessilon
