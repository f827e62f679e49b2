/*
 * Builds response heads by hand, passes each to requireFileAnswer and checks what it throws, so
 * that a refusal or a sign-in page is told from a file by status and headers alone, before a body
 * is read.
 */
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/HubAnswer.h"

#include <gtest/gtest.h>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

platform::http::Headers headersWith(std::string name, std::string value) {
    platform::http::Headers headers;
    headers.add(std::move(name), std::move(value));
    return headers;
}

TEST(HubAnswer, ARefusalOrAWebPageEndsTheFileBeforeItsBody) {
    // Turns the throw into a value: none means that the head was accepted as a file's.
    const auto failure = [](long status,
                            platform::http::Headers headers) -> std::optional<DownloadError> {
        platform::http::ResponseHead head;
        head.status = status;
        head.headers = std::move(headers);
        try {
            requireFileAnswer(head, "o/m/config.json");
        } catch (const DownloadError& error) {
            return error;
        }
        return std::nullopt;
    };
    EXPECT_FALSE(failure(200, headersWith("Content-Type", "application/octet-stream")));
    // A 206 without a Content-Type passes too; a missing type is not held against the answer.
    EXPECT_FALSE(failure(206, {}));
    EXPECT_FALSE(failure(200, headersWith("Content-Type", "application/json")));
    for (const char* type : {"text/html", "text/html; charset=utf-8", "Text/HTML"}) {
        SCOPED_TRACE(type);
        const auto page = failure(200, headersWith("Content-Type", type));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->kind(), DownloadError::Kind::webPage);
        EXPECT_EQ(page->message(), "o/m/config.json");
    }
    const auto limited = failure(429, headersWith("Retry-After", "30"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->kind(), DownloadError::Kind::serverStatus);
    EXPECT_EQ(limited->status(), 429);
    EXPECT_EQ(limited->retryAfterSeconds(), std::optional(30.0));
    EXPECT_STREQ(limited->what(), "Failed to download: o/m/config.json: HTTP 429");
    // The status is judged before the type: a 404 that carries an HTML page is told as a server
    // status, and without Retry-After there is no wait to report.
    const auto missing = failure(404, headersWith("Content-Type", "text/html"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind(), DownloadError::Kind::serverStatus);
    EXPECT_EQ(missing->retryAfterSeconds(), std::nullopt);
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
