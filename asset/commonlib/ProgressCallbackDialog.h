#pragma once

// The report engine's progress callback over a progress window of the asset
// line, which it creates with the main window as its owner and frees with itself (the owner
// is then enabled again).

#include <memory>

#include "asset/commonlib/TessilonExport.h"
#include "reportengine/ProgressCallback.h"

namespace Tessilon {

class CProgressDlg;

class TESSILON_API ProgressCallbackDialog : public ProgressCallback {
public:
    explicit ProgressCallbackDialog(const char* title);
    ~ProgressCallbackDialog() override;

    // Range 0..range, step 1.
    void SetRange(int range) override;
    void SetMessage(const char* text) override;
    void StepIt() override;
    int CheckCancel() override;
    void DisableCancel() override;

    CProgressDlg* GetDialog() const { return m_pDialog.get(); }

private:
    std::shared_ptr<CProgressDlg> m_pDialog;
};

}  // namespace Tessilon
