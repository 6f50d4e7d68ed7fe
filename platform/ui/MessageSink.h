#pragma once

// The library-side message box. Library code calls MessageBox with the text,
// the caption and the button and icon flags of the original; the program
// installs a sink that shows a real dialog, tests install a RecordingMessageSink
// that answers as scripted and keeps every message for assertions. With no
// sink installed a message goes to stderr and is answered with its default
// button.

#include <deque>
#include <string>
#include <vector>

#include "platform/Export.h"

// Button sets and icons, as the original's flags.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class PLATFORM_API MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the message and returns the button chosen.
    virtual int Show(const std::string& text, const std::string& caption, unsigned type) = 0;
};

// The answer a dialog gives when its default button is taken.
PLATFORM_API int DefaultAnswer(unsigned type);

// Installs the process-wide sink (not owned; null removes it) and returns the
// one installed before.
PLATFORM_API MessageSink* SetMessageSink(MessageSink* sink);
PLATFORM_API MessageSink* GetMessageSink();

// The message box of the library code. An empty caption means the program's
// own title.
PLATFORM_API int MessageBox(const std::string& text, const std::string& caption = {},
                            unsigned type = MB_OK);

// A sink for tests: records every message; answers with the scripted answers
// in turn, then with each message's default answer. Installs itself for its
// lifetime and puts the previous sink back when destroyed.
class PLATFORM_API RecordingMessageSink : public MessageSink {
public:
    struct Message {
        std::string text;
        std::string caption;
        unsigned type;
    };

    RecordingMessageSink();
    ~RecordingMessageSink() override;
    RecordingMessageSink(const RecordingMessageSink&) = delete;
    RecordingMessageSink& operator=(const RecordingMessageSink&) = delete;

    int Show(const std::string& text, const std::string& caption, unsigned type) override;

    void Answer(int answer) { m_answers.push_back(answer); }
    const std::vector<Message>& Messages() const { return m_messages; }
    // The texts alone, for compact assertions.
    std::vector<std::string> Texts() const;
    void Clear() { m_messages.clear(); }

private:
    MessageSink* m_previous;
    std::deque<int> m_answers;
    std::vector<Message> m_messages;
};
