// The voice activity detector's publisher release: the archive a pinned
// package source fetches, and the detector's name for the user.

#include "Orvo/SpeechModelConversion.h"

#include <gtest/gtest.h>

namespace Orvo {
namespace {

using AudioCommon::RepoFile;
namespace SpeechModels = OrvoCapture::SpeechModels;
using Package = SpeechModels::PublisherSource::Package;

// Checks how the detector's pinned package becomes a one-file download list, and how models are
// named for the user. packageFiles fills the list it is given and returns nothing on success, or
// returns the problem as text and leaves the list empty. One list is passed through the calls in
// turn, so a refusal also has to clear what the call before it left.
TEST(SpeechModelConversion, APackageReleaseIsFetchedOnlyFromAPlainFileAddress) {
    const Package pinned = *SpeechModels::vad().source->package;
    std::vector<RepoFile> files;
    EXPECT_FALSE(SpeechModelConversion::packageFiles(pinned, files));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], (RepoFile{"silero_vad-6.3-py3-none-any.whl", pinned.size, pinned.sha256,
                                  pinned.url}));
    EXPECT_EQ(pinned.member, "silero_vad/data/silero_vad.onnx");

    // Each address breaks the rule in one way. "%2e%2e" is ".." once decoded, so it is refused
    // along with the plain "..".
    const std::vector<std::pair<const char*, std::string>> refused{
        {"plain http elsewhere", "http://files.example.org/p/release.whl"},
        {"no file name", "https://files.example.org/p/"},
        {"a query", "https://files.example.org/p/release.whl?x=1"},
        {"an encoded name", "https://files.example.org/p/%2e%2e"},
        {"a climbing name", "https://files.example.org/p/.."},
        {"not an address", "release.whl"},
    };
    for (const auto& [what, url] : refused) {
        SCOPED_TRACE(what);
        Package package = pinned;
        package.url = url;
        const auto problem = SpeechModelConversion::packageFiles(package, files);
        ASSERT_TRUE(problem);
        EXPECT_EQ(*problem, "the release\u2019s address is not a file to fetch");
        EXPECT_TRUE(files.empty());
    }
    Package loopback = pinned;
    loopback.url = "http://127.0.0.1:8080/p/release.whl";
    EXPECT_FALSE(SpeechModelConversion::packageFiles(loopback, files));
    // A member ending in a slash names a folder, so there would be no file to take out of the
    // archive.
    Package folderMember = pinned;
    folderMember.member = "silero_vad/data/";
    EXPECT_EQ(SpeechModelConversion::packageFiles(folderMember, files),
              "the release names no file inside it");
}

TEST(SpeechModelConversion, TheVoiceDetectorIsNamedWithoutAWidth) {
    EXPECT_EQ(SpeechModelConversion::itemName(SpeechModels::vad()),
              "Voice detection \u00b7 Silero VAD 6.3");
    EXPECT_EQ(SpeechModelConversion::convertedWhat(SpeechModels::vad()), "the voice detector");
    EXPECT_EQ(SpeechModelConversion::itemName(SpeechModels::asr()),
              "Speech recognizer \u00b7 Qwen3-ASR 0.6B \u00b7 8-bit");
}

}  // namespace
}  // namespace Orvo
