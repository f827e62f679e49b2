/*
 * Checks three things: a manifest comes back from its encoding unchanged, text with one bad value
 * is refused, and a folder counts as converted only while its files agree with the manifest. Both
 * tests build on one sample value, so a change to it touches the text replacements in the first
 * and the files written in the second.
 */
#include "AudioCommon/ConversionManifest.h"

#include "DownloadTestSupport.h"

#include <gtest/gtest.h>

namespace AudioCommon {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::writeFile;

// The last list names the sizes, 5 and 2 bytes, that the folder test must write to disk to match.
ConversionManifest sample() {
    return {"Qwen/Qwen3-ASR-0.6B",
            "c0ffee0000000000000000000000000000000001",
            {{"model.safetensors", 12, std::string(64, 'a')}},
            1,
            8,
            {{"model.safetensors", 5}, {"vocab.json", 2}}};
}

TEST(ConversionManifest, RoundTripsAndRefusesWhatIsNotOne) {
    EXPECT_EQ(decodeConversionManifest(encode(sample())), sample());
    ConversionManifest unpinned = sample();
    unpinned.revision.reset();
    EXPECT_EQ(decodeConversionManifest(encode(unpinned)), unpinned);
    const std::string good = encode(sample());
    // The searched text must occur in the encoding exactly, spacing included. Otherwise find gives
    // npos and replace throws std::out_of_range outside EXPECT_THROW, so a changed layout cannot
    // pass as a refusal.
    auto changed = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    for (const std::string& bad :
         {std::string("[]"), std::string("{}"), changed("\"vocab.json\"", "\"../vocab.json\""),
          changed("\"vocab.json\"", "\"/etc/passwd\""), changed("\"size\": 5", "\"size\": -5"),
          changed(std::string(64, 'a'), "abc"), changed("\"bits\": 8", "\"bits\": \"8\"")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decodeConversionManifest(bad), ConversionManifestError);
    }
}

// A converted folder counts only with its manifest and every file it
// names in place at its size, written by a converter at least as new.
TEST(ConversionManifest, AFolderIsCompleteOnlyAsItsManifestSays) {
    TemporaryFolder folder;
    EXPECT_FALSE(isCompleteConversion(folder.path(), 1));
    writeFile(folder.path() / "model.safetensors", "12345");
    writeFile(folder.path() / "vocab.json", "{}");
    writeConversionManifest(folder.path(), sample());
    EXPECT_TRUE(isCompleteConversion(folder.path(), 1));
    EXPECT_FALSE(isCompleteConversion(folder.path(), 2));
    // Three bytes where the manifest says two.
    writeFile(folder.path() / "vocab.json", "{ }");
    EXPECT_FALSE(isCompleteConversion(folder.path(), 1));
    fs::remove(folder.path() / "vocab.json");
    // The name exists again, but as a link to a five-byte file.
    fs::create_symlink(folder.path() / "model.safetensors", folder.path() / "vocab.json");
    EXPECT_FALSE(isCompleteConversion(folder.path(), 1));
    // Unreadable text gives an empty result here, where decodeConversionManifest throws.
    writeFile(folder.path() / ConversionManifest::fileName, "not json");
    EXPECT_FALSE(readConversionManifest(folder.path()));
}

}  // namespace
}  // namespace AudioCommon
