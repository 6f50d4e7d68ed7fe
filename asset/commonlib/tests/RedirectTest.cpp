/*
 * Runs real child processes through CRedirect and checks the texts that reach an output stream,
 * the result codes and the cleaned-up process. Most tests start a shell script with a recording
 * sink, let Run block until the child has ended, and then read what the sink collected. Stopping
 * is tested from inside the sink's own Write, while Run is still at work. The last test feeds cut
 * characters straight to the decoder, with no process at all.
 */
#include <signal.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asset/commonlib/maintenance/Redirect.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/text/Text.h"

using namespace Tessilon;

namespace {

// Keeps every text as it arrived; may stop its runner at the first text.
struct RecordingOutput : OutputStream {
    // Stop is called from within the runner's own callback, so Run must cope with being cancelled
    // while it is delivering text.
    void Write(const char* text) override
    {
        writes.emplace_back(text);
        if (stopOnWrite && runner)
            runner->Stop();
    }
    void WriteError(const char* text) override { errors += text; }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& text : writes)
            all += text;
        return all;
    }
    std::vector<std::string> writes;
    std::string errors;
    bool stopOnWrite = false;
    CRedirect* runner = nullptr;
};

// The short sleep interval keeps the runner's waits small, so the tests finish quickly.
CRedirect ShellRun(const std::string& script, OutputStream* sink)
{
    CRedirect run({"/bin/sh", "-c", script}, sink);
    run.SetSleepInterval(5);
    return run;
}

}  // namespace

TEST(Redirect, ChildTextsArriveAndTheStatusDecides)
{
    struct Case {
        const char* script;
        int result;
        const char* output;
        const char* error;  // a part of the runner's messages
    };
    // A backspace turns into a blank, and from the "Press any key" prompt on the text is dropped.
    // Error output joins the normal output in the sink. An exit status other than 0 gives -7 and a
    // death by signal gives -8, with the status or signal number in the message.
    const Case cases[] = {
        {"printf 'one\\ntwo\\n'", 0, "one\ntwo\n", ""},
        {"printf 'a\\bb\\n'", 0, "a b\n", ""},
        {"printf 'done\\nPress any key to continue . . . more'", 0, "done\n", ""},
        {"echo out; echo err >&2; exit 3", -7, "out\nerr\n", "程序返回错误代码3。"},
        {"echo before; kill -9 $$", -8, "before\n", "程序异常结束，信号9。"},
    };
    for (const Case& c : cases) {
        RecordingOutput sink;
        CRedirect run = ShellRun(c.script, &sink);
        EXPECT_EQ(run.Run(), c.result) << c.script;
        EXPECT_EQ(sink.Joined(), c.output) << c.script;
        EXPECT_NE(sink.errors.find(c.error), std::string::npos) << c.script << ": " << sink.errors;
        // An empty expected part is found in any text, so the check above proves nothing for the
        // successful runs; these must have no message at all.
        if (c.result == 0) {
            EXPECT_EQ(sink.errors, "") << c.script;
        }
    }
}

TEST(Redirect, StartFailuresAndANullSink)
{
    RecordingOutput sink;
    CRedirect missing({"zk-no-such-program-here"}, &sink);
    EXPECT_EQ(missing.Run(), -2);
    // Calling rfind with position 0 tests for a prefix: the fixed message comes first and the
    // system's reason follows.
    EXPECT_EQ(sink.errors.rfind("创建进程错误。\r\n", 0), 0u) << sink.errors;
    EXPECT_NE(sink.errors.find("No such file"), std::string::npos) << sink.errors;

    CRedirect badInput({"/bin/cat"}, &sink);
    badInput.SetInputFile("/nonexistent/script.sql");
    // An input file that cannot be opened gives the same result as a program that cannot be
    // started.
    EXPECT_EQ(badInput.Run(), -2);

    CRedirect silent = ShellRun("echo dropped", nullptr);
    EXPECT_EQ(silent.Run(), 0);
    CRedirect silentFailure = ShellRun("exit 4", nullptr);
    EXPECT_EQ(silentFailure.Run(), -7);
}

