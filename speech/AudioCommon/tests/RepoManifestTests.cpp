/*
 * Checks how a hub's file listing becomes a manifest, and how that manifest, a shard index and the
 * files on disk decide what to fetch and what to delete. Listing pages and link headers are parsed
 * from literal text, while the digest, header and clean-up tests write small files into temporary
 * folders. Two tests touch state shared by the whole process: one installs a log sink that it has
 * to take out again, the other sets environment variables that the hub functions read at each
 * call.
 */
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/RepoManifest.h"
#include "DownloadTestSupport.h"
#include "Log/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TemporaryFolder;
using testing::writeFile;

TEST(RepoManifest, ParsesTreePages) {
    const std::string upper(64, 'A');
    // Each entry is a case of its own. An LFS size wins over the plain one, so 5000000000 replaces
    // 134, and the digest loses its "sha256:" prefix and becomes lower case. A 40-character oid is
    // not kept as a digest, though its size of 9 still counts. Without a usable LFS size the plain
    // size stands, and without either the size is 0. Entries that are not files, or whose path is
    // empty or absent, are skipped.
    const std::string body = R"([
        {"type":"directory","path":"sub"},
        {"type":"file","path":"config.json","size":12},
        {"type":"file","path":"model.safetensors","size":134,"lfs":{"oid":"sha256:)" +
                             upper +
                             R"(","size":5000000000}},
        {"type":"file","path":"git.bin","size":7,"lfs":{"oid":")" +
                             std::string(40, 'b') +
                             R"(","size":9}},
        {"type":"file","path":"nolfssize.bin","size":3,"lfs":{"oid":"x"}},
        {"type":"file","path":"nosize.bin"},
        {"type":"file","path":"badlfs.bin","size":4,"lfs":"pointer"},
        {"type":"file","path":""},
        {"type":"file","size":1},
        {"type":"link","path":"l"}
    ])";
    std::vector<RepoFile> files = parseTreePage(body, "o/m");
    const std::vector<RepoFile> expected = {
        {"config.json", 12, std::nullopt}, {"model.safetensors", 5000000000, std::string(64, 'a')},
        {"git.bin", 9, std::nullopt},      {"nolfssize.bin", 3, std::nullopt},
        {"nosize.bin", 0, std::nullopt},   {"badlfs.bin", 4, std::nullopt},
    };
    EXPECT_EQ(files, expected);

    // Unlike an odd entry, a page of the wrong shape fails as a whole: in the last case the valid
    // first file does not save the listing.
    for (const std::string bad :
         {"{}", "not json", "[1]", R"([{"type":"file","path":"a"}, "x"])"}) {
        SCOPED_TRACE(bad);
        try {
            parseTreePage(bad, "o/m");
            // Reached only if the call returned without throwing.
            ADD_FAILURE();
        } catch (const DownloadError& error) {
            EXPECT_STREQ(error.what(), "Failed to download: o/m: malformed tree listing");
        }
    }
}

TEST(RepoManifest, ReadsNextPageLinks) {
    // The relation may be quoted or bare but is compared with its case, and the address must stand
    // in angle brackets. The first "next" link decides: when its address is unusable, a later good
    // one is not tried.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"(<https://h.org/api?cursor=2>; rel="next")", "https://h.org/api?cursor=2"},
        {R"(<https://h.org/n>;rel=next)", "https://h.org/n"},
        {R"(<https://h.org/p>; rel="prev", <https://h.org/n>; rel="next")", "https://h.org/n"},
        {R"(<https://h.org/n>; rel="NEXT")", std::nullopt},
        {R"(<https://h.org/n>)", std::nullopt},
        {R"(https://h.org/n; rel="next")", std::nullopt},
        {R"(<not a url>; rel="next", <https://h.org/n>; rel="next")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [header, next] : cases) {
        SCOPED_TRACE(header);
        EXPECT_EQ(nextPageURL(header), next);
    }
}

