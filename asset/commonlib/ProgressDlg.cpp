#include "asset/commonlib/ProgressDlg.h"

#include "common/progress/ProgressDialogCoreImpl.h"

template class ProgressDialogCore<Tessilon::CProgressDlg>;

namespace Tessilon {

const char* CProgressDlg::CaptionText(unsigned captionId)
{
    (void)captionId;  // the library has no caption strings of its own
    return "正在...";
}

}  // namespace Tessilon
