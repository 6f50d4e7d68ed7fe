/*
 * Holds the one explicit instantiation behind the header's extern template declaration.
 */
#include "report/ui/ProgressCallbackSimpleImpl.h"

#include "common/progress/ProgressCallbacksImpl.h"

template class ProgressCallbackSimpleOf<ProgressCallback, Report::ProgressCallbackSimpleImpl>;
