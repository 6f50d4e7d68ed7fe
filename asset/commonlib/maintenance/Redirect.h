#pragma once

// The runner of the MySQL command-line tools: CRedirect starts one program
// from an argument vector (never through a shell) with its standard output
// and standard error on pipes and its standard input on "/dev/null" or a
// script file, reads the pipes on the calling thread while the event loop
// keeps running between reads, and hands every piece of text to an
// OutputStream. A stop request (from a button handler run inside the
// event loop) ends the child at the next idle poll: SIGTERM, then SIGKILL
// after a grace time. The child is always reaped, and its exit status
// decides the result.
//
// Texts reach the sink as UTF-8: output of a tool speaking GBK is
// converted, and a character cut by a read is held back until its
// remaining bytes arrive. The "raw output" form hands the standard output
// unchanged (a dump going into a file) and reads the standard error from a
// pipe of its own, whose text goes to the sink's WriteError.

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include <QPointer>

#include "asset/commonlib/TessilonExport.h"

class QPlainTextEdit;

namespace Tessilon {

class TESSILON_API OutputStream {
public:
    virtual ~OutputStream();
    // Text produced by the child.
    virtual void Write(const char* text) = 0;
    // Messages of the runner itself (and the error output of a raw run).
    virtual void WriteError(const char* text) = 0;
};

// Appends every text to an output window; a window that is gone is
// passed over.
class TESSILON_API EditCtrlRedirect : public OutputStream {
public:
    explicit EditCtrlRedirect(QPlainTextEdit* edit = nullptr);
    void SetEdit(QPlainTextEdit* edit);
    void Write(const char* text) override;
    void WriteError(const char* text) override;

private:
    QPointer<QPlainTextEdit> m_pEdit;
};

// Appends the text at the end of the window and scrolls it into view.
TESSILON_API void AppendToEdit(QPlainTextEdit* edit, const std::string& text);

// The child's text into a stream (a dump file), the runner's messages and
// the child's error output into the window.
class TESSILON_API IOStreamRedirect : public OutputStream {
public:
    IOStreamRedirect(std::ostream* stream = nullptr, QPlainTextEdit* edit = nullptr);
    void SetStream(std::ostream* stream) { m_pStream = stream; }
    void SetEdit(QPlainTextEdit* edit) { m_window.SetEdit(edit); }
    void Write(const char* text) override;
    // A raw chunk of the child's output, which may hold zero bytes.
    void WriteBytes(const char* data, std::size_t size);
    void WriteError(const char* text) override;

private:
    std::ostream* m_pStream;
    EditCtrlRedirect m_window;
};

// Keeps the last text of each kind, for a caller judging the run from it.
class TESSILON_API OutputFileStream : public OutputStream {
public:
    void Write(const char* text) override { m_strOutput = text; }
    void WriteError(const char* text) override { m_strError = text; }
    const std::string& LastOutput() const { return m_strOutput; }
    const std::string& LastError() const { return m_strError; }

private:
    std::string m_strOutput;
    std::string m_strError;
};

class TESSILON_API CRedirect {
public:
    enum class Encoding { Utf8, Gbk };

    // arguments[0] is the program, found on PATH when it holds no "/".
    CRedirect(std::vector<std::string> arguments, OutputStream* sink, const char* workingFolder = nullptr);
    virtual ~CRedirect();
    CRedirect(const CRedirect&) = default;
    CRedirect& operator=(const CRedirect&) = default;

    // 0: the child ended by itself with status 0. -1 no pipe, -2 not
    // started, -3 poll failed, -4 read failed, -5 stopped, -6 stopping
    // failed, -7 the child's status was not 0, -8 the child died of a
    // signal that was not ours.
    virtual int Run();
    // Asks the running child to end at the next idle poll; never cleared.
    virtual void Stop();

    void AppendText(const char* text);
    void SetSleepInterval(unsigned long milliseconds) { m_nSleepInterval = milliseconds; }
    // How long a stopped child gets after SIGTERM before SIGKILL.
    void SetKillGrace(unsigned long milliseconds) { m_nKillGrace = milliseconds; }
    // The child's standard input; empty means "/dev/null".
    void SetInputFile(std::string path) { m_strInputFile = std::move(path); }
    // A descriptor of this process that the child gets as childFd (3 or
    // above), such as the option file with the password.
    void SetInheritedDescriptor(int fd, int childFd)
    {
        m_nInheritedFd = fd;
        m_nInheritedChildFd = childFd;
    }
    void SetEncoding(Encoding encoding) { m_encoding = encoding; }
    // The standard output goes unchanged to sink (WriteBytes), the error
    // output through a second pipe to the sink's WriteError.
    void SetRawOutput(IOStreamRedirect* sink) { m_pRawSink = sink; }
    // The message followed by "\r\n" and the text of errno ("未知错误。"
    // when there is none), to WriteError.
    void ShowLastError(const char* text, int error);
    // Runs the pending events of the calling thread.
    static void PeekAndPump();

    const std::vector<std::string>& Arguments() const { return m_arguments; }
    void SetArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }
    // The process id of the child while it runs, else 0.
    int ChildPid() const { return m_nPid; }

private:
    struct Reader;
    bool DrainOnce(Reader& reader, bool raw, int& result);
    int Finish(int status);
    int Terminate();

    bool m_bStopRequest = false;
    unsigned long m_nSleepInterval = 100;
    unsigned long m_nKillGrace = 1000;
    OutputStream* m_pSink;
    IOStreamRedirect* m_pRawSink = nullptr;
    std::vector<std::string> m_arguments;
    std::string m_strWorkingFolder;
    std::string m_strInputFile;
    int m_nInheritedFd = -1;
    int m_nInheritedChildFd = -1;
    Encoding m_encoding = Encoding::Utf8;
    int m_nPid = 0;
};

// Display text of one chunk of a child's output: every backspace becomes a
// space, and the console pause prompt "Press any key to continue . . ." and
// what follows it in the chunk are cut off.
TESSILON_API std::string RedirectDisplayText(std::string chunk);

// Splits a byte stream into whole characters: Take gives the complete
// characters of pending + chunk (converted from GBK when asked) and keeps
// the cut tail for the next call.
class TESSILON_API RedirectTextDecoder {
public:
    explicit RedirectTextDecoder(CRedirect::Encoding encoding = CRedirect::Encoding::Utf8) : m_encoding(encoding) {}
    std::string Take(const char* data, std::size_t size);
    // What is left at the end, as it stands.
    std::string Flush();

private:
    CRedirect::Encoding m_encoding;
    std::string m_pending;
};

}  // namespace Tessilon
