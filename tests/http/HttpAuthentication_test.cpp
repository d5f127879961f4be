// Authentication: when credentials go out, and where to.

#include "EventLog.h"
#include "LoopbackServer.h"

#include "vantrelle/http/HttpRequest.h"

#include <gtest/gtest.h>

namespace vantrelle::http {
namespace {

using test::EventLog;
using test::server;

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

} // namespace
} // namespace vantrelle::http
