/*
 * Checks how a model id becomes a folder on disk and how that folder is judged complete. Each test
 * builds a small tree in temporary folders, sets the environment where the root depends on it, and
 * compares returned paths, file modes or verdicts. The tests run from naming and choosing the
 * folder, through its permissions and the older flat layout, to the weight and pattern checks that
 * decide whether its contents are usable. Answers of getCacheDirectory outlive a single call, so
 * the tests use differing ids or fresh roots.
 */
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/ModelCache.h"
#include "DownloadTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TemporaryFolder;
using testing::writeFile;

TEST(ModelCache, SanitizedCacheKeys) {
    // Dots and underscores are trimmed from both ends, and a key left empty becomes "model": "/"
    // turns into "_", which is trimmed to nothing. Replacement goes by character rather than by
    // byte, so the three bytes between a and b give one underscore.
    const std::pair<std::string, std::string> cases[] = {
        {"kestrova/Qwen3-ASR-0.6B-MLX-4bit", "kestrova_Qwen3-ASR-0.6B-MLX-4bit"},
        {"a b/c", "a_b_c"},
        {"._x_.", "x"},
        {"", "model"},
        {"..", "model"},
        {"/", "model"},
        {"__", "model"},
        {"caf\xC3\xA9", "caf"},       // precomposed é: one underscore, trimmed
        {"cafe\xCC\x81x", "cafe_x"},  // e + combining accent: letter kept, one "_"
        {"a\xE2\x82\xAC"
         "b",
         "a_b"},  // a three-byte scalar
    };
    for (const auto& [id, key] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(sanitizedCacheKey(id), key);
    }
}

TEST(ModelCache, RootComesFromBasePathThenEnvironmentThenCaches) {
    TemporaryFolder base;
    TemporaryFolder fromEnv;
    TemporaryFolder caches;
    {
        // A value of nothing but spaces counts as unset, so the lookup goes on to the second
        // variable instead of making a folder with a blank name.
        ScopedEnv env{{"QWEN3_CACHE_DIR", "   "}, {"QWEN3_ASR_CACHE_DIR", fromEnv.path().string()}};
        EXPECT_EQ(getCacheDirectory("owner/env-model"),
                  fromEnv.path() / "tamrix-speech" / "models" / "owner" / "env-model");
        EXPECT_TRUE(fs::is_directory(fromEnv.path() / "tamrix-speech/models/owner/env-model"));
        // A base folder wins over the environment and gets no name appended.
        EXPECT_EQ(getCacheDirectory("owner/base-model", base.path()),
                  base.path() / "models" / "owner" / "base-model");
    }
    {
        // The folder is the value without the white space around it, as the
        // model catalogue reads it too.
        ScopedEnv env{{"QWEN3_CACHE_DIR", " " + fromEnv.path().string() + " \n"},
                      {"QWEN3_ASR_CACHE_DIR", std::nullopt}};
        EXPECT_EQ(getCacheDirectory("owner/padded-model"),
                  fromEnv.path() / "tamrix-speech" / "models" / "owner" / "padded-model");
        EXPECT_EQ(cacheRoot(cacheEnvironment()), fromEnv.path() / "tamrix-speech");
    }
    {
        ScopedEnv env{{"QWEN3_CACHE_DIR", std::nullopt},
                      {"QWEN3_ASR_CACHE_DIR", std::nullopt},
                      {"XDG_CACHE_HOME", caches.path().string()}};
        EXPECT_EQ(getCacheDirectory("owner/default-model"),
                  caches.path() / "tamrix-speech" / "models" / "owner" / "default-model");
    }
    // An id that climbs out with ".." is refused with an exception rather than normalised.
    EXPECT_THROW(getCacheDirectory("../escape", base.path()), DownloadError);
    EXPECT_FALSE(fs::exists(base.path().parent_path() / "escape"));
}

// Models are loaded from the cache: the folders it makes, the user's cache
// folder of a fresh account included, are the user's alone under any umask.
// A folder the user chose keeps its mode.
TEST(ModelCache, MadeFoldersAreOwnerOnlyUnderAnyUmask) {
    const auto mode = [](const fs::path& p) {
        return fs::status(p).permissions() & fs::perms::mask;
    };
    // This is mode 0775. It is set with fs::permissions because that ignores the umask, whereas
    // create_directory is subject to it.
    const auto shared = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                        fs::perms::others_exec;
    for (const ::mode_t mask : {::mode_t(0), ::mode_t(002), ::mode_t(022)}) {
        SCOPED_TRACE(mask);
        TemporaryFolder home;
        fs::permissions(home.path(), shared);
        fs::create_directory(home / "chosen");
        fs::permissions(home / "chosen", shared);
        // The .cache folder does not exist yet, so the call has to create it along with the levels
        // below.
        ScopedEnv env{{"QWEN3_CACHE_DIR", std::nullopt},
                      {"QWEN3_ASR_CACHE_DIR", std::nullopt},
                      {"XDG_CACHE_HOME", (home / ".cache").string()}};
        // The umask belongs to the whole process, so it is changed just around the two calls and
        // put back before the checks. A plain mkdir with mode 0777 would give 0777, 0775 and 0755
        // under the three masks; 0700 is expected each time. Both calls use the same id, so an
        // answer kept for one root must not be returned for the other.
        const ::mode_t was = ::umask(mask);
        const fs::path fromCaches = getCacheDirectory("owner/fresh");
        const fs::path fromChosen = getCacheDirectory("owner/fresh", home / "chosen");
        ::umask(was);
        for (const fs::path& made :
             {home / ".cache", home / ".cache/tamrix-speech", home / ".cache/tamrix-speech/models",
              home / ".cache/tamrix-speech/models/owner", fromCaches, home / "chosen/models",
              home / "chosen/models/owner", fromChosen})
            EXPECT_EQ(mode(made), fs::perms::owner_all) << made;
        EXPECT_EQ(mode(home / "chosen"), shared);
        EXPECT_EQ(mode(home.path()), shared);
    }
}

