#pragma once

// How a child window tells its owner what happened: a command with the
// child's control ID or a notification code (what WM_COMMAND carried), and a
// notification with a record the owner may read and answer (what WM_NOTIFY
// carried). The owner is the nearest ancestor widget that implements
// CommandHook, or a hook set on a widget explicitly, which popups use since
// their Qt parent is not the window they report to. The numbers are the
// system's own; the record's type is fixed by the notification code.

#include "platform/ui/qt/UiQtExport.h"

class QWidget;

struct PLATFORM_UIQT_API NotifyHeader {
    QWidget* from = nullptr;
    unsigned idFrom = 0;
    int code = 0;
};

class PLATFORM_UIQT_API CommandHook {
public:
    virtual ~CommandHook();
    // A command or notification code from the child `from`; true when
    // handled.
    virtual bool OnChildCommand(QWidget* from, unsigned id, int code);
    // A notification; header.code tells the record's type (null when the
    // code carries none). The reply is the notification's result.
    virtual long OnChildNotify(const NotifyHeader& header, void* record);
};

// Makes `hook` the owner `widget` reports to, ahead of its ancestors; null
// removes it. The hook must outlive the widget or be removed first.
PLATFORM_UIQT_API void SetCommandHook(QWidget* widget, CommandHook* hook);

// The owner `from` reports to: its own explicit hook, else the nearest
// ancestor's explicit hook or the nearest ancestor implementing CommandHook.
// Null when there is none.
PLATFORM_UIQT_API CommandHook* FindCommandHook(QWidget* from);

// Sends a command to the owner; false when there is no owner or it did not
// handle it.
PLATFORM_UIQT_API bool SendCommandToOwner(QWidget* from, unsigned id, int code = 0);

// Sends a notification to the owner with `from`'s control ID (its
// objectName as a number, else 0); 0 when there is no owner.
PLATFORM_UIQT_API long SendNotifyToOwner(QWidget* from, int code, void* record = nullptr);
