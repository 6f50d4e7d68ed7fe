/*
 * Carries commands and notifications from a child widget to the hook that owns it. Both send
 * functions look the owner up through the parent chain on each call, so reparenting or changing a
 * hook takes effect at the next send. Explicit hooks are stored on the widget as an integer
 * property holding the pointer, which does not keep the hook alive.
 */
#include "platform/ui/qt/CommandHook.h"

#include <QVariant>
#include <QWidget>

namespace {

// Kept as a dynamic property so that the hook dies with nothing to clean up
// when the widget goes.
constexpr const char* kCommandHookProperty = "zkCommandHook";

CommandHook* ExplicitHook(const QWidget* widget)
{
    const QVariant value = widget->property(kCommandHookProperty);
    if (!value.isValid())
        return nullptr;
    return reinterpret_cast<CommandHook*>(value.value<quintptr>());
}

unsigned ControlId(const QWidget* widget)
{
    bool ok = false;
    // An objectName of "1024" gives 1024; an empty or non-numeric one gives 0.
    const unsigned id = widget->objectName().toUInt(&ok);
    return ok ? id : 0;
}

} // namespace

CommandHook::~CommandHook() = default;

bool CommandHook::OnChildCommand(QWidget*, unsigned, int)
{
    return false;
}

long CommandHook::OnChildNotify(const NotifyHeader&, void*)
{
    return 0;
}

void SetCommandHook(QWidget* widget, CommandHook* hook)
{
    if (!widget)
        return;
    if (hook)
        widget->setProperty(kCommandHookProperty, QVariant::fromValue(reinterpret_cast<quintptr>(hook)));
    else
        widget->setProperty(kCommandHookProperty, QVariant());
}

CommandHook* FindCommandHook(QWidget* from)
{
    if (!from)
        return nullptr;
    // Only an explicit hook counts on the starting widget, so one that implements CommandHook
    // itself still reports to an ancestor.
    if (CommandHook* own = ExplicitHook(from))
        return own;
    for (QWidget* w = from->parentWidget(); w; w = w->parentWidget()) {
        if (CommandHook* hook = ExplicitHook(w))
            return hook;
        // Tested second, so an ancestor's explicit hook wins over its own implementation.
        if (auto* hook = dynamic_cast<CommandHook*>(w))
            return hook;
    }
    return nullptr;
}

bool SendCommandToOwner(QWidget* from, unsigned id, int code)
{
    CommandHook* hook = FindCommandHook(from);
    return hook && hook->OnChildCommand(from, id, code);
}

long SendNotifyToOwner(QWidget* from, int code, void* record)
{
    CommandHook* hook = FindCommandHook(from);
    if (!hook)
        return 0;
    NotifyHeader header;
    header.from = from;
    header.idFrom = from ? ControlId(from) : 0;
    header.code = code;
    return hook->OnChildNotify(header, record);
}
