/*
 * Carries a window message in a QEvent to the receiver by a direct call and returns the answer
 * left in it.
 */
#include "platform/ui/qt/WindowMessageEvent.h"

#include <QCoreApplication>

WindowMessageEvent::WindowMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
    : QEvent(EventType()), m_nMessage(message), m_wParam(wParam), m_lParam(lParam)
{
}

WindowMessageEvent::~WindowMessageEvent() = default;

QEvent::Type WindowMessageEvent::EventType()
{
    // registerEventType hands out a new number at each call, so it is asked once.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

std::intptr_t SendWindowMessage(QObject* receiver, unsigned message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!receiver)
        return 0;
    WindowMessageEvent event(message, wParam, lParam);
    event.setAccepted(false);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result();
}
