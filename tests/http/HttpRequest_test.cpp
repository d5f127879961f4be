#include "EventLog.h"
#include "LoopbackServer.h"

#include "vantrelle/http/HttpRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vantrelle::http {
namespace {

using test::EventLog;
using test::server;

std::string bodyText(const THttpRequest& request)
{
    return std::string(request.ResponseStream().begin(), request.ResponseStream().end());
}

struct ResponseCase {
    const char* name;
    const char* target;
    std::uint32_t status;
    std::string text;
    std::string body;
};

void PrintTo(const ResponseCase& c, std::ostream* out)
{
    *out << c.name;
}

class SynchronousResponse : public testing::TestWithParam<ResponseCase> { };

TEST_P(SynchronousResponse, CompletesInsideExecuteWithTheBody)
{
    const ResponseCase& c = GetParam();
    THttpRequest request;
    EventLog log;
    log.attach(request);
    std::string textInHandler;
    request.OnRequestComplete = [&](THttpRequest& sender) { textInHandler = sender.Text(); };
    log.attach(request);
    request.SetURL(server().url(c.target));
    EXPECT_TRUE(request.Execute(true));
    EXPECT_EQ(log.count("RequestComplete"), 1);
    EXPECT_EQ(log.count("Error"), 0);
    EXPECT_EQ(textInHandler, c.text);
    EXPECT_EQ(request.StatusCode(), c.status);
    EXPECT_EQ(request.Text(), c.text);
    EXPECT_EQ(bodyText(request), c.body);
    EXPECT_EQ(request.ErrorCode(), 0u);
    EXPECT_EQ(request.RedirectURL(), "");
    ASSERT_FALSE(request.ResponseHeaders().empty());
    EXPECT_EQ(request.ResponseHeaders().front().substr(0, 12), "HTTP/1.1 " + std::to_string(c.status));
}

INSTANTIATE_TEST_SUITE_P(Bodies, SynchronousResponse,
    testing::Values(ResponseCase { "Text", "/text", 200, "hello world", "hello world" },
        ResponseCase { "Empty", "/empty", 200, "", "" },
        ResponseCase { "ZeroByte", "/zero", 200, "ab", std::string("ab\0cd", 5) },
        ResponseCase { "NotFoundPage", "/missing", 404, "<html>no such title</html>", "<html>no such title</html>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynchronousRequest, ProgressEventsComeInOrder)
{
    THttpRequest request;
    EventLog log;
    std::string addressWhenConnected;
    std::uint32_t sentWhenSent = 0;
    request.OnConnectedToServer = [&](THttpRequest& sender) { addressWhenConnected = sender.ServerAddress(); };
    request.OnRequestSent = [&](THttpRequest& sender) { sentWhenSent = sender.BytesSent(); };
    log.attach(request);
    request.SetURL(server().url("/text"));
    request.Execute(true);
    const std::vector<std::string> expected = { "NameResolved", "ConnectingToServer", "ConnectedToServer",
        "SendingRequest", "RequestSent", "ReceivingResponse", "ResponseReceived", "DataAvailable", "ClosingConnection",
        "ConnectionClosed", "RequestComplete" };
    std::vector<std::string> steps = log.steps();
    steps.erase(std::remove(steps.begin(), steps.end(), "ResolvingName"), steps.end());
    // The body piece is announced as received before it is appended.
    steps.erase(std::remove(steps.begin() + 7, steps.end(), "ResponseReceived"), steps.end());
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(addressWhenConnected, "127.0.0.1");
    EXPECT_GT(sentWhenSent, 40u);
    EXPECT_EQ(log.count("StateChange"), 0);
}

TEST(SynchronousRequest, CountersAddUpOverTheBody)
{
    THttpRequest request;
    std::uint64_t sumOfReceived = 0;
    std::uint64_t sumOfChunks = 0;
    bool chunksContiguous = true;
    request.OnResponseReceived = [&](THttpRequest& sender) { sumOfReceived += sender.BytesReceived(); };
    request.OnDataAvailable = [&](THttpRequest& sender) {
        chunksContiguous = chunksContiguous && sender.ChunkOffset() == sumOfChunks;
        sumOfChunks += sender.ChunkSize();
        chunksContiguous = chunksContiguous && sender.BytesRead() == sumOfChunks;
    };
    request.SetURL(server().url("/bytes?n=100000"));
    request.Execute(true);
    EXPECT_EQ(request.BytesRead(), 100000u);
    EXPECT_EQ(sumOfChunks, 100000u);
    EXPECT_TRUE(chunksContiguous);
    EXPECT_EQ(request.TotalBytesReceived(), sumOfReceived);
    EXPECT_GT(request.TotalBytesReceived(), 100000u); // the header text counts too
    EXPECT_LE(request.ChunkSize(), 16384u);
    EXPECT_EQ(request.ResponseStream().size(), 100000u);
}

struct RedirectCase {
    const char* name;
    const char* target;
    std::vector<std::string> redirects; // targets seen in OnRedirect, relative to the server
};

void PrintTo(const RedirectCase& c, std::ostream* out)
{
    *out << c.name;
}

class Redirects : public testing::TestWithParam<RedirectCase> { };

TEST_P(Redirects, RedirectUrlIsTheLatestTargetAndSeenInOnRedirect)
{
    const RedirectCase& c = GetParam();
    THttpRequest request;
    std::vector<std::string> seen;
    request.OnRedirect = [&](THttpRequest& sender) { seen.push_back(sender.RedirectURL()); };
    request.SetURL(server().url(c.target));
    request.Execute(true);
    std::vector<std::string> expected;
    for (const std::string& target : c.redirects)
        expected.push_back(server().url(target));
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(request.RedirectURL(), expected.back());
    EXPECT_EQ(request.Text(), "hello world");
    EXPECT_EQ(request.StatusCode(), 200u);

    // The next request on the same instance is not redirected.
    request.SetURL(server().url("/text"));
    request.Execute(true);
    EXPECT_EQ(request.RedirectURL(), "");
}

INSTANTIATE_TEST_SUITE_P(Hops, Redirects,
    testing::Values(RedirectCase { "One", "/redirect/1", { "/text" } },
        RedirectCase { "Two", "/redirect/2", { "/redirect/1", "/text" } },
        RedirectCase { "Absolute", "/redirect-abs", { "/text" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SynchronousRequest, TwentyRedirectsAreFollowed)
{
    THttpRequest request;
    int redirects = 0;
    request.OnRedirect = [&](THttpRequest&) { ++redirects; };
    request.SetURL(server().url("/redirect/20"));
    request.Execute(true);
    EXPECT_EQ(redirects, 20);
    EXPECT_EQ(request.RedirectURL(), server().url("/text"));
    EXPECT_EQ(request.Text(), "hello world");
}

TEST(SynchronousRequest, NoAutoRedirectReturnsTheRedirectItself)
{
    THttpRequest request;
    request.SetInternetFlags(TInternetFlags::Design().insert(ifNoAutoRedirect));
    request.SetURL(server().url("/redirect/1"));
    request.Execute(true);
    EXPECT_EQ(request.StatusCode(), 302u);
    EXPECT_EQ(request.RedirectURL(), "");
}

TEST(SynchronousRequest, RequestCarriesMethodHeadersAcceptTypesAndBody)
{
    std::vector<std::string> manyTypes;
    std::string firstHundred;
    for (int i = 0; i < 150; ++i) {
        manyTypes.push_back("type/" + std::to_string(i));
        if (i < 100)
            firstHundred += (i > 0 ? ", " : "") + manyTypes.back();
    }
    const struct {
        const char* name;
        std::string method;
        std::vector<std::string> acceptTypes;
        std::vector<std::string> headers;
        std::string body;
        std::string expected;
    } cases[] = {
        { "plain GET", "GET", {}, {}, "",
            "GET /echo?x=1\nAccept: (none)\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: " },
        { "empty first accept line", "GET", { "", "text/html" }, {}, "",
            "GET /echo?x=1\nAccept: (none)\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: " },
        { "Accept among the header lines", "GET", {}, { "Accept: text/plain" }, "",
            "GET /echo?x=1\nAccept: text/plain\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: " },
        { "empty second accept line", "GET", { "text/html", "", "image/gif" }, {}, "",
            "GET /echo?x=1\nAccept: text/html\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: " },
        { "150 accept lines", "GET", manyTypes, {}, "",
            "GET /echo?x=1\nAccept: " + firstHundred
                + "\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: " },
        { "two header lines", "GET", {}, { "X-Test: one", "X-Other: two" }, "",
            "GET /echo?x=1\nAccept: (none)\nX-Test: one\nX-Other: two\nUser-Agent: Quorvane WinInet "
            "Component\nBody: " },
        { "POST with body", "POST", {}, { "Content-Type: text/plain" }, "title=Alien",
            "POST /echo?x=1\nAccept: (none)\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: "
            "title=Alien" },
        { "PUT", "PUT", {}, {}, "data",
            "PUT /echo?x=1\nAccept: (none)\nX-Test: \nX-Other: \nUser-Agent: Quorvane WinInet Component\nBody: data" },
    };
    for (const auto& c : cases) {
        THttpRequest request;
        request.SetURL(server().url("/echo?x=1"));
        request.SetMethod(c.method);
        request.SetAcceptTypes(c.acceptTypes);
        request.SetRequestHeaders(c.headers);
        request.SetText(c.body);
        request.Execute(true);
        EXPECT_EQ(request.Text(), c.expected) << c.name;
    }
}

TEST(SynchronousRequest, HeadReturnsHeadersWithoutBody)
{
    THttpRequest request;
    request.SetURL(server().url("/text"));
    request.SetMethod("HEAD");
    request.setMaxResponseSize(4); // the length announced for GET is no body here
    int completions = 0;
    request.OnRequestComplete = [&](THttpRequest&) { ++completions; };
    EXPECT_TRUE(request.Execute(true));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request.StatusCode(), 200u);
    EXPECT_EQ(request.Text(), "");
}

// --- Authentication -------------------------------------------------------------------

TEST(Authentication, ZeroRetriesGivesUpAfterOnNeedAuth)
{
    THttpRequest request;
    EventLog log;
    log.attach(request);
    request.SetAuthRetries(0);
    request.SetURL(server().url("/auth"));
    EXPECT_TRUE(request.Execute(true));
    EXPECT_EQ(log.count("NeedAuth"), 1);
    EXPECT_EQ(log.count("Error"), 1);
    EXPECT_EQ(log.count("RequestComplete"), 0);
    EXPECT_EQ(request.ErrorCode(), errors::kOperationCancelled);
    EXPECT_EQ(request.StatusCode(), 401u);
}

TEST(Authentication, WithoutCredentialsSendsAgainUntilTheRetriesAreUsed)
{
    const int before = server().hits("/auth");
    THttpRequest request;
    EventLog log;
    log.attach(request);
    request.SetDefaultUi(false);
    request.SetAuthRetries(3);
    request.SetURL(server().url("/auth"));
    EXPECT_TRUE(request.Execute(true));
    EXPECT_EQ(log.count("NeedAuth"), 4);
    EXPECT_EQ(server().hits("/auth") - before, 4);
    EXPECT_EQ(log.count("RequestComplete"), 0);
    EXPECT_EQ(request.ErrorCode(), errors::kOperationCancelled);
}

TEST(Authentication, CredentialsSetInOnNeedAuthReachTheNextSending)
{
    for (const bool defaultUi : { false, true }) {
        THttpRequest request;
        EventLog log;
        request.OnNeedAuth = [](THttpRequest& sender) {
            sender.SetUserName("user");
            sender.SetPassword("secret");
        };
        log.attach(request);
        request.SetDefaultUi(defaultUi);
        request.SetURL(server().url("/auth"));
        EXPECT_TRUE(request.Execute(true));
        EXPECT_EQ(log.count("NeedAuth"), 1);
        EXPECT_EQ(log.count("RequestComplete"), 1);
        EXPECT_EQ(request.StatusCode(), 200u);
        EXPECT_EQ(request.Text(), "welcome");
    }
}

// The credentials of the URL (or of UserName and Password) go only where they were given for,
// and only once that server has asked: /whoami shows what reached it, "AUTHORIZATION|COOKIE".
TEST(Authentication, CredentialsGoOnlyToTheirOriginAndOnlyWhenAsked)
{
    const std::string port = std::to_string(server().port());
    const std::string withCredentials = "http://user:secret@127.0.0.1:" + port;
    const std::string basic = "Basic dXNlcjpzZWNyZXQ=";
    const struct {
        const char* name;
        std::string url;
        std::vector<std::string> headers;
        int needAuth;
        std::string text;
    } cases[] = {
        { "never asked: never sent", withCredentials + "/whoami", {}, 0, "|" },
        { "asked: answered", withCredentials + "/auth", {}, 1, "welcome" },
        { "redirect within the origin keeps them",
            withCredentials + "/redirect-to?auth=1&url=http://127.0.0.1:" + port + "/whoami", {}, 1, basic + "|" },
        { "redirect to another host drops them",
            withCredentials + "/redirect-to?auth=1&url=http://localhost:" + port + "/whoami", {}, 1, "|" },
        { "header lines stay at their origin", server().url("/redirect-to?url=http://127.0.0.1:" + port + "/whoami"),
            { "Authorization: Bearer t", "Cookie: k=v" }, 0, "Bearer t|k=v" },
        { "header lines do not follow to another host",
            server().url("/redirect-to?url=http://localhost:" + port + "/whoami"),
            { "Authorization: Bearer t", "Cookie: k=v" }, 0, "|" },
    };
    for (const auto& c : cases) {
        THttpRequest request;
        EventLog log;
        log.attach(request);
        request.SetRequestHeaders(c.headers);
        request.SetURL(c.url);
        EXPECT_TRUE(request.Execute(true)) << c.name;
        EXPECT_EQ(log.count("NeedAuth"), c.needAuth) << c.name;
        EXPECT_EQ(log.count("RequestComplete"), 1) << c.name;
        EXPECT_EQ(request.Text(), c.text) << c.name;
    }
}

TEST(Authentication, FirstSendingCarriesNoCredentials)
{
    const int before = server().hits("/auth");
    THttpRequest request;
    request.SetUserName("user");
    request.SetPassword("secret");
    std::uint32_t statusInOnNeedAuth = 0;
    request.OnNeedAuth = [&](THttpRequest& sender) { statusInOnNeedAuth = sender.StatusCode(); };
    request.SetURL(server().url("/auth"));
    request.Execute(true);
    EXPECT_EQ(statusInOnNeedAuth, 401u);
    EXPECT_EQ(server().hits("/auth") - before, 2);
    EXPECT_EQ(request.Text(), "welcome");
}

// --- Header text limit ----------------------------------------------------------------

TEST(HeaderText, OverTheLimitFailsTheHeaderStep)
{
    const std::string url = server().url("/big-headers?n=9000");
    {
        THttpRequest request;
        EventLog log;
        std::uint32_t errorInHandler = 0;
        request.OnError = [&](THttpRequest& sender) { errorInHandler = sender.ErrorCode(); };
        log.attach(request);
        request.SetURL(url);
        try {
            request.Execute(true);
            ADD_FAILURE() << "no exception";
        } catch (const EHttpError& e) {
            EXPECT_EQ(e.code(), errors::kInsufficientBuffer);
            EXPECT_STREQ(e.what(), "The response header text is longer than 8192 bytes");
        }
        EXPECT_EQ(errorInHandler, errors::kInsufficientBuffer);
        EXPECT_EQ(log.count("RequestComplete"), 1);
        EXPECT_EQ(request.ResponseStream().size(), 0u);
        EXPECT_TRUE(request.ResponseHeaders().empty());
    }
    {
        THttpRequest request;
        EventLog log;
        log.attach(request);
        request.SetRaiseExceptions(false);
        request.SetURL(url);
        EXPECT_TRUE(request.Execute(true));
        EXPECT_EQ(log.count("Error"), 1);
        EXPECT_EQ(log.count("RequestComplete"), 1);
        EXPECT_EQ(request.Text(), "body after big headers");
        EXPECT_TRUE(request.ResponseHeaders().empty());
    }
    {
        THttpRequest request;
        request.SetURL(server().url("/big-headers?n=6000"));
        EXPECT_TRUE(request.Execute(true));
        EXPECT_GT(request.ResponseHeaders().size(), 50u);
    }
}

// --- Handler exceptions ---------------------------------------------------------------

struct Marker {
    Marker() { address = this; }
    inline static const Marker* address = nullptr;
};

TEST(HandlerException, LeavesExecuteAsTheSameObject)
{
    const struct {
        const char* name;
        NotifyEvent HttpRequestEvents::*event;
        bool completes; // OnRequestComplete is still raised
    } cases[] = {
        { "ConnectedToServer", &HttpRequestEvents::OnConnectedToServer, false },
        { "RequestSent", &HttpRequestEvents::OnRequestSent, false },
        { "Redirect", &HttpRequestEvents::OnRedirect, false },
        { "DataAvailable", &HttpRequestEvents::OnDataAvailable, true },
        { "RequestComplete", &HttpRequestEvents::OnRequestComplete, true },
        { "ClosingConnection", &HttpRequestEvents::OnClosingConnection, false },
    };
    for (const auto& c : cases) {
        THttpRequest request;
        int completions = 0;
        request.OnRequestComplete = [&](THttpRequest&) { ++completions; };
        NotifyEvent& slot = request.*c.event;
        slot = [previous = slot](THttpRequest& sender) {
            if (previous)
                previous(sender);
            throw Marker();
        };
        request.SetURL(server().url("/redirect/1"));
        try {
            request.Execute(true);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const Marker& caught) {
            EXPECT_EQ(&caught, Marker::address) << c.name;
        }
        EXPECT_EQ(completions, c.completes ? 1 : 0) << c.name;

        // With RaiseExceptions false Execute reports it. A handler's exception in the body
        // is swallowed by the body loop, as any other failure there.
        request.SetRaiseExceptions(false);
        EXPECT_EQ(request.Execute(true), c.event == &HttpRequestEvents::OnDataAvailable) << c.name;
    }
}

// --- Client failures ------------------------------------------------------------------

TEST(ClientFailure, ReachesTheCallerAfterOnError)
{
    test::SilentServer silent;
    test::RawServer notHttp("SSH-2.0-OpenSSH_9.2\r\n");
    test::RawServer badChunk("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nzz\r\n");
    const struct {
        const char* name;
        std::string url;
        std::uint32_t code;
        int completions; // a response that arrived in part completes before the failure
        std::size_t received; // npos: some, up to the limit
        std::uint64_t maxResponseSize = THttpRequest::kDefaultMaxResponseSize;
    } cases[] = {
        { "refused", "http://127.0.0.1:" + std::to_string(test::refusedPort()) + "/", errors::kCannotConnect, 0, 0 },
        { "never answers", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", errors::kTimeout, 0, 0 },
        { "stalls mid-body", server().url("/stall-body"), errors::kTimeout, 1, 1000 },
        { "closes mid-body", server().url("/cut"), errors::kConnectionAborted, 1, 5000 },
        { "not HTTP", notHttp.url("/"), errors::kInvalidServerResponse, 0, 0 },
        { "malformed chunk", badChunk.url("/"), errors::kInvalidServerResponse, 1, 5 },
        { "too many redirects", server().url("/redirect/21"), errors::kTooManyRedirects, 0, 0 },
        { "redirect to ftp", server().url("/redirect-ftp"), errors::kRedirectFailed, 0, 0 },
        { "too large, length known", server().url("/bytes?n=5000"), errors::kResponseTooLarge, 1, 0, 4096 },
        { "too large, chunked", server().url("/bytes?n=300000&chunked=1"), errors::kResponseTooLarge, 1,
            std::string::npos, 100000 },
    };
    for (const auto& c : cases) {
        THttpRequest request;
        EventLog log;
        log.attach(request);
        request.setInactivityTimeout(500);
        request.setMaxResponseSize(c.maxResponseSize);
        request.SetURL(c.url);
        try {
            request.Execute(true);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EHttpError& e) {
            EXPECT_EQ(e.code(), c.code) << c.name;
            EXPECT_EQ(e.what(), errorText(c.code)) << c.name;
        }
        EXPECT_EQ(request.ErrorCode(), c.code) << c.name;
        EXPECT_EQ(log.count("Error"), 1) << c.name;
        EXPECT_EQ(log.count("RequestComplete"), c.completions) << c.name;
        if (c.received == std::string::npos)
            EXPECT_LE(request.ResponseStream().size(), c.maxResponseSize) << c.name;
        else
            EXPECT_EQ(request.ResponseStream().size(), c.received) << c.name;

        request.SetRaiseExceptions(false);
        EXPECT_EQ(request.Execute(true), c.completions == 1) << c.name;
    }
}

// libcurl takes no text longer than 8000000 bytes: a setting it refuses fails the request
// before anything is sent, instead of going out without it.
TEST(ClientFailure, ASettingLibcurlRefusesFailsTheRequest)
{
    const std::string huge(9'000'000, 'a');
    const struct {
        const char* name;
        std::function<void(THttpRequest&)> set;
    } cases[] = {
        { "user agent", [&](THttpRequest& request) { request.SetUserAgent(huge); } },
        { "proxy", [&](THttpRequest& request) { request.SetProxy(huge); } },
        { "method", [&](THttpRequest& request) { request.SetMethod(huge); } },
    };
    for (const auto& c : cases) {
        const int before = server().hits("/text");
        THttpRequest request;
        EventLog log;
        log.attach(request);
        c.set(request);
        request.SetURL(server().url("/text"));
        try {
            request.Execute(true);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const EHttpError& e) {
            EXPECT_EQ(e.code(), errors::kExtendedError) << c.name;
            EXPECT_EQ(
                std::string(e.what()).rfind(errorText(errors::kExtendedError) + "\r\nExtended error:43 - ", 0), 0u)
                << e.what();
        }
        EXPECT_EQ(request.ErrorCode(), errors::kExtendedError) << c.name;
        EXPECT_EQ(log.names(), std::vector<std::string> { "Error" }) << c.name;
        EXPECT_EQ(server().hits("/text"), before) << c.name;
    }
}

// Only silence ends a request: a body that keeps coming, however slowly, is waited for.
TEST(ClientFailure, InactivityEndsAStallButNotATrickle)
{
    test::SilentServer silent;
    constexpr int kLimit = 300;
    const struct {
        const char* name;
        std::string url;
        std::uint32_t code;
        std::size_t received;
    } cases[] = {
        { "trickle", server().url("/trickle?n=15&ms=60"), errors::kSuccess, 15 },
        { "stall mid-body", server().url("/stall-body"), errors::kTimeout, 1000 },
        { "no answer at all", "http://127.0.0.1:" + std::to_string(silent.port()) + "/", errors::kTimeout, 0 },
    };
    for (const auto& c : cases) {
        THttpRequest request;
        request.setInactivityTimeout(kLimit);
        request.SetRaiseExceptions(false);
        request.SetURL(c.url);
        const auto started = std::chrono::steady_clock::now();
        request.Execute(true);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(request.ErrorCode(), c.code) << c.name;
        EXPECT_EQ(request.ResponseStream().size(), c.received) << c.name;
        // The trickle outlasts the limit many times over; a stall ends soon after it.
        if (c.code == errors::kSuccess)
            EXPECT_GT(took, std::chrono::milliseconds(2 * kLimit)) << c.name;
        else
            EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
    }
}

TEST(ClientFailure, DefaultLimitStopsABodyOver64MiB)
{
    THttpRequest request;
    request.SetURL(server().url("/bytes?n=67108865&chunked=1"));
    try {
        request.Execute(true);
        ADD_FAILURE() << "no exception";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.code(), errors::kResponseTooLarge);
    }
    EXPECT_LE(request.ResponseStream().size(), 64u * 1024 * 1024);
}

} // namespace
} // namespace vantrelle::http