TEST(ModelCache, LegacyFolderIsUsedOnlyWithCompleteWeights) {
    TemporaryFolder root;
    // The older layout is one flat folder named by the sanitized key, so "owner/weights" lives in
    // owner_weights. A config alone does not qualify it; a safetensors file or an .mlmodelc
    // directory, even an empty one, does.
    writeFile(root / "owner_config-only/config.json", "{}");
    writeFile(root / "owner_weights/model.safetensors", "w");
    fs::create_directories(root / "owner_bundle/model.mlmodelc");

    EXPECT_EQ(getCacheDirectory("owner/config-only", root.path()),
              root / "models/owner/config-only");
    EXPECT_EQ(getCacheDirectory("owner/weights", root.path()), root / "owner_weights");
    EXPECT_EQ(getCacheDirectory("owner/bundle", root.path()), root / "owner_bundle");
    EXPECT_FALSE(fs::exists(root / "models/owner/weights"));
    EXPECT_FALSE(fs::exists(root / "models/owner/bundle"));

    // The first answer is kept for the process.
    fs::remove_all(root / "owner_weights");
    // The path comes back although its folder is gone, so a returned path is no proof that the
    // folder still exists.
    EXPECT_EQ(getCacheDirectory("owner/weights", root.path()), root / "owner_weights");
}

TEST(ModelCache, WeightsTestFollowsTheShardIndex) {
    TemporaryFolder folder;
    EXPECT_FALSE(weightsExist(folder / "missing"));
    writeFile(folder / "config.json", "{}");
    EXPECT_FALSE(weightsExist(folder.path()));
    // Files under .incomplete are unfinished downloads and must not count as weights.
    writeFile(folder / ".incomplete/model.safetensors", "partial");
    EXPECT_FALSE(weightsExist(folder.path()));

    writeFile(folder / "model-00001-of-00002.safetensors", "a");
    // With no index to say otherwise, a single shard is enough, despite the "of-00002" in its
    // name.
    EXPECT_TRUE(weightsExist(folder.path()));
    writeFile(
        folder / "model.safetensors.index.json",
        R"({"weight_map":{"a":"model-00001-of-00002.safetensors","b":"model-00002-of-00002.safetensors"}})");
    // Once a readable index names two shards, both must be present.
    EXPECT_FALSE(weightsExist(folder.path()));
    writeFile(folder / "model-00002-of-00002.safetensors", "b");
    EXPECT_TRUE(weightsExist(folder.path()));
    fs::remove(folder / "model-00002-of-00002.safetensors");
    writeFile(folder / "model.safetensors.index.json", "not json");
    // An index that cannot be parsed, or whose map holds no file names, is disregarded: the first
    // shard, still there, decides as it did before the index existed.
    EXPECT_TRUE(weightsExist(folder.path()));
    writeFile(folder / "model.safetensors.index.json", R"({"weight_map":{"a":1}})");
    EXPECT_TRUE(weightsExist(folder.path()));
}

TEST(ModelCache, PatternsAndRelativePaths) {
    TemporaryFolder folder;
    writeFile(folder / "sub/config.json", "{}");
    writeFile(folder / "tokenizer.json", "{}");
    writeFile(folder / ".incomplete/x.safetensors", "partial");
    fs::create_directories(folder / "nested/encoder.mlmodelc");

    std::vector<std::string> paths = localRelativePaths(folder.path());
    // Directory iteration has no fixed order, so the list is sorted before comparing.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"nested", "nested/encoder.mlmodelc", "sub",
                                               "sub/config.json", "tokenizer.json"}));

    EXPECT_EQ(firstUnsatisfiedPattern({}, folder.path()), std::nullopt);
    EXPECT_EQ(firstUnsatisfiedPattern({"*.json"}, folder.path()), std::nullopt);
    // The match is nested/encoder.mlmodelc, so "*" also spans slashes and a directory can satisfy
    // a pattern.
    EXPECT_EQ(firstUnsatisfiedPattern({"*.mlmodelc"}, folder.path()), std::nullopt);
    // A pattern is held against the whole relative path, so sub/config.json does not satisfy it.
    EXPECT_EQ(firstUnsatisfiedPattern({"config.json"}, folder.path()), "config.json");
    // The result follows the order of the list: the first pattern is met, the second is not, and
    // missing.txt is never reported.
    EXPECT_EQ(
        firstUnsatisfiedPattern({"tokenizer.json", "*.safetensors", "missing.txt"}, folder.path()),
        "*.safetensors");

    // The one pattern is met, yet the bundle fails because the folder has no weights.
    EXPECT_FALSE(cachedBundleSatisfies({"tokenizer.json"}, folder.path()));
    writeFile(folder / "model.safetensors", "w");
    EXPECT_TRUE(
        cachedBundleSatisfies({"config.json", "*.safetensors", "model.safetensors.index.json"},
                              folder.path()) == false);
    // The shard index is absent but tolerated, since model.safetensors is complete by itself. The
    // call before fails over config.json, which has no such exemption.
    EXPECT_TRUE(cachedBundleSatisfies(
        {"*.safetensors", "model.safetensors.index.json", "tokenizer.json"}, folder.path()));
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
