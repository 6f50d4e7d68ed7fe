#pragma once

// The message boxes of the asset host: a Qt message box per message, with
// the buttons and icon the library asks for.

#include "platform/ui/MessageSink.h"

class HostMessageSink : public MessageSink {
public:
    int Show(const std::string& text, const std::string& caption, unsigned type) override;
};
