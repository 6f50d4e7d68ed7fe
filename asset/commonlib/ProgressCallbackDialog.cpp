/*
 * Holds the instantiation that the header's extern template declaration relies on, and looks up
 * the owner window at construction.
 */
#include "asset/commonlib/ProgressCallbackDialog.h"

#include "asset/commonlib/ProgressDlg.h"
#include "common/progress/ProgressCallbacksImpl.h"

template class ProgressCallbackDialogOf<ProgressCallback, Tessilon::CProgressDlg>;

namespace Tessilon {

ProgressCallbackDialog::ProgressCallbackDialog(const char* title)
    : ProgressCallbackDialogOf(title, FindProgressMainWindow())
{
}

}  // namespace Tessilon
