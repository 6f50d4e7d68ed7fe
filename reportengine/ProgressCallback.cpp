/*
 * Holds the progress sink's default behaviour: withdrawing cancellation does nothing.
 */
#include "reportengine/ProgressCallback.h"

ProgressCallback::~ProgressCallback() = default;

void ProgressCallback::DisableCancel() {}
