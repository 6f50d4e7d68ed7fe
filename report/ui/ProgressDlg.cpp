#include "report/ui/ProgressDlg.h"

#include "common/progress/ProgressDialogCoreImpl.h"

template class ProgressDialogCore<Report::CProgressDlg>;

namespace Report {

const char* CProgressDlg::CaptionText(unsigned captionId)
{
    // String 110 is the library's only caption; a missing one reads the same.
    if (captionId == 110)
        return "正在";
    return "正在";
}

}  // namespace Report
