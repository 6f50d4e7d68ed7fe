// UploadData and DownloadData of 10 MB through QuarneService against libcurl
// posting the very request body ours sent, both to one loopback TLS peer
// that reads the request and answers a reply made beforehand. Each call is a
// connection of its own with its handshake, for both sides alike.

#include <curl/curl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bench/BenchStats.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/tls/TestPki.h"
#include "platform/testsupport/tls/TlsServer.h"
#include "platform/types/Time.h"
#include "wsclient/QuarneService.h"

namespace {

constexpr std::size_t kPayloadBytes = 10u * 1024 * 1024;

// Base64 text of the given length (a multiple of 4), as a caller would hand over.
std::string WsBenchBase64(std::size_t length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text(length, 'A');
    unsigned state = 12345;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        c = alphabet[(state >> 16) & 63];
    }
    return text;
}

std::string WsBenchReply(const char* operation, const std::string& content)
{
    const std::string envelope =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soapenv:Body><ns1:") +
        operation + "Response xmlns:ns1=\"" NUVESSA_NS3 "\"><" + operation + "Return><content>" + content +
        "</content><errCode>0</errCode></" + operation + "Return></ns1:" + operation +
        "Response></soapenv:Body></soapenv:Envelope>";
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
           std::to_string(envelope.size()) + "\r\nConnection: close\r\n\r\n" + envelope;
}

// One connection at a time: the head, the body by its Content-Length, then
// the reply set for the run.
class WsBenchPeer {
public:
    WsBenchPeer() : m_pki(m_dir.path), m_certificate(m_pki.Issue("peer", {"127.0.0.1"}))
    {
        m_thread = std::thread([this] { Serve(); });
    }
    ~WsBenchPeer()
    {
        m_stop = true;
        m_listener.Close();
        m_thread.join();
    }

    void Reply(const std::string* reply) { m_reply = reply; }
    // The body of the next request is kept for Captured().
    void Capture() { m_capture = true; }
    std::string Captured()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_captured;
    }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_listener.Port()) + "/rs/services/FrontService"; }
    std::string CaFile() const { return m_pki.CaCertificate().string(); }

private:
    void Serve()
    {
        while (!m_stop) {
            const int fd = m_listener.Accept(200);
            if (fd < 0)
                continue;
            ZkTest::TestConnection connection(fd);
            if (!connection.StartTls(m_certificate.certificate, m_certificate.key))
                continue;
            std::string head;
            for (std::string line = connection.ReadLine(); !line.empty(); line = connection.ReadLine()) {
                head += line;
                if (line == "\r\n")
                    break;
            }
            std::size_t length = 0;
            for (const char* name : {"\r\nContent-Length: ", "\r\ncontent-length: "}) {
                const std::size_t at = head.find(name);
                if (at != std::string::npos)
                    length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
            }
            std::string body = connection.Read(length);
            if (m_capture.exchange(false)) {
                std::lock_guard<std::mutex> hold(m_lock);
                m_captured.swap(body);
            }
            connection.Write(*m_reply.load());
            connection.Shutdown();
        }
    }

    ZkTest::TempDir m_dir;
    ZkTest::TestPki m_pki;
    ZkTest::IssuedCertificate m_certificate;
    ZkTest::LoopbackListener m_listener;
    std::atomic<const std::string*> m_reply{nullptr};
    std::atomic<bool> m_capture{false};
    std::mutex m_lock;
    std::string m_captured;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct WsBenchSetup {
    WsBenchPeer peer;
    std::string payload = WsBenchBase64(kPayloadBytes);
    std::string uploadReply = WsBenchReply("uploadData", "b2s=");
    std::string downloadReply = WsBenchReply("downloadData", WsBenchBase64(kPayloadBytes));
    std::string uploadRequest;
    std::string downloadRequest;
    CTime date{2005, 6, 1, 0, 0, 0};
};

WsBenchSetup* g_setup = nullptr;

std::size_t WsBenchKeep(char* data, std::size_t size, std::size_t count, void* sink)
{
    static_cast<std::string*>(sink)->append(data, size * count);
    return size * count;
}

