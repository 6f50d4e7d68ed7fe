#pragma once

// The wait cursor of an operation that runs to its end on the UI thread.
// Library code puts a CWaitCursor on the stack for the operation; the
// program installs a sink that shows the toolkit's wait cursor and restores
// the previous one. With no sink installed (tests, tools) nothing is shown.

#include "platform/Export.h"

class PLATFORM_API WaitCursorSink {
public:
    virtual ~WaitCursorSink() = default;
    // Calls nest: every Begin is followed by one End.
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Installs the process-wide sink (not owned; null removes it) and returns the
// one installed before.
PLATFORM_API WaitCursorSink* SetWaitCursorSink(WaitCursorSink* sink);

class PLATFORM_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    WaitCursorSink* m_pSink;  // the sink that got Begin
};
