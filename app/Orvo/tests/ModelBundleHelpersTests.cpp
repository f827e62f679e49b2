/*
 * Checks the installer's static helpers and its ProgressThrottle one at a time, without a service
 * or a whole install. Rules for text, numbers and verification are tables of inputs with the
 * expected result, and each row names itself in a failure message. Tests that touch the disk work
 * in their own TemporaryFolder, and those that need settings use their own MemorySettings, so no
 * test depends on another or on their order.
 */
#include "ModelBundleFixtures.h"

#include "Orvo/ModelBundleError.h"
#include "Orvo/ModelBundleInstaller.h"
#include "OrvoUI/Model/Settings.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Orvo;
using namespace Orvo::bundlefixtures;
namespace fs = std::filesystem;
using Installer = ModelBundleInstaller;
using OrvoUI::Model::DownloadProgress;

// Space around the tag goes first, then a leading W/, which HTTP uses to mark a weak tag. The
// prefix is matched by case, so w/ stays as it is, and an empty tag stays empty.
TEST(ModelBundleHelpers, ETagsAreSentInTheirStrongForm) {
    const std::pair<std::string, std::string> rows[] = {
        {"\"v1\"", "\"v1\""},
        {"W/\"v1\"", "\"v1\""},
        {" \t W/\"v1\"\r\n", "\"v1\""},
        // Only the text around the whole tag is trimmed.
        {"W/ \"v1\"", " \"v1\""},
        {"w/\"v1\"", "w/\"v1\""},
        {"", ""},
    };
    for (const auto& [sent, strong] : rows) EXPECT_EQ(Installer::strongETag(sent), strong) << sent;
}

// The whole text has to be one number with at most one sign. Trailing letters, a leading space, a
// bare sign, a hexadecimal prefix and a value too large for 64 bits all give 1 instead of a
// partial or clamped number. A negative build is kept as it is.
TEST(ModelBundleHelpers, TheBuildNumberIsAnIntegerOrElseOne) {
    const std::pair<std::optional<std::string_view>, std::int64_t> rows[] = {
        {std::nullopt, 1}, {"", 1},      {"1.2", 1},  {"+7", 7},
        {"-3", -3},        {"812", 812}, {"7a", 1},   {"+", 1},
        {"+-3", 1},        {" 7", 1},    {"0x10", 1}, {"99999999999999999999", 1},
    };
    for (const auto& [text, build] : rows) {
        EXPECT_EQ(Installer::appBuild(text), build) << text.value_or("(absent)");
    }
    // The build of the running program is not known here, so only its lower bound can be checked.
    EXPECT_GE(Installer::appBuild(), 1);
}

// The call both answers and records: the first one for build 41 stores "41" under the given key,
// so the second finds the same build and says no. Build 42 differs from the stored text and counts
// as a first launch again.
TEST(ModelBundleHelpers, AFirstLaunchIsCountedOncePerBuild) {
    OrvoUI::Model::MemorySettings settings;
    EXPECT_TRUE(Installer::isFirstLaunchOfThisBuild("41", settings, "OrvoLastLaunchedBuild"));
    EXPECT_EQ(settings.string("OrvoLastLaunchedBuild"), "41");
    EXPECT_FALSE(Installer::isFirstLaunchOfThisBuild("41", settings, "OrvoLastLaunchedBuild"));
    EXPECT_TRUE(Installer::isFirstLaunchOfThisBuild("42", settings, "OrvoLastLaunchedBuild"));
    EXPECT_FALSE(Installer::isFirstLaunchOfThisBuild("42", settings, "OrvoLastLaunchedBuild"));
}

// The speech bundle uses the bare key names, while the translation bundle adds a dot and its
// bundle ID. These strings are what settings are stored under, so changing one would orphan the
// values already saved with it.
TEST(ModelBundleHelpers, KeysAndForgettingAreKeptPerBundle) {
    const Installer::Keys speech(Installer::speechBundleID);
    EXPECT_EQ(speech.status, "OrvoModelBundleStatus");
    EXPECT_EQ(speech.etag, "OrvoModelBundleETag");
    EXPECT_EQ(speech.installedVersion, "OrvoModelBundleInstalledVersion");
    const Installer::Keys translation(Installer::translationBundleID);
    EXPECT_EQ(translation.status, "OrvoModelBundleStatus.orvo-macos-translation-models");
    EXPECT_EQ(translation.etag, "OrvoModelBundleETag.orvo-macos-translation-models");
    EXPECT_EQ(translation.installedVersion,
              "OrvoModelBundleInstalledVersion.orvo-macos-translation-models");

    OrvoUI::Model::MemorySettings settings;
    for (const auto* keys : {&speech, &translation}) {
        settings.setString(keys->status, "ready");
        settings.setString(keys->etag, "\"e\"");
        settings.setString(keys->installedVersion, "3");
    }
    // Both bundles hold the same three values at this point, so a forget that ignored the suffix
    // would show up in the speech keys below.
    Installer::forget(Installer::translationBundleID, settings);
    EXPECT_FALSE(settings.contains(translation.status));
    EXPECT_FALSE(settings.contains(translation.etag));
    EXPECT_FALSE(settings.contains(translation.installedVersion));
    EXPECT_EQ(settings.string(speech.status), "ready");
    EXPECT_EQ(settings.string(speech.etag), "\"e\"");
    EXPECT_EQ(settings.string(speech.installedVersion), "3");
}

