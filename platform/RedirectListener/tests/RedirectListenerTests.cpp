// The loopback listener that a browser sign-in returns to.

#include "RedirectListener/RedirectListener.h"

#include "Http/Client.h"
#include "testing/Deadline.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <vector>

namespace platform::oauth {
namespace {

// Redirects are not followed, so the status a test sees is the listener's own.
http::Response get(const std::string& url) {
    http::Request request;
    request.url = url;
    request.redirects = http::RedirectPolicy::none;
    return http::Client().send(request);
}

TEST(RedirectListener, AcceptsOneCallbackAndRefusesEverythingElse) {
    RedirectListener listener;
    ASSERT_GT(listener.port(), 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.port());
    EXPECT_EQ(listener.redirectURI(), base + "/oauth/callback");
    std::stop_source stop;
    // The wait blocks, so it runs on its own thread while the test acts as the browser. The port
    // has been listening since construction, so a request sent before the wait begins simply
    // queues.
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });

    const auto wrongPath = get(base + "/other?code=x");
    EXPECT_EQ(wrongPath.status, 404);
    http::Request post;
    post.method = "POST";
    post.url = base + "/oauth/callback?code=x";
    EXPECT_EQ(http::Client().send(post).status, 405);
    // The state is "<script>" percent-encoded. The returned URL must keep the encoding, while the
    // page must show none of it.
    const auto callback = get(base + "/oauth/callback?code=abc&state=%3Cscript%3E");
    EXPECT_EQ(callback.status, 200);
    EXPECT_EQ(callback.body.find("script"), std::string::npos);  // nothing reflected

    // Checked before get(), which would block for as long as the wait does.
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), base + "/oauth/callback?code=abc&state=%3Cscript%3E");
    // Closed after its one callback.
    EXPECT_THROW(get(base + "/oauth/callback?code=again"), http::HttpError);
}

TEST(RedirectListener, AnOverlongHeadIsRefusedAndTheWaitGoesOn) {
    RedirectListener listener;
    const std::string base = "http://127.0.0.1:" + std::to_string(listener.port());
    std::stop_source stop;
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });
    http::Request big;
    big.url = base + "/oauth/callback?code=x";
    // 9000 bytes of padding alone exceed the 8192 allowed for a head.
    big.headers = {{"X-Padding", std::string(9000, 'a')}};
    try {
        EXPECT_EQ(http::Client().send(big).status, 431);
    } catch (const http::HttpError&) {
        // The listener may close before the client finished sending.
    }
    // Succeeds only if the refused request left the listener waiting.
    EXPECT_EQ(get(base + "/oauth/callback?code=y").status, 200);
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), base + "/oauth/callback?code=y");
}

TEST(RedirectListener, ACallbackItDoesNotTakeGetsAFailurePageAndTheWaitGoesOn) {
    RedirectListener listener;
    const std::string base = listener.redirectURI();
    std::stop_source stop;
    // Filled on the waiting thread and read here only after waiting.get(), which orders the two
    // accesses.
    std::vector<std::string> offered;
    auto waiting = std::async(std::launch::async, [&] {
        return listener.waitForCallback(stop.get_token(), [&](const std::string& url) {
            offered.push_back(url);
            return url.ends_with("state=right");
        });
    });
    const auto forged = get(base + "?code=x&state=%3Cscript%3E");
    EXPECT_EQ(forged.status, 400);
    EXPECT_EQ(forged.body.find("script"), std::string::npos);
    const std::string other = "http://127.0.0.1:" + std::to_string(listener.port()) + "/other";
    // The query would satisfy the acceptor, so the 404 shows that the path is checked first.
    EXPECT_EQ(get(other + "?state=right").status, 404);  // never offered
    EXPECT_EQ(get(base + "?code=y&state=right").status, 200);
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), base + "?code=y&state=right");
    EXPECT_EQ(offered, (std::vector<std::string>{base + "?code=x&state=%3Cscript%3E",
                                                 base + "?code=y&state=right"}));
}

// A TCP connection to the listener that sends `bytes` (maybe nothing) and
// then stays silent.
int connectAndStall(std::uint16_t port, const std::string& bytes) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Recorded without ending the test: gtest's fatal assertions cannot be used in a function that
    // returns a value. The caller owns the returned descriptor and closes it.
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to the listener";
    }
    // Never blocks a broken run for good.
    const timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!bytes.empty()) {
        EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    return fd;
}

TEST(RedirectListener, SilentConnectionsDoNotHoldTheCallbackBehindThem) {
    RedirectListener listener;
    std::stop_source stop;
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });
    std::vector<int> silent;
    // The third sends a request line but not the blank line that ends a head, so it stays
    // incomplete like the two that send nothing.
    for (const std::string bytes : {"", "", "GET /oauth/callback?code=half HTTP/1.1\r\n"})
        silent.push_back(connectAndStall(listener.port(), bytes));
    EXPECT_EQ(get(listener.redirectURI() + "?code=z").status, 200);
    ASSERT_TRUE(testing::readyWithin(waiting));
    // The port number outlives the closed socket, so the URI can still be formed here.
    EXPECT_EQ(waiting.get(), listener.redirectURI() + "?code=z");
    // Still waiting when the callback was served: closed unanswered, where
    // one served after another would have timed out first and been answered.
    for (const int fd : silent) {
        char byte = 0;
        // Zero is an orderly close with nothing sent. An answer such as the 408 would give 1, and
        // running into the receive limit -1.
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
        ::close(fd);
    }
}

TEST(RedirectListener, StoppingEndsTheWaitWithNothing) {
    RedirectListener listener;
    std::stop_source stop;
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });
    // May come before or after the other thread starts waiting; the wait has to end in both cases.
    stop.request_stop();
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), std::nullopt);
}

TEST(RedirectListener, AFixedPortThatIsTakenCannotListenButOneJustServedCan) {
    std::uint16_t port = 0;
    {
        RedirectListener first;
        port = first.port();
        // SO_REUSEADDR does not let a second socket share the port while the first still listens.
        EXPECT_THROW(RedirectListener second(port), Error);
        std::stop_source stop;
        auto waiting =
            std::async(std::launch::async, [&] { return first.waitForCallback(stop.get_token()); });
        EXPECT_EQ(get(first.redirectURI() + "?code=a").status, 200);
        ASSERT_TRUE(testing::readyWithin(waiting));
    }
    // The served connection lingers on the port; the next attempt listens there.
    RedirectListener again(port);
    // Reached only if the bind succeeded, as the constructor throws otherwise.
    EXPECT_EQ(again.port(), port);
}

}  // namespace
}  // namespace platform::oauth
