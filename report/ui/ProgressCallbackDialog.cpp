/*
 * Instantiates the shared dialog callback for this library once and passes a null owner with the
 * given title.
 */
#include "report/ui/ProgressCallbackDialog.h"

#include "common/progress/ProgressCallbacksImpl.h"
#include "report/ui/ProgressDlg.h"

template class ProgressCallbackDialogOf<ProgressCallback, Report::CProgressDlg>;

namespace Report {

ProgressCallbackDialog::ProgressCallbackDialog(const char* title)
    : ProgressCallbackDialogOf(title, nullptr)
{
}

}  // namespace Report
