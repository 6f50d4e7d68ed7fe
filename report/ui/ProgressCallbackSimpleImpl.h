#pragma once

// The report engine's progress callback over a text and a progress bar that
// the caller already shows; the same in both lines
// (common/progress/ProgressCallbacks.h).

#include "common/progress/ProgressCallbacks.h"
#include "report/ReportExport.h"
#include "reportengine/ProgressCallback.h"

namespace Report {
class ProgressCallbackSimpleImpl;
}

extern template class REPORT_API ProgressCallbackSimpleOf<ProgressCallback, Report::ProgressCallbackSimpleImpl>;

namespace Report {

class REPORT_API ProgressCallbackSimpleImpl
    : public ProgressCallbackSimpleOf<ProgressCallback, ProgressCallbackSimpleImpl> {
public:
    using ProgressCallbackSimpleOf::ProgressCallbackSimpleOf;
};

}  // namespace Report