TEST(RepoManifest, MatchingLookupAndTotal) {
    RepoManifest manifest{"o/m",
                          "main",
                          {{"config.json", 10, {}}, {"sub/config.json", 20, {}}, {"a.bin", 5, {}}},
                          std::nullopt};
    EXPECT_EQ(manifest.totalBytes(), 35);
    // An empty pattern list selects every file.
    EXPECT_EQ(manifest.matching({}).size(), 3u);
    // config.json fits both patterns but is returned once, and the file in the subfolder is found
    // as well.
    std::vector<RepoFile> json = manifest.matching({"*.json", "config.json"});
    ASSERT_EQ(json.size(), 2u);
    EXPECT_EQ(json[1].path, "sub/config.json");
    EXPECT_EQ(manifest.file("a.bin")->size, 5);
    EXPECT_FALSE(manifest.file("A.bin"));

    // Adding these two sizes would overflow a signed 64-bit integer, so the total stops at the
    // largest value instead.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    RepoManifest hostile{"o/m", "main", {{"a", huge, {}}, {"b", huge, {}}}, std::nullopt};
    EXPECT_EQ(hostile.totalBytes(), huge);
}

TEST(RepoManifest, ShardIndexNarrowsWeights) {
    // The listing offers the same weights as one file and as two shards. Since the index names the
    // shards, the single file is left out, while the config and the index itself stay.
    const std::vector<RepoFile> files = {{"config.json", 1, {}},
                                         {"model.safetensors", 1, {}},
                                         {"model-00001-of-00002.safetensors", 1, {}},
                                         {"model-00002-of-00002.safetensors", 1, {}},
                                         {"model.safetensors.index.json", 1, {}}};
    const std::string index =
        R"({"weight_map":{"a":"model-00001-of-00002.safetensors","b":"model-00002-of-00002.safetensors"}})";
    std::vector<RepoFile> kept = applyingShardIndex(files, index);
    std::vector<std::string> paths;
    for (const RepoFile& f : kept) paths.push_back(f.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"config.json", "model-00001-of-00002.safetensors",
                                               "model-00002-of-00002.safetensors",
                                               "model.safetensors.index.json"}));
    // An index that is empty or cannot be parsed leaves the list untouched, so it cannot cause
    // weights to be left out.
    EXPECT_EQ(applyingShardIndex(files, R"({"weight_map":{}})"), files);
    EXPECT_EQ(applyingShardIndex(files, "garbage"), files);
}

// Builds a minimal safetensors file: the header length as 8 bytes with the lowest first, the JSON
// header, then 16 zero bytes as tensor data. A header of 258 bytes would start with the bytes 2
// and 1.
std::string safetensors(const std::string& header) {
    std::string bytes(8, '\0');
    std::uint64_t n = header.size();
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes + header + std::string(16, '\0');
}

