/*
 * Exercises four free URL functions with literal inputs. checkFetchable reports a refusal by
 * throwing HttpError, sameOrigin answers with a bool, and resolveUrl and percentEncoded return
 * text that is compared in full. The tests share no state, so they can run in any order.
 */
#include "Http/HttpError.h"
#include "Http/Url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::http {
namespace {

TEST(HttpUrl, OnlyHttpsOrLoopbackHttpIsFetchable) {
    struct Case {
        std::string url;
        // Empty means checkFetchable must return without throwing; otherwise the kind of the
        // HttpError it must throw.
        std::optional<HttpError::Kind> error;
    };
    const Case cases[] = {
        {"https://hub.example.org/api/models", std::nullopt},
        {"HTTPS://Hub.Example.org/x", std::nullopt},
        {"http://127.0.0.1:8080/x", std::nullopt},
        {"http://localhost/x", std::nullopt},
        {"http://[::1]:9/x", std::nullopt},
        {"http://hub.example.org/x", HttpError::Kind::insecureUrl},
        {"http://127.0.0.2/x", HttpError::Kind::insecureUrl},
        {"http://localhost.example.org/x", HttpError::Kind::insecureUrl},
        {"ftp://hub.example.org/x", HttpError::Kind::insecureUrl},
        {"file:///etc/passwd", HttpError::Kind::insecureUrl},
        {"not a url", HttpError::Kind::invalidUrl},
        {"https://hub.example.org/x\r\nHost: evil", HttpError::Kind::invalidUrl},
        {"", HttpError::Kind::invalidUrl},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        if (!c.error) {
            EXPECT_NO_THROW(checkFetchable(c.url));
            continue;
        }
        try {
            checkFetchable(c.url);
            // Reached only when nothing was thrown. The failure is non-fatal, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const HttpError& error) {
            EXPECT_EQ(rawValue(error.kind()), rawValue(*c.error));
        }
    }
}

TEST(HttpUrl, OriginsCompareSchemeHostAndPort) {
    EXPECT_TRUE(sameOrigin("https://h.org/a?x=1", "https://H.org:443/b"));
    EXPECT_TRUE(sameOrigin("http://127.0.0.1:80/a", "http://127.0.0.1/b"));
    EXPECT_FALSE(sameOrigin("https://h.org/a", "http://h.org/a"));
    EXPECT_FALSE(sameOrigin("https://h.org/a", "https://h.org:8443/a"));
    EXPECT_FALSE(sameOrigin("https://h.org/a", "https://cdn.h.org/a"));
    EXPECT_FALSE(sameOrigin("https://h.org/a", "garbage"));
    // Userinfo tricks do not move the host.
    EXPECT_FALSE(sameOrigin("https://h.org/a", "https://h.org@evil.org/a"));
}

TEST(HttpUrl, ResolvesRelativeReferences) {
    EXPECT_EQ(resolveUrl("https://h.org/api/models/a/b/tree/main?x=1", "/cdn/file"),
              "https://h.org/cdn/file");
    // Without a leading slash only the last path segment is replaced: "a" gives way to
    // "b?cursor=2" and /api/models/ stays.
    EXPECT_EQ(resolveUrl("https://h.org/api/models/a", "b?cursor=2"),
              "https://h.org/api/models/b?cursor=2");
    EXPECT_EQ(resolveUrl("https://h.org/a", "https://other.org/z"), "https://other.org/z");
    EXPECT_THROW(resolveUrl("https://h.org/a", "/x\r\nSet-Cookie: a"), HttpError);
}

TEST(HttpUrl, PercentEncodesAllButLettersDigitsAndTheKeptBytes) {
    EXPECT_EQ(percentEncoded("aZ09-._~", "-._~"), "aZ09-._~");
    EXPECT_EQ(percentEncoded("a&b=c+d e/f?%", "-._~"), "a%26b%3Dc%2Bd%20e%2Ff%3F%25");
    EXPECT_EQ(percentEncoded("a/b c", "/"), "a/b%20c");
    // The explicit length of 3 keeps the trailing zero byte, which a plain C string would end at.
    EXPECT_EQ(percentEncoded(std::string("\xC3\xA9\0", 3), "-"), "%C3%A9%00");
}

}  // namespace
}  // namespace platform::http
