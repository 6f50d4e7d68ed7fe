/*
 * Drives QuarneService against a ReplayPeer, which answers with replies prepared by each test and
 * records the connections and requests it receives. A test queues a reply, builds a client for the
 * peer's URL, makes a call and then compares the returned code, the Result and what the peer saw.
 * The return code tells whether a usable reply arrived, while Result.errCode carries the number
 * the service put into it. Tests of failing calls fill the Result beforehand, so that a write to
 * it shows.
 */
#include "wsclient/QuarneService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "wsclient/testpeer/ServicePeer.h"

using NuvessaTest::Envelope;
using NuvessaTest::HttpReply;
using NuvessaTest::ReplayPeer;
using NuvessaTest::ResultReply;

namespace {

// The CA file comes from the peer itself, so the client can accept that peer's certificate. The
// default credentials are expected unchanged in the request body by the first test, so altering
// them here breaks its username and password checks.
QuarneService ServiceFor(ReplayPeer& peer, const char* user = "dQ==", const char* password = "cA==")
{
    QuarneService service(peer.Url().c_str(), user, password);
    service.setCaFile(peer.CaFile().string());
    return service;
}

// The leading line break in the search makes the name match only at the start of a header line,
// and the match is case-sensitive. A missing header gives a marker, which keeps it apart from an
// empty value.
std::string Header(const std::string& head, const std::string& name)
{
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return "<none>";
    // The 4 covers the line break before the name and the colon and space after it: for
    // Content-Length, 14 characters long, the value starts 18 past the match.
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

// The reply up to and including `mark`.
std::string CutAfter(const std::string& reply, const std::string& mark)
{
    const std::size_t at = reply.find(mark);
    // EXPECT is needed here because ASSERT returns without a value and so works only in void
    // functions. With the mark missing, the test is marked failed and the whole reply is returned.
    EXPECT_NE(at, std::string::npos) << mark;
    return reply.substr(0, at == std::string::npos ? reply.size() : at + mark.size());
}

}  // namespace

TEST(QuarneServiceTest, ARequestGoesAsTheServiceExpectsIt)
{
    ReplayPeer peer;
    peer.Reply(ResultReply("publishScriptSuit", 0, "b2s="));
    QuarneService service = ServiceFor(peer);
    QuarneService::Result result;
    ASSERT_EQ(service.publishScriptSuit("", "c2NyaXB0", result), 0);
    EXPECT_EQ(result.errCode, 0);
    EXPECT_EQ(result.content, "b2s=");

    const auto requests = peer.Requests();
    // Stops the test on a wrong count, since the next line indexes the first request.
    ASSERT_EQ(requests.size(), 1u);
    const NuvessaTest::CapturedRequest& request = requests[0];
    EXPECT_EQ(request.head.substr(0, request.head.find("\r\n")), "POST /rs/services/FrontService HTTP/1.1");
    EXPECT_EQ(Header(request.head, "Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(Header(request.head, "SOAPAction"), "\"\"");
    EXPECT_EQ(Header(request.head, "Connection"), "close");
    EXPECT_EQ(Header(request.head, "Content-Length"), std::to_string(request.body.size()));
    EXPECT_EQ(Header(request.head, "Authorization"), "<none>");
    const std::string& body = request.body;
    // rfind with position 0 can match only at the very start, so anything before the XML
    // declaration fails.
    EXPECT_EQ(body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << body;
    EXPECT_NE(body.find("<ns3:publishScriptSuit>"), std::string::npos) << body;
    EXPECT_EQ(body.find("SOAP-ENV:Header"), std::string::npos);
    // The parameters in their order, each a string, the empty one present.
    std::size_t task = body.find("<taskID xsi:type=\"xsd:string\"></taskID>");
    // An empty element may be written in either form, and both mean an empty string rather than an
    // absent parameter.
    if (task == std::string::npos)
        task = body.find("<taskID xsi:type=\"xsd:string\"/>");
    const std::size_t script = body.find("<script xsi:type=\"xsd:string\">c2NyaXB0</script>");
    const std::size_t user = body.find("<username xsi:type=\"xsd:string\">dQ==</username>");
    const std::size_t password = body.find("<password xsi:type=\"xsd:string\">cA==</password>");
    ASSERT_NE(task, std::string::npos) << body;
    // find returns npos, the largest size_t, for missing text. A missing script or user therefore
    // fails the comparison after its own, but a missing password would pass as the larger side,
    // which is why it is checked separately at the end.
    EXPECT_LT(task, script);
    EXPECT_LT(script, user);
    EXPECT_LT(user, password);
    EXPECT_NE(password, std::string::npos);
}

// The expected 1117555200 is 16:00 UTC on 31 May 2005, which is midnight of 1 June at UTC+8.
// Midnight UTC would be 1117584000, 28800 seconds more, so the number depends on the offset at
// which CTime reads its arguments.
TEST(QuarneServiceTest, ADateGoesAsSecondsSince1970WithTheOtherFieldsZero)
{
    ReplayPeer peer;
    peer.Reply(ResultReply("downloadData", 0, "H4sIAABhYg=="));
    QuarneService service = ServiceFor(peer);
    QuarneService::Result result;
    ASSERT_EQ(service.downloadData("dA==", "dQ==", CTime(2005, 6, 1, 0, 0, 0), result), 0);
    EXPECT_EQ(result.content, "H4sIAABhYg==");
    const std::string body = peer.Requests().at(0).body;
    EXPECT_NE(body.find("<date xsi:type=\"ns2:Date\">"), std::string::npos) << body;
    EXPECT_NE(body.find("<time xsi:type=\"xsd:long\">1117555200</time>"), std::string::npos) << body;
    // The inner date field shares its name with the element around it; the xsd:int type in the
    // searched text tells them apart.
    for (const char* field : {"date", "day", "hours", "minutes", "month", "seconds", "timezoneOffset", "year"})
        EXPECT_NE(body.find(std::string("<") + field + " xsi:type=\"xsd:int\">0</" + field + ">"), std::string::npos)
            << field;
}

TEST(QuarneServiceTest, RepliesInEveryShapeTheServiceMayWrite)
{
    // content is a bare pointer, so a string it is taken from must outlive the loop over the cases
    // and stay unmodified once its c_str() is stored.
    struct ReplyCase {
        const char* name;
        std::string inner;
        int errCode;
        const char* content;
    };
    const std::string ns = "xmlns:ns3=\"" NUVESSA_NS3 "\" xmlns:ns1=\"" NUVESSA_NS1 "\" ";
    std::vector<ReplyCase> cases{
        {"content after errCode",
         "<ns3:uploadDataResponse " + ns + "><r><errCode>3</errCode><content>eA==</content></r></ns3:uploadDataResponse>", 3,
         "eA=="},
        {"an unknown child",
         "<ns3:uploadDataResponse " + ns + "><uploadDataReturn><extra>1</extra><errCode>0</errCode></uploadDataReturn>"
                                           "</ns3:uploadDataResponse>",
         0, ""},
        {"a multi-reference result",
         "<ns3:uploadDataResponse " + ns +
             "soapenv:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><uploadDataReturn href=\"#id0\"/>"
             "</ns3:uploadDataResponse><multiRef " + ns + "id=\"id0\" xsi:type=\"ns1:ServiceResult\">"
             "<content xsi:type=\"xsd:string\">bQ==</content><errCode xsi:type=\"xsd:int\">5</errCode></multiRef>",
         5, "bQ=="},
    };
    cases.push_back({"a nil content",
                     "<ns3:uploadDataResponse " + ns + "><r><content xsi:nil=\"true\"/><errCode>6</errCode></r>"
                     "</ns3:uploadDataResponse>", 6, ""});
    // Markup in the content, read inline and through a reference alike.
    const std::string marked = "a&lt;b&amp;&#x4E2D;<!-- c --><![CDATA[<x>&]]>\"q'&gt;";
    // The character reference becomes the three UTF-8 bytes E4 B8 AD, the comment vanishes, and
    // the CDATA section yields its inner text with the angle brackets and ampersand taken
    // literally.
    const std::string unmarked = "a<b&\xE4\xB8\xAD<x>&\"q'>";
    cases.push_back({"markup inline",
                     "<ns3:uploadDataResponse " + ns + "><r><content>" + marked + "</content><errCode>1</errCode></r>"
                     "</ns3:uploadDataResponse>", 1, unmarked.c_str()});
    cases.push_back({"markup by reference",
                     "<ns3:uploadDataResponse " + ns + "><r href=\"#m\"/></ns3:uploadDataResponse><multiRef " + ns +
                     "id=\"m\"><content>" + marked + "</content><errCode>2</errCode></multiRef>", 2, unmarked.c_str()});
    // Megabytes of content across many receive buffers, references among them.
    std::string longText;
    std::string longExpected;
    // Each round adds 1002 bytes to the reply and 998 to the expected text, about 3 MB in all. As
    // 1002 is no power of two, the reference keeps shifting against buffers of such a size.
    for (int i = 0; i < 3000; ++i) {
        longText += std::string(997, 'A' + i % 26) + "&amp;";
        longExpected += std::string(997, 'A' + i % 26) + "&";
    }
    cases.push_back({"long content",
                     "<ns3:uploadDataResponse " + ns + "><r><errCode>4</errCode><content>" + longText +
                     "</content></r></ns3:uploadDataResponse>", 4, longExpected.c_str()});
    // Each case gets its own peer and client, so no connection or error state carries over to the
    // next.
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayPeer peer;
        peer.Reply(HttpReply(Envelope(c.inner)));
        QuarneService service = ServiceFor(peer);
        QuarneService::Result result;
        // The call returns 0 even where the reply's errCode is 3 or 5: a service error inside a
        // readable reply is not a failed call.
        ASSERT_EQ(service.uploadData("ZA==", result), 0);
        EXPECT_EQ(result.errCode, c.errCode);
        EXPECT_EQ(result.content, c.content);
        // After a successful call both error texts are null pointers, not empty strings.
        EXPECT_EQ(service.getErrorCode(), nullptr);
        EXPECT_EQ(service.getErrorString(), nullptr);
    }
}

TEST(QuarneServiceTest, RepliesThatAreRefusedLeaveTheResultAlone)
{
    struct RefusedCase {
        const char* name;
        std::string reply;
    };
    const std::string deep = std::string(10000, '<').replace(0, 0, "") ;
    std::string nested;
    // The elements are opened and never closed here, so the reader meets 10,000 levels of nesting
    // before any end tag could match.
    for (int i = 0; i < 10000; ++i)
        nested += "<a>";
    const std::vector<RefusedCase> cases{
        {"another namespace",
         HttpReply(Envelope("<x:uploadDataResponse xmlns:x=\"urn:other\"><r><errCode>0</errCode></r></x:uploadDataResponse>"))},
        {"another name",
         HttpReply(Envelope("<ns3:publishTaskResponse xmlns:ns3=\"" NUVESSA_NS3 "\"><r><errCode>0</errCode></r></ns3:publishTaskResponse>"))},
        {"no result", HttpReply(Envelope("<ns3:uploadDataResponse xmlns:ns3=\"" NUVESSA_NS3 "\"/>"))},
        {"a nil result",
         HttpReply(Envelope("<ns3:uploadDataResponse xmlns:ns3=\"" NUVESSA_NS3 "\"><r xsi:nil=\"true\"/>"
                            "</ns3:uploadDataResponse>"))},
        {"truncated", ResultReply("uploadData", 0, "eA==").substr(0, 300)},
        // The runtime reads past the "<" to tell a start tag from an end tag.
        {"cut right after a \"<\" in a text", CutAfter(ResultReply("uploadData", 0, "eA=="), "<content>eA==<")},
        {"HTML with status 200", HttpReply("<html><body>not here</body></html>", 200, "text/html")},
        {"nested 10,000 deep", HttpReply(Envelope("<ns3:uploadDataResponse xmlns:ns3=\"" NUVESSA_NS3 "\"><r>" + nested))},
        {"401 with HTML", HttpReply("<html>login</html>", 401, "text/html")},
        // Over the limit the reply is refused from its length, before its body.
        {"200 MB announced",
         "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: 209715200\r\n\r\n" +
             Envelope("<ns3:uploadDataResponse xmlns:ns3=\"" NUVESSA_NS3 "\"><r><content>" +
                      std::string(1 << 20, 'A'))},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayPeer peer;
        peer.Reply(c.reply);
        QuarneService service = ServiceFor(peer);
        // Neither 77 nor this text occurs in the replies, so finding both afterwards shows that
        // nothing was stored, not even from a reply that broke off after its errCode.
        QuarneService::Result result{77, "kept"};
        EXPECT_NE(service.uploadData("ZA==", result), 0);
        EXPECT_EQ(result.errCode, 77);
        EXPECT_EQ(result.content, "kept");
        // One request per call also shows that a refused reply does not make the client send the
        // data again.
        EXPECT_EQ(peer.Requests().size(), 1u);
    }
}

// Both faults go through the same client, so the second half also checks that the code and text of
// the first are replaced. SOAP 1.1 has them in faultcode and faultstring, SOAP 1.2 in Code/Value
// and Reason/Text under another envelope namespace.
TEST(QuarneServiceTest, FaultsOfBothVersionsGiveTheirCodeAndText)
{
    ReplayPeer peer;
    peer.Reply(HttpReply(Envelope("<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>" +
                                  std::string(1 << 20, 'x') + "</faultstring></soapenv:Fault>"),
                         500));
    QuarneService service = ServiceFor(peer);
    QuarneService::Result result;
    EXPECT_NE(service.uploadData("ZA==", result), 0);
    // Guards the next line, as building a std::string from a null pointer is undefined.
    ASSERT_NE(service.getErrorCode(), nullptr);
    EXPECT_NE(std::string(service.getErrorCode()).find("Server"), std::string::npos);
    // The fault text is 1048576 characters long and has to come back uncut.
    EXPECT_EQ(std::string(service.getErrorString()).size(), std::size_t(1) << 20);

    peer.Reply(HttpReply("<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\">"
                         "<env:Body><env:Fault><env:Code><env:Value>env:Sender</env:Value></env:Code>"
                         "<env:Reason><env:Text xml:lang=\"en\">bad login</env:Text></env:Reason></env:Fault>"
                         "</env:Body></env:Envelope>",
                         400, "application/soap+xml"));
    EXPECT_NE(service.uploadData("ZA==", result), 0);
    ASSERT_NE(service.getErrorCode(), nullptr);
    EXPECT_NE(std::string(service.getErrorCode()).find("Sender"), std::string::npos);
    EXPECT_STREQ(service.getErrorString(), "bad login");
}

TEST(QuarneServiceTest, CertificatesAreCheckedStrictlyAndNothingIsSentAgain)
{
    struct TrustCase {
        const char* name;
        std::vector<std::string> names;
        bool expired;
        bool otherAuthority;
    };
    // Each case spoils one property and keeps the others good, so a refusal can be traced to the
    // name, the issuer or the expiry alone.
    const std::vector<TrustCase> cases{
        {"another host name", {"example.invalid"}, false, false},
        {"an unknown authority", {"127.0.0.1"}, false, true},
        {"an expired certificate", {"127.0.0.1"}, true, false},
    };
    for (const TrustCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReplayPeer peer(true, c.names, c.expired, c.otherAuthority);
        QuarneService service = ServiceFor(peer);
        QuarneService::Result result{5, "kept"};
        EXPECT_NE(service.uploadData("ZA==", result), 0);
        EXPECT_EQ(result.content, "kept");
        // Leaves time for a second connection attempt to reach the peer; counting at once could
        // miss a late one.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(peer.Connections(), 1);
        EXPECT_TRUE(peer.Requests().empty());
    }
}

TEST(QuarneServiceTest, AbortEndsABlockedCallAtOnce)
{
    ReplayPeer peer;
    peer.Delay(30000);
    QuarneService service = ServiceFor(peer);
    QuarneService::Result result{1, "kept"};
    int code = 0;
    const auto start = std::chrono::steady_clock::now();
    // The worker writes code and result through references, so the test may read them only after
    // the join.
    std::thread worker([&] { code = service.uploadData("ZA==", result); });
    // Waits until the peer has recorded the request, so the abort meets a call that is waiting for
    // its reply. The ten-second bound keeps the loop from hanging if no request arrives.
    while (peer.Requests().empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    service.abort();
    worker.join();
    EXPECT_NE(code, 0);
    EXPECT_EQ(result.content, "kept");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Later calls of the object fail at once.
    EXPECT_NE(service.uploadData("ZA==", result), 0);
    // The count is still 1, so the call made after the abort failed without sending anything.
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(QuarneServiceTest, PlainHttpGoesWhereTheCallerAllowsIt)
{
    ReplayPeer peer(false);
    peer.Reply(ResultReply("uploadData", 0, ""));
    // Built without ServiceFor, as no CA file is needed over plain HTTP; the scheme in the URL is
    // all that selects it.
    QuarneService service(peer.Url().c_str(), "dQ==", "cA==");
    QuarneService::Result result;
    EXPECT_EQ(service.uploadData("ZA==", result), 0);
    EXPECT_EQ(peer.Requests().size(), 1u);
}

TEST(QuarneServiceTest, AnEndpointThatIsNoHttpUrlIsRefusedUnsent)
{
    ReplayPeer peer(false);
    const std::string url = peer.Url();
    const std::string bare = url.substr(std::string("http://").size());
    // The endpoints have a trailing space and text, no scheme, a relative path, nothing at all,
    // and a foreign scheme. The first, second and last still hold the peer's real address, so an
    // attempt to connect could show up there.
    for (const std::string& endpoint : {url + " x", bare, std::string("services/FrontService"), std::string(),
                                        "ftp://" + bare}) {
        SCOPED_TRACE(endpoint);
        QuarneService service(endpoint.c_str(), "dQ==", "cA==");
        QuarneService::Result result{3, "kept"};
        EXPECT_NE(service.uploadData("ZA==", result), 0);
        EXPECT_EQ(result.content, "kept");
    }
    // Checked once after the loop, so it covers the attempts of all five endpoints.
    EXPECT_EQ(peer.Connections(), 0);
}

TEST(QuarneServiceTest, LoopbackSkipsTheProxyAndCopiesCallAlone)
{
    ReplayPeer peer;
    peer.Reply(ResultReply("uploadData", 0, "eQ=="));
    ::setenv("https_proxy", "http://127.0.0.2:9", 1);
    QuarneService first = ServiceFor(peer);
    // Copied before either object has made a call, then used first, so neither call can lean on
    // the other's connection.
    QuarneService copy(first);
    QuarneService::Result result;
    EXPECT_EQ(copy.uploadData("ZA==", result), 0);
    EXPECT_EQ(first.uploadData("ZA==", result), 0);
    ::unsetenv("https_proxy");
    // Both requests reached the peer directly; through the proxy set above they would have gone to
    // another address.
    EXPECT_EQ(peer.Requests().size(), 2u);

    int window = 0;
    QuarneService::setParentWnd(&window);
    EXPECT_EQ(QuarneService::getParentWnd(), &window);
    // The window is shared by all objects of the class, so it is cleared before the local variable
    // it points to goes out of scope.
    QuarneService::setParentWnd(nullptr);
}
