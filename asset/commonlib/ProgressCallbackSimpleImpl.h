#pragma once

// The report engine's progress callback over a text and a progress bar that
// the caller already shows and owns. It never reports a cancel request and
// dispatches no events. The range is the whole count (the old control kept
// only its low 16 bits).

#include "asset/commonlib/TessilonExport.h"
#include "reportengine/ProgressCallback.h"

class QProgressBar;
class QWidget;

namespace Tessilon {

class TESSILON_API ProgressCallbackSimpleImpl : public ProgressCallback {
public:
    // messageWindow shows its "text" property (a label, an edit, a button)
    // or, without one, its title; either may be null.
    ProgressCallbackSimpleImpl(QWidget* messageWindow, QProgressBar* bar);
    ~ProgressCallbackSimpleImpl() override;

    void SetRange(int range) override;
    void SetMessage(const char* text) override;
    void StepIt() override;
    int CheckCancel() override;

private:
    QWidget* m_pMessageWindow;
    QProgressBar* m_pBar;
};

}  // namespace Tessilon
