#pragma once

// The frame's bars, actions, panes and windows carry their resource or
// command id as object name, so the router and the tests find them by id.

#include <QString>

inline QString FrameObjectName(unsigned id)
{
    return QString::number(id);
}
