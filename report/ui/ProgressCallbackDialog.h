#pragma once

// The report engine's progress callback over a progress window of the client
// line. The window has no owner: the main window stays usable, and the
// command router holds other commands off while one runs.

#include "common/progress/ProgressCallbacks.h"
#include "report/ReportExport.h"
#include "reportengine/ProgressCallback.h"

namespace Report {
class CProgressDlg;
}

extern template class REPORT_API ProgressCallbackDialogOf<ProgressCallback, Report::CProgressDlg>;

namespace Report {

class REPORT_API ProgressCallbackDialog : public ProgressCallbackDialogOf<ProgressCallback, CProgressDlg> {
public:
    explicit ProgressCallbackDialog(const char* title);
};

}  // namespace Report