TEST(Redirect, StopEndsTheChildAndReapsIt)
{
    // The second child ignores SIGTERM and is killed after the grace time.
    for (const char* script : {"echo ready; exec sleep 30", "trap '' TERM; echo ready; while :; do sleep 1; done"}) {
        RecordingOutput sink;
        CRedirect run = ShellRun(script, &sink);
        run.SetKillGrace(30);
        sink.runner = &run;
        sink.stopOnWrite = true;
        // Reads the pid while the child is known to be alive, since it has just written, and
        // passes the text on to the recording sink, which then stops the runner.
        struct PidSpy : OutputStream {
            RecordingOutput* inner = nullptr;
            CRedirect* run = nullptr;
            int pid = 0;
            void Write(const char* t) override
            {
                pid = run->ChildPid();
                inner->Write(t);
            }
            void WriteError(const char* t) override { inner->WriteError(t); }
        } spy;
        spy.inner = &sink;
        spy.run = &run;
        // The spy needs the runner's address and the runner needs the spy, so the runner is
        // replaced by assignment. Its address stays the same, but the grace time was overwritten
        // and is set again.
        run = ShellRun(script, &spy);
        run.SetKillGrace(30);
        EXPECT_EQ(run.Run(), -5) << script;
        EXPECT_EQ(sink.errors.rfind("用户取消。", 0), 0u) << sink.errors;
        ASSERT_GT(spy.pid, 0);
        // Signal 0 only asks whether the process exists. A child that ended but was not waited for
        // would still be found.
        EXPECT_NE(::kill(spy.pid, 0), 0) << "the child is gone and reaped";
        // A stopped runner stops its next child at once.
        EXPECT_EQ(run.Run(), -5);
    }
}

TEST(Redirect, StandardInputAndTheRawOutput)
{
    ZkTest::TempDir folder;
    const std::string script = folder / "in.txt";
    std::ofstream(script) << "select 1;\n";
    RecordingOutput sink;
    CRedirect cat({"/bin/cat"}, &sink);
    cat.SetSleepInterval(5);
    cat.SetInputFile(script);
    EXPECT_EQ(cat.Run(), 0);
    EXPECT_EQ(sink.Joined(), "select 1;\n");

    // A dump keeps its bytes: no backspace or prompt is touched, and the
    // error output goes to the window, not into the dump.
    std::ostringstream dump;
    // Takes the error text in place of the window, for which a null pointer is passed.
    struct ErrorSpy : IOStreamRedirect {
        using IOStreamRedirect::IOStreamRedirect;
        std::string errors;
        void WriteError(const char* text) override { errors += text; }
    } spy(&dump, nullptr);
    CRedirect run({"/bin/sh", "-c", "printf 'a\\bb\\0Press any key to continue . . .x'; echo oops >&2"}, &spy);
    run.SetSleepInterval(5);
    run.SetRawOutput(&spy);
    EXPECT_EQ(run.Run(), 0);
    // The length is given because the text holds a zero byte, at which a plain literal would end:
    // 4 characters up to and including it, 31 of prompt and the x make 36.
    EXPECT_EQ(dump.str(), std::string("a\bb\0Press any key to continue . . .x", 36));
    EXPECT_EQ(spy.errors, "oops\n");
}

TEST(Redirect, ALongLineArrivesInChunks)
{
    struct Counter : OutputStream {
        std::size_t bytes = 0;
        std::size_t largest = 0;
        void Write(const char* text) override
        {
            const std::size_t size = std::char_traits<char>::length(text);
            bytes += size;
            largest = std::max(largest, size);
        }
        void WriteError(const char*) override {}
    } counter;
    // Writes 50 MiB without a single line break, so the runner cannot wait for the end of a line
    // before it hands text on.
    CRedirect run = ShellRun("head -c 52428800 /dev/zero | tr '\\0' x", &counter);
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(counter.bytes, 52428800u);
    EXPECT_LE(counter.largest, 8191u);
}

TEST(Redirect, CharactersCutByAReadAreHeldBack)
{
    const std::string utf8 = "中文";
    RedirectTextDecoder decoder;
    // Each of the two characters has 3 bytes. The first 2 bytes yield nothing, the next 3 finish
    // the first character and hold back 2 of the second, and the last byte completes it.
    EXPECT_EQ(decoder.Take(utf8.data(), 2), "");
    EXPECT_EQ(decoder.Take(utf8.data() + 2, 3), "中");
    EXPECT_EQ(decoder.Take(utf8.data() + 5, 1), "文");

    const std::string gbk = Text::Utf8ToGbk("a中文");
    RedirectTextDecoder fromGbk(CRedirect::Encoding::Gbk);
    // In GBK the text has 1 + 2 + 2 bytes, so this read ends on the first half of a character. A
    // half that never gets its partner stays held until Flush gives it out.
    EXPECT_EQ(fromGbk.Take(gbk.data(), 2), "a");
    EXPECT_EQ(fromGbk.Take(gbk.data() + 2, 2), "中");
    EXPECT_EQ(fromGbk.Take(gbk.data() + 4, 1), "文");
    EXPECT_EQ(fromGbk.Take(gbk.data() + 1, 1), "");
    EXPECT_EQ(fromGbk.Flush(), Text::GbkToUtf8(gbk.substr(1, 1)));

    // The two backspaces become two blanks, and the line after the prompt is dropped along with
    // it.
    EXPECT_EQ(RedirectDisplayText("x\b\bPress any key to continue . . .\nafter"), "x  ");
}