// libcurl posting `body` as ours does; false when the exchange failed.
class WsBenchCurl {
public:
    WsBenchCurl()
    {
        m_curl = curl_easy_init();
        m_headers = curl_slist_append(m_headers, "Content-Type: text/xml; charset=utf-8");
        m_headers = curl_slist_append(m_headers, "SOAPAction: \"\"");
        m_headers = curl_slist_append(m_headers, "Connection: close");
        m_headers = curl_slist_append(m_headers, "Expect:");
        m_url = g_setup->peer.Url();
        m_ca = g_setup->peer.CaFile();
        curl_easy_setopt(m_curl, CURLOPT_URL, m_url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, m_ca.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &WsBenchKeep);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_reply);
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
    }
    ~WsBenchCurl()
    {
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_curl);
    }
    bool Post(const std::string& body)
    {
        m_reply.clear();
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        long status = 0;
        const bool ok = curl_easy_perform(m_curl) == CURLE_OK &&
                        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
        return ok && !m_reply.empty();
    }

private:
    CURL* m_curl = nullptr;
    curl_slist* m_headers = nullptr;
    std::string m_url;
    std::string m_ca;
    std::string m_reply;
};

QuarneService WsBenchService()
{
    QuarneService service(g_setup->peer.Url().c_str(), "dXNlcg==", "cGFzcw==");
    service.setCaFile(g_setup->peer.CaFile());
    return service;
}

void UploadOurs(benchmark::State& state)
{
    g_setup->peer.Reply(&g_setup->uploadReply);
    QuarneService service = WsBenchService();
    for (auto _ : state) {
        QuarneService::Result result;
        if (service.uploadData(g_setup->payload.c_str(), result) != 0 || result.content != "b2s=") {
            state.SkipWithError("uploadData failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayloadBytes));
}

void UploadCurl(benchmark::State& state)
{
    g_setup->peer.Reply(&g_setup->uploadReply);
    WsBenchCurl curl;
    for (auto _ : state)
        if (!curl.Post(g_setup->uploadRequest)) {
            state.SkipWithError("libcurl failed");
            break;
        }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayloadBytes));
}

void DownloadOurs(benchmark::State& state)
{
    g_setup->peer.Reply(&g_setup->downloadReply);
    QuarneService service = WsBenchService();
    for (auto _ : state) {
        QuarneService::Result result;
        if (service.downloadData("dGFzaw==", "dW5pdA==", g_setup->date, result) != 0 ||
            result.content.size() != kPayloadBytes) {
            state.SkipWithError("downloadData failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayloadBytes));
}

void DownloadCurl(benchmark::State& state)
{
    g_setup->peer.Reply(&g_setup->downloadReply);
    WsBenchCurl curl;
    for (auto _ : state)
        if (!curl.Post(g_setup->downloadRequest)) {
            state.SkipWithError("libcurl failed");
            break;
        }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kPayloadBytes));
}

BENCHMARK(UploadOurs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(UploadCurl)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DownloadOurs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(DownloadCurl)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

class WsBenchReporter : public BenchStats::Reporter {
public:
    void Finalize() override
    {
        BenchStats::Reporter::Finalize();
        for (const char* op : {"Upload", "Download"}) {
            const std::string label = std::string(op) + " ours / libcurl";
            PrintRatio(label.c_str(), std::string(op) + "Ours", std::string(op) + "Curl", "at most 1.5");
        }
    }
};

// The request bodies ours sends, for libcurl to post byte for byte.
bool WsBenchCapture(WsBenchSetup& setup)
{
    QuarneService service = WsBenchService();
    QuarneService::Result result;
    setup.peer.Reply(&setup.uploadReply);
    setup.peer.Capture();
    if (service.uploadData(setup.payload.c_str(), result) != 0)
        return false;
    setup.uploadRequest = setup.peer.Captured();
    setup.peer.Reply(&setup.downloadReply);
    setup.peer.Capture();
    if (service.downloadData("dGFzaw==", "dW5pdA==", setup.date, result) != 0)
        return false;
    setup.downloadRequest = setup.peer.Captured();
    return setup.uploadRequest.size() > kPayloadBytes && !setup.downloadRequest.empty();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args = BenchStats::WithDefaults(argc, argv);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    curl_global_init(CURL_GLOBAL_DEFAULT);
    {
        WsBenchSetup setup;
        g_setup = &setup;
        if (!WsBenchCapture(setup)) {
            std::fprintf(stderr, "wsclient_bench: the peer did not answer\n");
            return 1;
        }
        WsBenchReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        g_setup = nullptr;
    }
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
