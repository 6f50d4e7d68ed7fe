#pragma once

// The report engine's progress callback over a text and a progress bar that
// the caller already shows; the same in both lines
// (common/progress/ProgressCallbacks.h).

#include "asset/commonlib/TessilonExport.h"
#include "common/progress/ProgressCallbacks.h"
#include "reportengine/ProgressCallback.h"

namespace Tessilon {
class ProgressCallbackSimpleImpl;
}

extern template class TESSILON_API ProgressCallbackSimpleOf<ProgressCallback, Tessilon::ProgressCallbackSimpleImpl>;

namespace Tessilon {

class TESSILON_API ProgressCallbackSimpleImpl
    : public ProgressCallbackSimpleOf<ProgressCallback, ProgressCallbackSimpleImpl> {
public:
    using ProgressCallbackSimpleOf::ProgressCallbackSimpleOf;
};

}  // namespace Tessilon
