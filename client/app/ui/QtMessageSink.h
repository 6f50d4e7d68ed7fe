#pragma once

// The message sink of the running client: every message box of the library
// code becomes a Qt message box with the original's buttons and icon, over
// the active window. Messages without a caption carry the application
// title "报表录入端".

#include "platform/ui/MessageSink.h"

class QtMessageSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
};
