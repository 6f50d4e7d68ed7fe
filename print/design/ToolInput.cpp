/*
 * Passes capture releases and cursor changes to one shared sink, dropping them while none is set.
 */
#include "print/design/ToolInput.h"

namespace ZelkorPrint {

namespace {
ToolInputSink* g_toolInputSink = nullptr;
}

// The sink before is returned so that a caller can restore it.
ToolInputSink* SetToolInputSink(ToolInputSink* sink)
{
    ToolInputSink* before = g_toolInputSink;
    g_toolInputSink = sink;
    return before;
}

void ReleaseToolCapture()
{
    if (g_toolInputSink)
        g_toolInputSink->ReleaseCapture();
}

void SetToolCursor(int cursor)
{
    if (g_toolInputSink)
        g_toolInputSink->SetCursor(cursor);
}

} // namespace ZelkorPrint
