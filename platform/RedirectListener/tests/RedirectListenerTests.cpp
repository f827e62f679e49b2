// The loopback listener that a browser sign-in returns to.

#include "RedirectListener/RedirectListener.h"

#include "Http/Client.h"
#include "testing/Deadline.h"

#include <gtest/gtest.h>

#include <future>

namespace platform::oauth {
namespace {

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
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });

    const auto wrongPath = get(base + "/other?code=x");
    EXPECT_EQ(wrongPath.status, 404);
    http::Request post;
    post.method = "POST";
    post.url = base + "/oauth/callback?code=x";
    EXPECT_EQ(http::Client().send(post).status, 405);
    const auto callback = get(base + "/oauth/callback?code=abc&state=%3Cscript%3E");
    EXPECT_EQ(callback.status, 200);
    EXPECT_EQ(callback.body.find("script"), std::string::npos);  // nothing reflected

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
    big.headers = {{"X-Padding", std::string(9000, 'a')}};
    try {
        EXPECT_EQ(http::Client().send(big).status, 431);
    } catch (const http::HttpError&) {
        // The listener may close before the client finished sending.
    }
    EXPECT_EQ(get(base + "/oauth/callback?code=y").status, 200);
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), base + "/oauth/callback?code=y");
}

TEST(RedirectListener, StoppingEndsTheWaitWithNothing) {
    RedirectListener listener;
    std::stop_source stop;
    auto waiting =
        std::async(std::launch::async, [&] { return listener.waitForCallback(stop.get_token()); });
    stop.request_stop();
    ASSERT_TRUE(testing::readyWithin(waiting));
    EXPECT_EQ(waiting.get(), std::nullopt);
}

TEST(RedirectListener, AFixedPortThatIsTakenCannotListenButOneJustServedCan) {
    std::uint16_t port = 0;
    {
        RedirectListener first;
        port = first.port();
        EXPECT_THROW(RedirectListener second(port), Error);
        std::stop_source stop;
        auto waiting =
            std::async(std::launch::async, [&] { return first.waitForCallback(stop.get_token()); });
        EXPECT_EQ(get(first.redirectURI() + "?code=a").status, 200);
        ASSERT_TRUE(testing::readyWithin(waiting));
    }
    // The served connection lingers on the port; the next attempt listens there.
    RedirectListener again(port);
    EXPECT_EQ(again.port(), port);
}

}  // namespace
}  // namespace platform::oauth
