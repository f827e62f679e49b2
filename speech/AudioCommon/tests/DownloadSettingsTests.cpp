/*
 * Checks how the downloader reads its settings from the environment, words its errors, vets remote
 * names before they become local paths, and answers a request for background transfer. Most tests
 * run a table of inputs through the same calls, with a trace naming the input so a failure points
 * to its row. Settings rows put their text in the environment through ScopedEnv, which restores
 * the old values at the end of each pass. Refusals are judged by the kind of error thrown, through
 * one shared helper.
 */
#include "AudioCommon/BackgroundTransfer.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/DownloadSettings.h"
#include "DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

using testing::ScopedEnv;

TEST(DownloadError, DescribesEveryCase) {
    EXPECT_STREQ(DownloadError::failedToDownload("m").what(), "Failed to download: m");
    EXPECT_STREQ(DownloadError::invalidRemoteFileName("../x").what(),
                 "Refusing to write unsafe remote file name: ../x");
    EXPECT_STREQ(DownloadError::stalled("o/m", 300).what(),
                 "Download stalled for o/m: no progress in 300s");
    EXPECT_STREQ(DownloadError::checksumMismatch("o/m/f", "aa", "bb").what(),
                 "Checksum mismatch for o/m/f: expected aa, got bb");
    EXPECT_STREQ(DownloadError::networkUnavailable("o/m", "offline").what(),
                 "Network unavailable while fetching o/m: offline");
    // The text for users is the same as what() for this error, so a change to one wording must
    // keep both in step.
    EXPECT_EQ(DownloadError::stalled("o/m", 300).userDescription(),
              "Download stalled for o/m: no progress in 300s");
}

TEST(DownloadSettings, NumericSettingsFallBackToDefaults) {
    struct Case {
        std::optional<std::string> value;
        int concurrency;
        std::int64_t stall;
    };
    // A number counts only if the whole text is one: "3 " and "1e3" give the defaults instead of 3
    // or 1, and twenty nines, too big for 64 bits, do the same. "64" shows that the settings
    // differ in range: 16 for concurrency, but 64 for the timeout.
    const Case cases[] = {
        {std::nullopt, 16, 300}, {"4", 4, 4},
        {"64", 16, 64},          {"0", 16, 300},
        {"-5", 16, 300},         {"+3", 3, 3},
        {"3 ", 16, 300},         {"", 16, 300},
        {"1e3", 16, 300},        {"99999999999999999999", 16, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        // One text goes to all four variables. The nullopt row clears them, so values inherited
        // from the shell cannot affect the defaults.
        ScopedEnv env{{"HF_DOWNLOAD_RANGE_CONCURRENCY", c.value},
                      {"HF_DOWNLOAD_STALL_TIMEOUT", c.value},
                      {"HF_DOWNLOAD_RANGE_THRESHOLD", c.value},
                      {"HF_DOWNLOAD_RANGE_CHUNK", c.value}};
        EXPECT_EQ(downloadRangeConcurrency(), c.concurrency);
        EXPECT_EQ(downloadStallTimeoutSeconds(), c.stall);
        // A stall of 300 marks the rows whose text was refused, where both sizes fall back to 8
        // MiB; otherwise the text is the byte count, so "4" gives 4. A new row with the text "300"
        // would break this shortcut.
        std::int64_t bytes = c.stall == 300 ? 8388608 : c.stall;
        EXPECT_EQ(rangedDownloadThresholdBytes(), bytes);
        EXPECT_EQ(rangedDownloadChunkBytes(), bytes);
    }
}

// Plain http only to this computer, as the token may go there.
// The variable takes any http or https hub with a host; the token and the
// Settings host only https, or plain http that stays on this computer.
TEST(DownloadSettings, EndpointIsAnHttpUrlWithAHostAndTheTokenStaysOffPlainNetworks) {
    struct Case {
        std::optional<std::string> value;
        std::optional<std::string> endpoint;
        bool accepted;
    };
    // Surrounding blanks and the newline are trimmed, but the trailing slash stays.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {"  https://hub.example.org/ \n", "https://hub.example.org/", true},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", true},
        {"http://localhost:8080/hub", "http://localhost:8080/hub", true},
        {"http://[::1]:8080", "http://[::1]:8080", true},
        {"http://hub.example.org", "http://hub.example.org", false},
        {"http://192.168.1.20:8080", "http://192.168.1.20:8080", false},
        {"ftp://hub.example.org", std::nullopt, false},
        {"HTTPS://hub.example.org", std::nullopt, false},
        {"https://", std::nullopt, false},
        {"   ", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("<unset>"));
        ScopedEnv env{{"HF_ENDPOINT", c.value}};
        EXPECT_EQ(resolvedEndpoint(), c.endpoint);
        // Rows without an endpoint have nothing to dereference, so their accepted value is not
        // checked.
        if (c.endpoint) {
            EXPECT_EQ(isAcceptedHubEndpoint(*c.endpoint), c.accepted);
        }
    }
}

// False covers both no exception and a DownloadError of another kind; any other exception type
// passes through and fails the test.
bool rejects(const std::function<void()>& check) {
    try {
        check();
    } catch (const DownloadError& error) {
        return error.kind() == DownloadError::Kind::invalidRemoteFileName;
    }
    return false;
}

TEST(DownloadSettings, PathChecksRejectAnythingThatCouldLeaveTheFolder) {
    const std::string accepted[] = {"a/b.json", "model-00001-of-00002.safetensors", "x_y.z-1"};
    for (const std::string& path : accepted) {
        SCOPED_TRACE(path);
        EXPECT_EQ(validatedRelativePath(path), path);
    }
    const std::string rejected[] = {"",   "/a",  "a//b", "a/",  "./a", "a/../b",
                                    "..", "a b", "a\\b", "a\n", "é",   "a/./b"};
    for (const std::string& path : rejected) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(rejects([&] { validatedRelativePath(path); }));
    }

    EXPECT_EQ(validatedRemoteFileName("model-00001-of-00002.safetensors"),
              "model-00001-of-00002.safetensors");
    // Stricter than a relative path: "a/b" is refused here because a file name has no folders.
    for (const std::string name : {".hidden", "a..b", "a/b", ""}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(rejects([&] { validatedRemoteFileName(name); }));
    }

    EXPECT_EQ(validatedLocalPath("/cache/m", "a/b.json"),
              std::filesystem::path("/cache/m/a/b.json"));
    EXPECT_EQ(validatedLocalPathForFileName("/cache/m/", "c.json"),
              std::filesystem::path("/cache/m/c.json"));
    EXPECT_TRUE(rejects([] { validatedLocalPath("/cache/m", "../x"); }));
}

TEST(DownloadSettings, ModelIdsAreExactlyOwnerAndName) {
    EXPECT_EQ(validatedModelId("kestrova/Qwen3-ASR-0.6B-MLX-4bit"),
              "kestrova/Qwen3-ASR-0.6B-MLX-4bit");
    for (const std::string id : {"single", "a/b/c", "../b", "a/..", "a/", "/b", "a b/c", "a/b?x"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(rejects([&] { validatedModelId(id); }));
    }
}

// The last check must follow the throwing call, as it shows that the refused configuration was not
// kept.
TEST(BackgroundTransfer, IsRefusedOnThisPlatform) {
    EXPECT_NO_THROW(setBackgroundTransfer(std::nullopt));
    EXPECT_THROW(
        setBackgroundTransfer(BackgroundTransferConfiguration{"s", std::nullopt, false, true, 60}),
        BackgroundTransferUnsupportedError);
    EXPECT_FALSE(backgroundTransfer().has_value());
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
