#pragma once

// A window message of the original sent to a window of ours: the message
// number with its two arguments, delivered at once (QCoreApplication::
// sendEvent) to the receiver, whose event() answers it. Pointers carried in
// wParam or lParam are valid only during the call.

#include <cstdint>

#include <QEvent>

#include "platform/ui/qt/UiQtExport.h"

class QObject;

class PLATFORM_UIQT_API WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    ~WindowMessageEvent() override;

    // The one event type of every window message in the process.
    static QEvent::Type EventType();

    unsigned Message() const { return m_nMessage; }
    std::uintptr_t WParam() const { return m_wParam; }
    std::intptr_t LParam() const { return m_lParam; }
    // What the receiver answers; 0 unless it sets one.
    void SetResult(std::intptr_t result) { m_result = result; }
    std::intptr_t Result() const { return m_result; }

private:
    unsigned m_nMessage;
    std::uintptr_t m_wParam;
    std::intptr_t m_lParam;
    std::intptr_t m_result = 0;
};

// Sends the message to the receiver and returns its answer; 0 without a
// receiver or when the receiver does not take the event.
PLATFORM_UIQT_API std::intptr_t SendWindowMessage(QObject* receiver, unsigned message, std::uintptr_t wParam = 0,
                                                  std::intptr_t lParam = 0);