TEST(ModelBundleHelpers, TheTranslationModelIsInstalledWithAllFiveFiles) {
    platform::testing::TemporaryFolder folder("orvo-bundle-translation");
    const char* files[] = {"base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
                           "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"};
    // The check comes before each write, so it runs with none to four of the files in place and
    // must fail every time. The content is just "x": presence is what counts, not what the files
    // hold.
    for (const char* file : files) {
        EXPECT_FALSE(Installer::translationInstalled(folder.path()));
        folder.write(file, "x");
    }
    EXPECT_TRUE(Installer::translationInstalled(folder.path()));
    fs::remove(folder / "base/vocab.json");
    EXPECT_FALSE(Installer::translationInstalled(folder.path()));
}

TEST(ModelBundleHelpers, RemovingDownloadsDeletesEveryArchiveButTheKeptOne) {
    platform::testing::TemporaryFolder folder("orvo-bundle-downloads");
    // The versions folder does not exist yet, and that counts as nothing removed rather than as an
    // error.
    EXPECT_EQ(Installer::removeDownloads(folder.path(), std::nullopt), 0);

    const auto fill = [&] {
        folder.write("versions/1.zip", "abc");
        folder.write("versions/2.zip", "abcde");
        folder.write("versions/3.zip", "abcdefg");
    };
    fill();
    // A link is removed, never what it points to, and counts nothing.
    folder.write("elsewhere.bin", "keep me");
    fs::create_symlink(folder / "elsewhere.bin", folder / "versions/link.zip");
    // The result is the number of bytes freed: 3 for 1.zip and 7 for 3.zip make 10, with the 5 of
    // the kept 2.zip left out.
    EXPECT_EQ(Installer::removeDownloads(folder.path(), "2.zip"), 10);
    EXPECT_TRUE(fs::exists(folder / "versions/2.zip"));
    EXPECT_FALSE(fs::exists(folder / "versions/1.zip"));
    EXPECT_FALSE(fs::exists(folder / "versions/3.zip"));
    EXPECT_FALSE(fs::is_symlink(folder / "versions/link.zip"));
    EXPECT_EQ(folder.read("elsewhere.bin"), "keep me");

    // Writes all three archives again, so with nothing kept the sum is 3 + 5 + 7 = 15.
    fill();
    EXPECT_EQ(Installer::removeDownloads(folder.path(), std::nullopt), 15);
    EXPECT_TRUE(fs::is_empty(folder / "versions"));
}