TEST(RepoManifest, DigestsAndSafetensorsHeaders) {
    TemporaryFolder folder;
    writeFile(folder / "empty", "");
    EXPECT_EQ(fileSHA256(folder / "empty"),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A file that cannot be read yields no digest and does not throw.
    EXPECT_FALSE(fileSHA256(folder / "missing"));
    EXPECT_FALSE(fileSHA256(folder.path()));  // a folder cannot be read as a file

    // The __metadata__ key sits beside the tensors in the header but is not one, so it is left out
    // of the names.
    writeFile(folder / "a.safetensors",
              safetensors(R"({"__metadata__":{},"x.weight":{},"y.bias":{}})"));
    EXPECT_EQ(safetensorsTensorNames(folder / "a.safetensors"),
              (std::set<std::string>{"x.weight", "y.bias"}));
    // A header length of zero is refused even though valid JSON follows it.
    std::string zero(8, '\0');
    writeFile(folder / "zero.safetensors", zero + "{}");
    EXPECT_FALSE(safetensorsTensorNames(folder / "zero.safetensors"));
    // The explicit length of 8 is needed because the text contains zero bytes, at which a plain C
    // string would end.
    const std::string tooLong("\x01\x00\x00\x08\x00\x00\x00\x00", 8);  // 2^27 + 1
    writeFile(folder / "long.safetensors", tooLong + "{}");
    EXPECT_FALSE(safetensorsTensorNames(folder / "long.safetensors"));
    // The header is 8 bytes long, so a cut at 12 keeps the length field and only half of the
    // header it promises.
    writeFile(folder / "trunc.safetensors", safetensors(R"({"x":{}})").substr(0, 12));
    EXPECT_FALSE(safetensorsTensorNames(folder / "trunc.safetensors"));
}

TEST(RepoManifest, ConsolidatedWeightsGoOnlyWhenProvablyRedundant) {
    const std::string index = R"({"weight_map":{"x":"s1.safetensors","y":"s2.safetensors"}})";
    struct Case {
        std::string name;
        std::string consolidatedHeader;
        bool secondShard;
        std::string index;
        bool removed;
    };
    // The single file may go only if each of its tensors is mapped to a shard and the indexed
    // shards are present. In the second case x is in s1, which exists, yet the missing s2 is
    // enough to keep the file. In the fourth the index points at the single file itself, so
    // removing it would lose the weights.
    const Case cases[] = {
        {"all tensors in shards", R"({"x":{},"y":{}})", true, index, true},
        {"a shard missing", R"({"x":{}})", false, index, false},
        {"an unmapped tensor", R"({"x":{},"z":{}})", true, index, false},
        {"index names the single file", R"({"x":{}})", true,
         R"({"weight_map":{"x":"model.safetensors"}})", false},
        {"unreadable header", "", true, index, false},
    };
    std::mutex mutex;
    std::vector<std::string> messages;
    platform::setMinimumLogLevel(platform::LogLevel::debug);
    platform::setLogSink([&](const platform::LogRecord& record) {
        std::lock_guard lock(mutex);
        messages.push_back(record.message);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        // An empty header text stands for a file of eight zero bytes, which is a header length of
        // zero.
        writeFile(folder / "model.safetensors", c.consolidatedHeader.empty()
                                                    ? std::string(8, '\0')
                                                    : safetensors(c.consolidatedHeader));
        // One byte is enough for a shard here: the first case expects removal although neither
        // shard is a valid safetensors file.
        writeFile(folder / "s1.safetensors", "1");
        if (c.secondShard) writeFile(folder / "s2.safetensors", "2");
        removeRedundantConsolidatedWeights(folder.path(), c.index);
        EXPECT_EQ(!fs::exists(folder / "model.safetensors"), c.removed);
    }
    // The sink refers to the local mutex and message list, so it must be gone before they are
    // destroyed at the end of the test.
    platform::setLogSink({});
    platform::setMinimumLogLevel(platform::LogLevel::defaultLevel);
    EXPECT_NE(std::find_if(messages.begin(), messages.end(),
                           [](const std::string& m) {
                               return m.find("Removed redundant model.safetensors") == 0;
                           }),
              messages.end());
}

TEST(RepoManifest, TokenAndUrlConventions) {
    {
        // A blank first variable still counts as set: it hides the second one, and the result is
        // no token at all.
        ScopedEnv env{{"HF_TOKEN", "  "}, {"HUGGING_FACE_HUB_TOKEN", "hf_second"}};
        EXPECT_FALSE(hubToken());
    }
    {
        ScopedEnv env{{"HF_TOKEN", std::nullopt}, {"HUGGING_FACE_HUB_TOKEN", "hf_second"}};
        EXPECT_EQ(hubToken(), "hf_second");
        EXPECT_EQ(hubRequest("https://huggingface.co/x", DownloadContext::standard()).bearerToken,
                  "hf_second");
    }
    {
        ScopedEnv env{{"HF_TOKEN", " hf_first"}, {"HUGGING_FACE_HUB_TOKEN", "hf_second"}};
        // The token is returned as it stands, with its leading space.
        EXPECT_EQ(hubToken(), " hf_first");
    }
    ScopedEnv env{{"HF_ENDPOINT", "https://hub.example.org//"}};
    EXPECT_EQ(hubBase(), "https://hub.example.org");
    // Both trailing slashes of the endpoint are gone. Slashes inside the file path stay as
    // separators, while the space and the # are escaped, since a bare # would start a URL
    // fragment.
    EXPECT_EQ(resolveURL("o/m", "sub dir/a#b.json"),
              "https://hub.example.org/o/m/resolve/main/sub%20dir/a%23b.json");
    EXPECT_EQ(resolveURL("o/m", "a.json", "c0ffee"),
              "https://hub.example.org/o/m/resolve/c0ffee/a.json");
    // A hub the caller names wins over the environment's; a blank one does
    // not.
    EXPECT_EQ(hubBase(" https://mirror.example.org/ "), "https://mirror.example.org");
    EXPECT_EQ(hubBase("  "), "https://hub.example.org");
    EXPECT_EQ(resolveURL("o/m", "a.json", "main", "https://mirror.example.org"),
              "https://mirror.example.org/o/m/resolve/main/a.json");
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
