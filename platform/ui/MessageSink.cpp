/*
 * Hands each message to the installed sink, or prints it to stderr and answers with the default
 * button. The recording sink installs itself, stores each message before answering, and falls back
 * to the same default once its scripted answers run out.
 */
#include "platform/ui/MessageSink.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<MessageSink*> g_sink{nullptr};
}

int DefaultAnswer(unsigned type)
{
    // Each table is indexed by button set and holds the answer for one default position: MB_YESNO
    // | MB_DEFBUTTON2 is 0x104, so set is 4 and second[4] gives IDNO. Sets with fewer buttons
    // repeat their last one.
    static const int first[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    static const int second[] = {IDOK, IDCANCEL, IDRETRY, IDNO, IDNO, IDCANCEL};
    static const int third[] = {IDOK, IDCANCEL, IDIGNORE, IDCANCEL, IDNO, IDCANCEL};
    unsigned set = type & MB_TYPEMASK;
    // The mask lets through 0 to 15, but the tables have only six entries.
    if (set > MB_RETRYCANCEL)
        return IDOK;
    if (type & MB_DEFBUTTON3)
        return third[set];
    if (type & MB_DEFBUTTON2)
        return second[set];
    return first[set];
}

MessageSink* SetMessageSink(MessageSink* sink)
{
    return g_sink.exchange(sink);
}

MessageSink* GetMessageSink()
{
    return g_sink.load();
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type)
{
    if (MessageSink* sink = g_sink.load())
        return sink->Show(text, caption, type);
    std::fprintf(stderr, "%s%s%s\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str());
    return DefaultAnswer(type);
}

RecordingMessageSink::RecordingMessageSink() : m_previous(SetMessageSink(this)) {}

RecordingMessageSink::~RecordingMessageSink()
{
    SetMessageSink(m_previous);
}

int RecordingMessageSink::Show(const std::string& text, const std::string& caption, unsigned type)
{
    m_messages.push_back({text, caption, type});
    if (m_answers.empty())
        return DefaultAnswer(type);
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

std::vector<std::string> RecordingMessageSink::Texts() const
{
    std::vector<std::string> texts;
    for (const auto& m : m_messages)
        texts.push_back(m.text);
    return texts;
}
