#pragma once

// The wait cursor of platform/ui/WaitCursor.h over Qt's override cursor.

#include "platform/ui/WaitCursor.h"
#include "platform/ui/qt/UiQtExport.h"

class PLATFORM_UIQT_API QtWaitCursorSink : public WaitCursorSink {
public:
    void Begin() override;
    void End() override;
};