TEST(ModelBundleHelpers, TheFoldersFollowTheDataFolder) {
    using Env = std::map<std::string, std::string>;
    const Env xdg{{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/ann"}};
    EXPECT_EQ(Installer::defaultBundleRoot(xdg), fs::path("/data/Orvo/ModelBundles"));
    EXPECT_EQ(Installer::defaultModelRoot(xdg), fs::path("/data/Orvo/Models/M2M100-418M-MLX-FP16"));
    // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and the folder falls back to
    // .local/share below HOME. With neither variable set there is no folder to name, hence the
    // nullopt further down.
    const Env relative{{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}};
    EXPECT_EQ(Installer::defaultBundleRoot(relative),
              fs::path("/home/ann/.local/share/Orvo/ModelBundles"));
    EXPECT_EQ(Installer::defaultModelRoot(Env{}), std::nullopt);
    EXPECT_EQ(Installer::speechTarget(Env{{"QWEN3_CACHE_DIR", "/cache"}}),
              fs::path("/cache/tamrix-speech/models/kestrova"));
}

// Feeds running byte totals, not chunk sizes, to one throttle per row. The first report comes at
// MiB - 1. The total 2 MiB - 2 is only MiB - 1 bytes further and stays silent, while 2 MiB + 5 is
// past a full step. The final 3 MiB is reported although less than a step has passed, because the
// download is complete.
TEST(ModelBundleHelpers, ProgressIsReportedOncePerMebibyteAndAtTheEnd) {
    constexpr std::int64_t MiB = 1 << 20;
    struct Write {
        std::int64_t bytes;
        std::optional<DownloadProgress> report;
    };
    struct Row {
        const char* what;
        std::int64_t expected;
        // The length the answer gives. A positive one replaces the listed size, so 100 bytes of a
        // listed 10 are not yet the end; with -1 the listed size is used. If neither gives a size
        // there is no fraction to compute and nothing is reported.
        std::int64_t announced;
        std::vector<Write> writes;
    };
    const Row rows[] = {
        {"the listed size",
         3 * MiB,
         -1,
         {{16384, std::nullopt},
          {MiB - 2, std::nullopt},
          {MiB - 1, DownloadProgress{double(MiB - 1) / (3 * MiB), MiB - 1, 3 * MiB}},
          {2 * MiB - 2, std::nullopt},
          {2 * MiB + 5, DownloadProgress{double(2 * MiB + 5) / (3 * MiB), 2 * MiB + 5, 3 * MiB}},
          {3 * MiB, DownloadProgress{1.0, 3 * MiB, 3 * MiB}}}},
        {"the answer's length before the listed size",
         10,
         MiB / 2,
         {{100, std::nullopt}, {MiB / 2, DownloadProgress{1.0, MiB / 2, MiB / 2}}}},
        {"more than announced stays at one",
         MiB,
         -1,
         {{3 * MiB, DownloadProgress{1.0, 3 * MiB, MiB}}}},
        {"no size at all", 0, 0, {{MiB * 2, std::nullopt}, {0, std::nullopt}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Installer::ProgressThrottle throttle(row.expected);
        for (const auto& write : row.writes) {
            EXPECT_EQ(throttle.written(write.bytes, row.announced), write.report) << write.bytes;
        }
    }
}

TEST(ModelBundleHelpers, AnArchiveIsCheckedForLengthThenDigestThenSignature) {
    platform::testing::TemporaryFolder folder("orvo-bundle-verify");
    const SigningKey key;
    const SigningKey otherKey;
    // The space after \x04 matters: a hex escape takes every hex digit that follows, so the a of
    // "archive" would otherwise become part of it. The bytes are no real zip, which shows that
    // verify does not unpack the file.
    const std::string bytes = "PK\x03\x04 archive bytes";
    const fs::path archive = folder.write("a.zip", bytes);
    fs::create_symlink(archive, folder / "link.zip");
    OrvoBackend::API::ModelBundleManifest good;
    good.bundleID = std::string(Installer::speechBundleID);
    good.version = "1";
    good.sizeBytes = static_cast<std::int64_t>(bytes.size());
    good.sha256 = sha256Hex(bytes);
    good.signature = key.signatureBase64(bytes);

    using Case = ModelBundleError::Case;
    struct Row {
        const char* what;
        fs::path file;
        OrvoBackend::API::ModelBundleManifest manifest;
        std::optional<std::string> key;
        std::optional<Case> failure;
        const char* detail;
    };
    // Each row changes its own copy of the good manifest, so what a row does not mention stays
    // valid and the failure has a single cause unless the row says otherwise.
    auto with = [&](auto change) {
        auto manifest = good;
        change(manifest);
        return manifest;
    };
    // Valid base64 that decodes to 31 bytes, one short of an Ed25519 public key, so only the
    // length check can refuse it.
    const std::string shortKey = platform::crypto::base64(std::vector<std::uint8_t>(31, 7));
    const Row rows[] = {
        {"good", archive, good, key.publicBase64(), std::nullopt, ""},
        // The digest is wrong too: the length is what is reported.
        {"one byte more listed", archive,
         with([](auto& m) { m.sizeBytes += 1, m.sha256 = std::string(64, '0'); }),
         key.publicBase64(), Case::corruptFile, "length"},
        {"one byte less listed", archive, with([](auto& m) { m.sizeBytes -= 1; }),
         key.publicBase64(), Case::corruptFile, "length"},
        {"another digest", archive, with([](auto& m) { m.sha256 = std::string(64, 'a'); }),
         key.publicBase64(), Case::corruptFile, "digest"},
        {"an upper-case digest", archive, with([&](auto& m) {
             for (auto& c : m.sha256) c = static_cast<char>(std::toupper(c));
         }),
         key.publicBase64(), Case::corruptFile, "digest"},
        {"a link", folder / "link.zip", good, key.publicBase64(), Case::corruptFile, "read"},
        {"no key", archive, good, std::nullopt, Case::noPermission, "no public key"},
        {"a key that is not base64", archive, good, "not base64!", Case::noPermission, "key"},
        {"a key of 31 bytes", archive, good, shortKey, Case::noPermission, "key"},
        {"a signature that is not base64", archive, with([](auto& m) { m.signature = "%%%"; }),
         key.publicBase64(), Case::noPermission, "not base64"},
        {"a signature of other bytes", archive,
         with([&](auto& m) { m.signature = key.signatureBase64(bytes + "!"); }), key.publicBase64(),
         Case::noPermission, "not valid"},
        {"another signer", archive, good, otherKey.publicBase64(), Case::noPermission, "not valid"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            Installer::verify(row.file, row.manifest, row.key);
            // Reached only when verify did not throw, so a row that expects a failure is caught
            // here. A good row that throws fails in the handler instead, where its empty failure
            // equals no error case.
            EXPECT_FALSE(row.failure);
        } catch (const ModelBundleError& error) {
            EXPECT_EQ(error.errorCase(), row.failure);
            EXPECT_NE(std::string(error.what()).find(row.detail), std::string::npos)
                << error.what();
        }
    }
}
