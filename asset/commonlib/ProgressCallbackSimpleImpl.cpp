/*
 * Instantiates the callback template once, as the header's extern declaration requires.
 */
#include "asset/commonlib/ProgressCallbackSimpleImpl.h"

#include "common/progress/ProgressCallbacksImpl.h"

template class ProgressCallbackSimpleOf<ProgressCallback, Tessilon::ProgressCallbackSimpleImpl>;
