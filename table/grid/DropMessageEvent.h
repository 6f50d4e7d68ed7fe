#pragma once

// The drop messages as events sent to a widget (OleDragDrop.h); used only
// inside the grid windows' sources.

#include <QEvent>

struct COleDropInfo;

class DropMessageEvent : public QEvent {
public:
    DropMessageEvent(unsigned message, COleDropInfo* info) : QEvent(EventType()), m_nMessage(message), m_pInfo(info) {}
    static QEvent::Type EventType();

    unsigned m_nMessage;
    COleDropInfo* m_pInfo;
    long m_nReply = 0;
    bool m_bHandled = false;
};
