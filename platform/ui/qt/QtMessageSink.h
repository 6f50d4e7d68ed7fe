#pragma once

// The message sink of a running program: every message box of the library
// code becomes a Qt message box with the original's buttons and icon, over
// the active window. Messages without a caption carry the program's title:
// the one given, else the application's name.

#include <string>

#include "platform/ui/MessageSink.h"
#include "platform/ui/qt/UiQtExport.h"

class PLATFORM_UIQT_API QtMessageSink : public MessageSink {
public:
    explicit QtMessageSink(std::string title = {}) : m_strTitle(std::move(title)) {}
    int Show(const std::string& text, const std::string& caption, unsigned type) override;

private:
    std::string m_strTitle;
};
