/*
 * Runs the client against a real gSOAP service in a child process and checks both directions of
 * every listed call. RoundTripService starts the child with a fresh certificate and learns its
 * port from a file the child writes. The test then makes the calls in order, checks each result,
 * and finally compares the child's capture file with the requests expected. The capture is matched
 * by position, so the order of the table is the order of the calls.
 */
#include "wsclient/QuarneService.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"

extern char** environ;

namespace {

// The gSOAP service built from the same header, started for one test and
// killed at its end.
class RoundTripService {
public:
    // Returns once the port file exists or the wait runs out. It does not report failure itself:
    // Port() stays 0, which the test checks.
    explicit RoundTripService(const ZkTest::TempDir& dir) : m_pki(dir.path)
    {
        const ZkTest::IssuedCertificate issued = m_pki.Issue("service", {"127.0.0.1"});
        const std::string pem = dir.File("service.pem");
        // Certificate and key go into one PEM file, passed to the service as its first argument.
        ZkTest::WriteFile(pem, ZkTest::ReadFile(issued.certificate.string()) + ZkTest::ReadFile(issued.key.string()));
        const std::string portFile = dir.File("port");
        m_capture = dir.File("capture.txt");
        std::vector<std::string> args{NUVESSA_TEST_SERVICE, pem, portFile, m_capture};
        // posix_spawn wants mutable, null-terminated pointers. They point into the strings of
        // `args`, which must not be changed or resized before the spawn.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // Polls every 20 ms for up to 10 seconds, and not at all if the spawn failed.
        for (int waited = 0; m_pid > 0 && waited < 10000 && !std::filesystem::exists(portFile); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If the file is missing the extraction fails and m_port keeps its 0.
        std::ifstream(portFile) >> m_port;
    }
    ~RoundTripService()
    {
        // The guard matters: kill with a pid of -1 would signal every process the user may signal.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            // Waiting reaps the child and makes sure it has ended before the test goes on.
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

    int Port() const { return m_port; }
    std::string CaFile() const { return m_pki.CaCertificate().string(); }
    // Reads the file afresh on each call, one line for each request the service decoded.
    std::vector<std::string> Captured() const
    {
        std::vector<std::string> lines;
        std::ifstream in(m_capture);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    ZkTest::TestPki m_pki;
    std::string m_capture;
    pid_t m_pid = -1;
    int m_port = 0;
};

}  // namespace

TEST(QuarneServiceRoundTripTest, EveryOperationReachesAGsoapServiceAndReadsItsReply)
{
    // Declared before the service so that it is destroyed after it: the child, which uses files in
    // this directory, is stopped first.
    ZkTest::TempDir dir;
    RoundTripService peer(dir);
    ASSERT_GT(peer.Port(), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(peer.Port()) + "/rs/services/FrontService";
    QuarneService service(url.c_str(), "dXNlcg==", "cGFzcw==");
    service.setCaFile(peer.CaFile());
    const CTime date(2005, 6, 1, 0, 0, 0);
    // Holds all five characters XML has predefined entities for, so it comes back unchanged only
    // if escaping and decoding agree in both directions.
    const std::string markup = "a<b>&c\"d'";

    struct RoundTripCall {
        const char* content;  // the reply's
        std::string request;  // as the service decoded it
        std::function<int(QuarneService::Result&)> call;
    };
    // The two values given to the constructor, expected unchanged at the end of every request.
    const std::string login = " [dXNlcg==] [cGFzcw==]";
    // 1117555200 is 2005-05-31 16:00:00 UTC, which is midnight of 1 June at UTC+8, so the match
    // depends on the zone in which CTime reads its fields.
    const std::string when = "[time=1117555200 year=0 month=0 date=0 hours=0 timezoneOffset=0]";
    // The expected content is the operation's name, a colon and its first argument. A null second
    // argument, as in publishScriptSuit, is expected to arrive as [], just like the "" given to
    // downloadScriptSuit.
    const std::vector<RoundTripCall> calls{
        {"publishDictionary:", "publishDictionary []" + login,
         [&](QuarneService::Result& r) { return service.publishDictionary("", r); }},
        {"publishTask:ZGVm", "publishTask [ZGVm]" + login,
         [&](QuarneService::Result& r) { return service.publishTask("ZGVm", r); }},
        {"publishScriptSuit:VA==", "publishScriptSuit [VA==] []" + login,
         [&](QuarneService::Result& r) { return service.publishScriptSuit("VA==", nullptr, r); }},
        {"deleteDictionary:RA==", "deleteDictionary [RA==]" + login,
         [&](QuarneService::Result& r) { return service.deleteDictionary("RA==", r); }},
        {"deleteTask:", "deleteTask []" + login, [&](QuarneService::Result& r) { return service.deleteTask("", r); }},
        {"deleteScriptSuit:VA==", "deleteScriptSuit [VA==] [Uw==]" + login,
         [&](QuarneService::Result& r) { return service.deleteScriptSuit("VA==", "Uw==", r); }},
        {"downloadDictionary:RA==", "downloadDictionary [RA==]" + login,
         [&](QuarneService::Result& r) { return service.downloadDictionary("RA==", r); }},
        {"downloadTask:VA==", "downloadTask [VA==]" + login,
         [&](QuarneService::Result& r) { return service.downloadTask("VA==", r); }},
        {"downloadScriptSuit:VA==", "downloadScriptSuit [VA==] []" + login,
         [&](QuarneService::Result& r) { return service.downloadScriptSuit("VA==", "", r); }},
        {"uploadData:a<b>&c\"d'", "uploadData [a<b>&c\"d']" + login,
         [&](QuarneService::Result& r) { return service.uploadData(markup.c_str(), r); }},
        {"downloadData:VA==", "downloadData [VA==] [VQ==] " + when + login,
         [&](QuarneService::Result& r) { return service.downloadData("VA==", "VQ==", date, r); }},
        {"downloadDataByTree:", "downloadDataByTree [] [VQ==] " + when + login,
         [&](QuarneService::Result& r) { return service.downloadDataByTree("", "VQ==", date, r); }},
    };
    for (const RoundTripCall& c : calls) {
        SCOPED_TRACE(c.request);
        QuarneService::Result result;
        // Stops at the first failed call, showing the service's error string when there is one;
        // streaming a null pointer is avoided.
        ASSERT_EQ(c.call(result), 0) << (service.getErrorString() ? service.getErrorString() : "no fault");
        EXPECT_EQ(result.errCode, 7);
        EXPECT_EQ(result.content, c.content);
    }
    const std::vector<std::string> captured = peer.Captured();
    // Must be fatal, because the loop below indexes `captured` by the number of calls.
    ASSERT_EQ(captured.size(), calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(captured[i], calls[i].request);
}
