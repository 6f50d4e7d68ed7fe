/*
 * Runs a child program and hands its output to a sink while the caller's window stays responsive.
 * Run makes the pipes, spawns the child and then loops on the calling thread: it pumps Qt events,
 * looks at the stop flag, polls the pipes and lets DrainOnce read them. Text passes through a
 * RedirectTextDecoder and RedirectDisplayText before the sink; with a raw sink, standard output
 * goes there byte for byte and the error output travels through a pipe of its own. Stop merely
 * sets the flag, and the loop then ends the child through Terminate.
 */
#include "asset/commonlib/maintenance/Redirect.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

extern char** environ;

namespace Tessilon {

namespace {

constexpr std::size_t kRedirectChunk = 8191;
constexpr const char kPausePrompt[] = "Press any key to continue . . .";

// Setting the descriptor to -1 makes a second call harmless, so the failure paths of Run can close
// descriptors that were never opened or are closed already.
void RedirectClose(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Length of the character starting at text[at], or 0 when its bytes run
// past the end.
std::size_t RedirectCharLength(const char* text, std::size_t size, std::size_t at, CRedirect::Encoding encoding)
{
    // The value 0 tells RedirectTextDecoder::Take to wait for more bytes. In UTF-8, E4 B8 at the
    // end of the data gives length 3 with two bytes present, so 0; once AD follows, the result is
    // 3.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (encoding == CRedirect::Encoding::Utf8) {
        if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        // A continuation byte out of place or an invalid lead stays one
        // byte of its own; the text keeps it as it is.
        for (std::size_t i = 1; i < length && at + i < size; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return 1;
    } else if (Text::IsGbkLeadByte(lead)) {
        // The second byte decides between two and four bytes, so a lead byte at the very end has
        // to wait for it.
        if (at + 1 >= size)
            return 0;
        const auto second = static_cast<unsigned char>(text[at + 1]);
        // A digit 0x30 to 0x39 as second byte marks a four-byte GB18030 character; two-byte
        // characters have no such second byte.
        length = (second >= 0x30 && second <= 0x39) ? 4 : 2;
    }
    return at + length <= size ? length : 0;
}

}  // namespace

OutputStream::~OutputStream() = default;

// Carriage returns are dropped, so "\r\n" gives one line break. The text goes in at the end
// wherever the user has put the cursor.
void AppendToEdit(QPlainTextEdit* edit, const std::string& text)
{
    if (!edit || text.empty())
        return;
    QString chunk = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    chunk.remove(QLatin1Char('\r'));
    QTextCursor cursor = edit->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(chunk);
    // textCursor() returned a copy, so the edit's own cursor moves to the end only here, which
    // ensureCursorVisible relies on.
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    if (QScrollBar* bar = edit->verticalScrollBar())
        bar->setValue(bar->maximum());
}

EditCtrlRedirect::EditCtrlRedirect(QPlainTextEdit* edit) : m_pEdit(edit) {}

void EditCtrlRedirect::SetEdit(QPlainTextEdit* edit)
{
    m_pEdit = edit;
}

void EditCtrlRedirect::Write(const char* text)
{
    AppendToEdit(m_pEdit.data(), text ? text : "");
}

// Output and errors share the one window, in the order they arrive.
void EditCtrlRedirect::WriteError(const char* text)
{
    Write(text);
}

IOStreamRedirect::IOStreamRedirect(std::ostream* stream, QPlainTextEdit* edit) : m_pStream(stream), m_window(edit) {}

// This form stops at the first zero byte, so binary output has to take WriteBytes, which goes by
// the size.
void IOStreamRedirect::Write(const char* text)
{
    if (m_pStream && text)
        *m_pStream << text;
}

void IOStreamRedirect::WriteBytes(const char* data, std::size_t size)
{
    if (m_pStream)
        m_pStream->write(data, static_cast<std::streamsize>(size));
}

// Errors go to the window and not to the stream, so they do not mix with the data written there.
void IOStreamRedirect::WriteError(const char* text)
{
    m_window.Write(text);
}

// Backspaces become spaces, and the chunk is cut from the pause prompt to its end, as nobody can
// press a key for the child.
std::string RedirectDisplayText(std::string chunk)
{
    for (char& c : chunk)
        if (c == '\b')
            c = ' ';
    const std::size_t prompt = chunk.find(kPausePrompt);
    if (prompt != std::string::npos)
        chunk.erase(prompt);
    return chunk;
}

// The bytes of a character cut by the end of a read stay in m_pending and lead the next call's
// data. In GBK, a read ending in D6 keeps that byte; when D0 comes first in the next read, both
// are converted together.
std::string RedirectTextDecoder::Take(const char* data, std::size_t size)
{
    m_pending.append(data, size);
    std::size_t whole = 0;
    while (whole < m_pending.size()) {
        const std::size_t length = RedirectCharLength(m_pending.data(), m_pending.size(), whole, m_encoding);
        if (length == 0)
            break;
        whole += length;
    }
    std::string text = m_pending.substr(0, whole);
    m_pending.erase(0, whole);
    return m_encoding == CRedirect::Encoding::Gbk ? Text::GbkToUtf8(text) : text;
}

// Called at the end of a pipe, when no more bytes can complete a character: the remainder is given
// out as it stands and m_pending is left empty.
std::string RedirectTextDecoder::Flush()
{
    std::string rest;
    rest.swap(m_pending);
    return m_encoding == CRedirect::Encoding::Gbk ? Text::GbkToUtf8(rest) : rest;
}

// One pipe of the child and what has been read of it.
struct CRedirect::Reader {
    // A value of -1 marks a pipe that is closed or was not made; the loops in Run skip it.
    int fd = -1;
    bool error = false;  // the child's error output of a raw run
    // Each pipe has its own decoder, so half a character from one is not joined to bytes of the
    // other.
    RedirectTextDecoder decoder;
};

// A null workingFolder becomes an empty text, which leaves the child in the host's current folder.
CRedirect::CRedirect(std::vector<std::string> arguments, OutputStream* sink, const char* workingFolder)
    : m_pSink(sink), m_arguments(std::move(arguments)), m_strWorkingFolder(workingFolder ? workingFolder : "")
{
}

CRedirect::~CRedirect() = default;

// Run sees the flag at its next turn, after at most one poll interval when the child is silent.
// Run does not clear it, so a request made beforehand ends the child on the first turn.
void CRedirect::Stop()
{
    m_bStopRequest = true;
}

void CRedirect::AppendText(const char* text)
{
    if (m_pSink)
        m_pSink->Write(text);
}

// The error number is a parameter because closing descriptors or calling the sink may change
// errno; callers save it first.
void CRedirect::ShowLastError(const char* text, int error)
{
    if (!m_pSink)
        return;
    std::string system = ::strerror(error);
    if (system.empty() || system.rfind("Unknown error", 0) == 0)
        system = "未知错误。";
    m_pSink->WriteError((std::string(text) + "\r\n" + system + "\r\n").c_str());
}

// The events handled here may include the click that calls Stop, which is how a user can cancel
// while Run holds the thread. Without a Qt application there is nothing to pump.
void CRedirect::PeekAndPump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Reads what the pipe holds now; false when nothing was there.
bool CRedirect::DrainOnce(Reader& reader, bool raw, int& result)
{
    char buffer[kRedirectChunk + 1];
    const ssize_t got = ::read(reader.fd, buffer, kRedirectChunk);
    if (got < 0) {
        // The pipes do not block, so EAGAIN just means that no data has come yet.
        if (errno == EAGAIN || errno == EINTR)
            return false;
        ShowLastError("读取文件失败", errno);
        // The value -4 ends the loop in Run, which then kills the child.
        result = -4;
        RedirectClose(reader.fd);
        return false;
    }
    // A read of zero bytes means that the write ends are closed. The decoder may still hold part
    // of a character, which is given out before the pipe is closed.
    if (got == 0) {
        const std::string rest = reader.decoder.Flush();
        if (!rest.empty() && m_pSink)
            reader.error ? m_pSink->WriteError(rest.c_str()) : m_pSink->Write(RedirectDisplayText(rest).c_str());
        RedirectClose(reader.fd);
        return false;
    }
    // Raw bytes bypass the decoder and the display changes, either of which would alter a file
    // being written.
    if (raw) {
        m_pRawSink->WriteBytes(buffer, static_cast<std::size_t>(got));
        return true;
    }
    const std::string text = RedirectDisplayText(reader.decoder.Take(buffer, static_cast<std::size_t>(got)));
    if (!text.empty() && m_pSink)
        reader.error ? m_pSink->WriteError(text.c_str()) : m_pSink->Write(text.c_str());
    return true;
}

// Turns a waitpid status into Run's result: 0 for exit code 0, -7 for another exit code, -8 for an
// end by a signal. For example, exit code 2 is reported in the message while the caller gets -7.
int CRedirect::Finish(int status)
{
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        if (code == 0)
            return 0;
        if (m_pSink)
            m_pSink->WriteError(Format("程序返回错误代码%d。", code).c_str());
        return -7;
    }
    if (m_pSink)
        m_pSink->WriteError(Format("程序异常结束，信号%d。", WIFSIGNALED(status) ? WTERMSIG(status) : 0).c_str());
    return -8;
}

// Ends the child: SIGTERM, and SIGKILL when the grace time has passed.
int CRedirect::Terminate()
{
    int status = 0;
    // ESRCH is no failure here: the process is gone, and the waiting below deals with it.
    if (::kill(m_nPid, SIGTERM) != 0 && errno != ESRCH) {
        const int error = errno;
        ::kill(m_nPid, SIGKILL);
        ::waitpid(m_nPid, &status, 0);
        ShowLastError("结束程序错误。", error);
        return -6;
    }
    // The grace time is counted in steps of 10 milliseconds, so a value of 3000 allows 300 looks
    // at the child. Events are not pumped meanwhile.
    for (unsigned long waited = 0; waited < m_nKillGrace; waited += 10) {
        if (::waitpid(m_nPid, &status, WNOHANG) == m_nPid) {
            ShowLastError("用户取消。", 0);
            return -5;
        }
        ::usleep(10000);
    }
    ::kill(m_nPid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block; it also collects the child, which would
    // otherwise stay as a zombie. A signal to the host merely repeats it.
    while (::waitpid(m_nPid, &status, 0) < 0 && errno == EINTR) {
    }
    ShowLastError("用户取消。", 0);
    return -5;
}

// Returns 0 on success, -1 when no pipe could be made, -2 when the child could not be started, -3
// when polling or waiting failed, -4 when reading failed, -5 after a cancel, -6 when the child
// could not be signalled, -7 for a non-zero exit code and -8 for an end by a signal. It blocks
// until the child has ended, although events are handled meanwhile.
int CRedirect::Run()
{
    if (m_arguments.empty() || m_arguments.front().empty()) {
        ShowLastError("创建进程错误。", ENOENT);
        return -2;
    }
    // Without a raw sink the child's descriptors 1 and 2 share one pipe, which keeps output and
    // errors in the order written.
    const bool raw = m_pRawSink != nullptr;
    int output[2] = {-1, -1};
    int error[2] = {-1, -1};
    // O_CLOEXEC keeps these descriptors out of started programs; the child gets just the copies
    // made by the file actions below.
    if (::pipe2(output, O_CLOEXEC) != 0 || (raw && ::pipe2(error, O_CLOEXEC) != 0)) {
        const int why = errno;
        RedirectClose(output[0]);
        RedirectClose(output[1]);
        ShowLastError("创建管道错误。", why);
        return -1;
    }
    // With /dev/null a child that reads its input meets the end at once instead of waiting for the
    // host's own input.
    const std::string input = m_strInputFile.empty() ? std::string("/dev/null") : m_strInputFile;
    int inputFd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd < 0) {
        const int why = errno;
        for (int* fd : {&output[0], &output[1], &error[0], &error[1]})
            RedirectClose(*fd);
        ShowLastError("创建进程错误。", why);
        return -2;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in this order, and a copy made by dup2 does not carry
    // close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, raw ? error[1] : output[1], 2);
    // This copy comes after the standard three because its number may be that of a pipe or the
    // input in the child, which have been copied by then. Numbers up to 2 are refused so that it
    // cannot replace a standard stream.
    if (m_nInheritedFd >= 0 && m_nInheritedChildFd > 2)
        posix_spawn_file_actions_adddup2(&actions, m_nInheritedFd, m_nInheritedChildFd);
    // The input file was opened in the host, so a relative path to it does not depend on this
    // folder.
    if (!m_strWorkingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, m_strWorkingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals and the signal mask pass on to a started program. Defaults and an empty mask
    // let SIGTERM from Terminate take effect even if the host ignores or blocks it.
    for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    // The pointers lead into m_arguments, which must stay unchanged until the spawn; the list ends
    // with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : m_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // The error number is the return value, not errno. A program name without a slash is looked up
    // on PATH.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    RedirectClose(inputFd);
    // The host must give up its copies of the write ends, or reading would never report the end of
    // the output.
    RedirectClose(output[1]);
    RedirectClose(error[1]);
    if (spawned != 0) {
        RedirectClose(output[0]);
        RedirectClose(error[0]);
        ShowLastError("创建进程错误。", spawned);
        return -2;
    }
    m_nPid = pid;

    Reader readers[2];
    readers[0].fd = output[0];
    readers[1].fd = error[0];
    readers[1].error = true;
    readers[0].decoder = RedirectTextDecoder(m_encoding);
    readers[1].decoder = RedirectTextDecoder(m_encoding);
    // DrainOnce must return when a pipe is empty; a blocking read would hold up the events and the
    // stop flag.
    for (Reader& reader : readers)
        if (reader.fd >= 0)
            ::fcntl(reader.fd, F_SETFL, ::fcntl(reader.fd, F_GETFL) | O_NONBLOCK);

    int result = 1;  // still running
    int status = 0;
    while (result == 1) {
        // Events come before the test of the flag, so a Stop called from one of them acts in the
        // same turn.
        PeekAndPump();
        if (m_bStopRequest) {
            result = Terminate();
            break;
        }
        // Closed pipes are left out. If the child has closed both but still runs, count is 0 and
        // poll serves as a pause of m_nSleepInterval milliseconds.
        pollfd fds[2];
        nfds_t count = 0;
        for (Reader& reader : readers)
            if (reader.fd >= 0)
                fds[count++] = pollfd{reader.fd, POLLIN, 0};
        const int ready = ::poll(count ? fds : nullptr, count, static_cast<int>(m_nSleepInterval));
        if (ready < 0 && errno != EINTR) {
            ShowLastError("PeekNamedPipe 失败。", errno);
            result = -3;
            break;
        }
        // Each open pipe is read once a turn, so a busy one cannot keep the other from being
        // emptied or the window from being served.
        bool read = false;
        for (Reader& reader : readers) {
            if (reader.fd >= 0 && DrainOnce(reader, raw && !reader.error, result))
                read = true;
            if (result == -4)
                break;
        }
        // While data keeps coming the child is not asked for its status; the loop goes straight to
        // the next read.
        if (result == -4 || read)
            continue;
        // Nothing was waiting: has the child ended?
        const pid_t ended = ::waitpid(m_nPid, &status, WNOHANG);
        // The child may have written between the last read and its end, so the pipes are emptied
        // before Finish reports the status.
        if (ended == m_nPid) {
            // What it wrote last is still in the pipes.
            for (Reader& reader : readers)
                while (reader.fd >= 0 && DrainOnce(reader, raw && !reader.error, result)) {
                }
            result = result == -4 ? -4 : Finish(status);
        } else if (ended < 0 && errno != EINTR) {
            ShowLastError("PeekNamedPipe 失败。", errno);
            result = -3;
        }
    }
    if (result == -3 || result == -4) {
        // The child must not outlive a failed run.
        ::kill(m_nPid, SIGKILL);
        while (::waitpid(m_nPid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    // After a cancel or an error the pipes can still be open, so they are closed here for all
    // results.
    for (Reader& reader : readers)
        RedirectClose(reader.fd);
    m_nPid = 0;
    return result;
}

}  // namespace Tessilon
