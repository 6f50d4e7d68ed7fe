/*
 * Tells the installed sink when a wait begins and ends, remembering the sink so that both calls
 * reach the same one.
 */
#include "platform/ui/WaitCursor.h"

#include <atomic>

namespace {
std::atomic<WaitCursorSink*> g_waitCursorSink{nullptr};
}

WaitCursorSink* SetWaitCursorSink(WaitCursorSink* sink)
{
    return g_waitCursorSink.exchange(sink);
}

CWaitCursor::CWaitCursor() : m_pSink(g_waitCursorSink.load())
{
    if (m_pSink)
        m_pSink->Begin();
}

CWaitCursor::~CWaitCursor()
{
    if (m_pSink)
        m_pSink->End();
}
