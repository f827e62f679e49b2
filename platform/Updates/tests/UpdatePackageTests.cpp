/*
 * Checks how UpdatePackage treats good, damaged and hostile packages, and that a refusal leaves
 * the disk as it was. The package tests write a zip into a temporary folder and call prepare or
 * unpack on it, while the Info.json rules are also tested directly through decodeInfo. The fixture
 * supplies a live app of build 41, its digest and a signing key; expectRefused compares the live
 * app with that digest after each refusal. The tests follow a package on its way: first the
 * signature, then the archive and its facts, then the self-check of the unpacked program.
 */
#include "Updates/UpdatePackage.h"

#include "Updates/testing/UpdateFixtures.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

using namespace platform::updates;
using namespace update_fixtures;
using Kind = UpdatePackageErrorKind;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's folder, key or live
// app. Members are initialised in the order of their declaration, so folder must stay ahead of
// live, whose path is made from it.
class UpdatePackageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        writeLiveTree(live, 41);
        liveDigest = treeDigest(live);
    }

    // Refuses with `kind`, leaving no staging folder and the live tree as
    // it was.
    void expectRefused(const std::function<void()>& act, Kind kind, const std::string& label) {
        // ADD_FAILURE records the failure and carries on, so the checks of the folders below run
        // even when the package was wrongly accepted. An exception of another type is not caught
        // here and fails the test in GoogleTest itself.
        try {
            act();
            ADD_FAILURE() << label << ": accepted";
        } catch (const UpdatePackageError& error) {
            EXPECT_EQ(error.kind(), kind) << label << ": " << error.what();
            // The text meant for users must not carry a web address; what() is not held to that.
            EXPECT_EQ(error.userDescription().find("http"), std::string::npos) << label;
        }
        EXPECT_TRUE(stagingFolders(live).empty()) << label;
        EXPECT_EQ(treeDigest(live), liveDigest) << label;
    }

    // Signs the file as it is on disk at this moment, so a test has to do its damage before the
    // call. The signature then holds, and the refusal must come from a later step.
    StagedUpdate prepareSigned(const fs::path& package, const PackageLimits& limits = {},
                               const SelfCheckLimits& selfCheck = {}) {
        return UpdatePackage::prepare(package, key.sign(package), key.publicKey, live, expected,
                                      limits, selfCheck);
    }

    platform::testing::TemporaryFolder folder{"update-package"};
    fs::path live = folder / "install/Orvo.app";
    std::string liveDigest;
    SigningKey key;
    // The current build, the offered build and the channel. A package must be above the first and
    // equal to the second: 41 is refused as notNewer, 43 as otherBuild.
    PackageExpectations expected{41, 42, "beta"};
};

TEST_F(UpdatePackageTest, AGoodPackageUnpacksEqualToItsSourceAndPassesItsSelfCheck) {
    const auto entries = appEntries(42);
    const fs::path package = folder / "good.zip";
    writeZip(package, entries);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    const StagedUpdate staged = UpdatePackage::prepare(
        package, key.sign(package), key.publicKey, live, expected, {}, {},
        [&](std::uint64_t done, std::uint64_t total) { progress.emplace_back(done, total); });

    EXPECT_EQ(staged.info, (PackageInfo{"1.2.0", 42, "beta"}));
    // A staging folder in the same parent is normally on the same file system as the live app,
    // which an exchange by rename requires.
    EXPECT_EQ(staged.staging.parent_path(), live.parent_path());
    EXPECT_TRUE(staged.staging.filename().string().starts_with(".Orvo.app.staging-"));
    EXPECT_EQ(fs::status(staged.staging).permissions() & fs::perms::all, fs::perms::owner_all);
    for (const ZipEntry& entry : entries) {
        if (S_ISDIR(entry.mode)) continue;
        const fs::path file = staged.staging / entry.name;
        EXPECT_EQ(readAll(file), entry.data) << entry.name;
        struct stat status {};
        // lstat does not follow links, so a symlink in the file's place would fail the next check,
        // where stat would have described its target.
        ASSERT_EQ(::lstat(file.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        // Only two modes come out of the unpacking: an entry with any execute bit gets 0755, the
        // others 0644. An entry of 0700 would thus become 0755. The mask 07777 also takes in the
        // setuid, setgid and sticky bits, so none of them may survive.
        EXPECT_EQ(status.st_mode & 07777, (entry.mode & 0111) ? 0755u : 0644u) << entry.name;
    }
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().first, 0u);
    EXPECT_EQ(progress.back().first, progress.back().second);
    // The pairs compare by done first, so sorted reports mean that progress never runs backwards.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(treeDigest(live), liveDigest);
}

TEST_F(UpdatePackageTest, RefusesAPackageWhoseSignatureDoesNotHold) {
    const fs::path package = folder / "signed.zip";
    writeZip(package, appEntries(42));
    const std::string signature = key.sign(package);
    const SigningKey otherKey;

    const std::string bytes = readAll(package);
    const fs::path half = folder / "half.zip";
    writeAll(half, bytes.substr(0, bytes.size() / 2));
    std::string flippedBytes = bytes;
    // The XOR changes the byte whatever its value was, and the file keeps its length, unlike the
    // truncated copy.
    flippedBytes[bytes.size() / 3] ^= 0x01;
    const fs::path flipped = folder / "flipped.zip";
    writeAll(flipped, flippedBytes);
    std::string badSignature = signature;
    // Puts another valid Base64 character in this place, so the text still decodes and the refusal
    // is wrongSignature and not malformedSignature. Taking B where there is an A already makes
    // sure that something changes.
    badSignature[5] = badSignature[5] == 'A' ? 'B' : 'A';

    // The damaged files go with the signature of the intact package. The half file is a broken
    // archive as well, yet the expected kind is wrongSignature: the signature must be judged
    // before the archive's own faults are reported.
    const struct {
        const char* label;
        fs::path file;
        std::string signature;
        std::vector<std::uint8_t> key;
        Kind kind;
    } cases[] = {
        {"truncated at half", half, signature, key.publicKey, Kind::wrongSignature},
        {"a flipped byte", flipped, signature, key.publicKey, Kind::wrongSignature},
        {"no signature", package, "", key.publicKey, Kind::missingSignature},
        {"not Base64", package, "not a signature!", key.publicKey, Kind::malformedSignature},
        {"a signature byte changed", package, badSignature, key.publicKey, Kind::wrongSignature},
        {"another key", package, signature, otherKey.publicKey, Kind::wrongSignature},
    };
    for (const auto& c : cases) {
        expectRefused([&] { UpdatePackage::prepare(c.file, c.signature, c.key, live, expected); },
                      c.kind, c.label);
    }
}

// Archives a holder of the key might still get wrong, or a parser must
// survive: each is signed, so only the unpacking can refuse it.
TEST_F(UpdatePackageTest, RefusesHostileArchivesWithTheirKind) {
    const auto good = appEntries(42);
    // Each call copies good, so no case builds on another, and the added entries come after those
    // of a complete app.
    const auto with = [&](std::vector<ZipEntry> extra) {
        auto entries = good;
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    const auto without = [&](const std::string& name) {
        auto entries = good;
        std::erase_if(entries, [&](const ZipEntry& e) { return e.name == name; });
        return entries;
    };
    // Takes the old Info.json out first; a second entry of that name would make the archive one
    // with a duplicate instead of one with other facts.
    const auto info = [&](const std::string& json) {
        auto entries = without("Orvo.app/Info.json");
        entries.push_back({"Orvo.app/Info.json", json});
        return entries;
    };
    std::vector<ZipEntry> many;
    for (int i = 0; i < 30; ++i) many.push_back({"Orvo.app/f" + std::to_string(i), "x"});

    const struct {
        const char* label;
        std::vector<ZipEntry> entries;
        Kind kind;
        // Alters the finished zip where a list of entries is not enough, and runs before the
        // signing, so the signature covers the damage. The patches swap texts of equal length,
        // which keeps the archive's offsets valid: dupB becomes a second dupA, and the stored
        // bytes no longer match their CRC. Cases without damage leave this empty.
        std::function<void(const fs::path&)> damage = nullptr;
    } cases[] = {
        {"../x", with({{"../x", "x"}}), Kind::unsafeName},
        {"/etc/x", with({{"/etc/x", "x"}}), Kind::unsafeName},
        {"Orvo.app/../../x", with({{"Orvo.app/../../x", "x"}}), Kind::unsafeName},
        {"a backslash", with({{"Orvo.app/a\\b", "x"}}), Kind::unsafeName},
        {"outside the app folder", with({{"Other.app/x", "x"}}), Kind::unsafeName},
        {"a . part", with({{"Orvo.app/./x", "x"}}), Kind::unsafeName},
        {"an empty part", with({{"Orvo.app/lib//x", "x"}}), Kind::unsafeName},
        {"a control character", with({{"Orvo.app/x\ty", "x"}}), Kind::unsafeName},
        {"a symlink to /", with({{"Orvo.app/root", "/", S_IFLNK | 0777}}), Kind::notRegularFile},
        {"a symlink inside", with({{"Orvo.app/lib/link", "libshared.so", S_IFLNK | 0777}}),
         Kind::notRegularFile},
        {"a device", with({{"Orvo.app/dev", "", S_IFCHR | 0644}}), Kind::notRegularFile},
        {"a duplicate", with({{"Orvo.app/lib/dupB", "one"}, {"Orvo.app/lib/dupA", "two"}}),
         Kind::duplicateEntry,
         [](const fs::path& p) { patchBytes(p, "Orvo.app/lib/dupB", "Orvo.app/lib/dupA"); }},
        {"too many entries", with(many), Kind::tooManyEntries},
        {"a zip bomb", with({{"Orvo.app/zeros", std::string(3 << 19, '\0')}}),
         Kind::compressionRatio},
        {"too many bytes",
         with({{"Orvo.app/big", std::string(3 << 20, 'b'), S_IFREG | 0644, false}}),
         Kind::tooLarge},
        {"a bad CRC", with({{"Orvo.app/stored", "CRC-CHECKED-BYTES", S_IFREG | 0644, false}}),
         Kind::corruptArchive,
         [](const fs::path& p) { patchBytes(p, "CRC-CHECKED-BYTES", "CRC-CHECKED-BYTEZ"); }},
        {"truncated at half", good, Kind::corruptArchive,
         [](const fs::path& p) {
             // A zip keeps its central directory at the end, so the first half of the file lacks
             // it.
             const std::string bytes = readAll(p);
             writeAll(p, bytes.substr(0, bytes.size() / 2));
         }},
        {"not a zip", good, Kind::corruptArchive,
         [](const fs::path& p) { writeAll(p, "plain text, no archive"); }},
        {"no Info.json", without("Orvo.app/Info.json"), Kind::missingInfo},
        {"a malformed Info.json", info("{\"CFBundleVersion\": 42"), Kind::malformedInfo},
        {"a build that is a number",
         info("{\"CFBundleShortVersionString\": \"1.2.0\", "
              "\"CFBundleVersion\": 42, \"OrvoChannel\": \"beta\"}"),
         Kind::malformedInfo},
        {"an equal build", info(infoJson("1.2.0", 41)), Kind::notNewer},
        {"a lower build", info(infoJson("1.0.0", 40)), Kind::notNewer},
        {"not the offered build", info(infoJson("1.3.0", 43)), Kind::otherBuild},
        {"another channel", info(infoJson("1.2.0", 42, "release")), Kind::otherChannel},
    };
    // Small limits let small archives exceed them: the 30 extra files pass 20 entries, and the
    // file of 3 << 20 bytes, 3 MiB, passes 2 MiB. The zeros take 3 << 19 bytes, 1.5 MiB, which is
    // under the byte limit, so that case has to be caught by its compression ratio.
    PackageLimits limits;
    limits.maxEntries = 20;
    limits.maxBytes = 2 << 20;
    for (const auto& c : cases) {
        const fs::path package = folder / "hostile.zip";
        writeZip(package, c.entries);
        if (c.damage) c.damage(package);
        expectRefused([&] { prepareSigned(package, limits); }, c.kind, c.label);
    }
}

TEST_F(UpdatePackageTest, RefusesAProgramThatDoesNotAnswerWithItsBuild) {
    // The first two answers are printed as they stand, and each differs from the expected 1.2.0
    // (42) in one number. The other three are words on which the test program acts.
    const struct {
        const char* label;
        std::string answer;
    } cases[] = {
        {"a wrong build printed", "Orvo 1.2.0 (41)"},
        {"another version printed", "Orvo 1.2.1 (42)"},
        {"exit 1", "fail"},
        {"a hang past the limit", "hang"},
        {"output without end", "flood"},
    };
    SelfCheckLimits limits;
    // The hanging program never ends by itself, so its case lasts as long as this limit; half a
    // second keeps the test short.
    limits.time = std::chrono::milliseconds(500);
    for (const auto& c : cases) {
        const fs::path package = folder / "selfcheck.zip";
        writeZip(package, appEntries(42, "1.2.0", c.answer));
        expectRefused([&] { prepareSigned(package, {}, limits); }, Kind::selfCheckFailed, c.label);
    }
    // No program at all.
    auto entries = appEntries(42);
    // The signature, the archive and Info.json are still good, so the missing program must be
    // noticed at the self-check.
    std::erase_if(entries, [](const ZipEntry& e) { return e.name == "Orvo.app/bin/orvo"; });
    const fs::path package = folder / "noprogram.zip";
    writeZip(package, entries);
    expectRefused([&] { prepareSigned(package); }, Kind::selfCheckFailed, "no program");
}

TEST_F(UpdatePackageTest, ReadsInfoFactsStrictly) {
    // The channel is trimmed and put in lower case: the JSON escape at its end is a tab, and "
    // Beta" with that tab reads as "beta".
    EXPECT_EQ(UpdatePackage::decodeInfo(infoJson("2.0", 7, " Beta\\t")),
              (PackageInfo{"2.0", 7, "beta"}));
    // Spaces around the build are dropped, so " 7 " reads as 7. A newline is not: "7\n" is among
    // the refused values below.
    EXPECT_EQ(UpdatePackage::decodeInfo(
                  "{\"CFBundleShortVersionString\": \"2.0\", \"CFBundleVersion\": \" 7 \", "
                  "\"OrvoChannel\": \"dev\"}")
                  .build,
              7);
    // The last four texts each spoil one value and leave the other two good, so the refusal can
    // only be due to that one: an empty version, a dotted build, a build of 0 and a build with a
    // newline.
    for (const char* bad :
         {"[]", "{}",
          "{\"CFBundleShortVersionString\": \"\", \"CFBundleVersion\": \"7\", "
          "\"OrvoChannel\": \"dev\"}",
          "{\"CFBundleShortVersionString\": \"2\", \"CFBundleVersion\": \"1.2.3\", "
          "\"OrvoChannel\": \"dev\"}",
          "{\"CFBundleShortVersionString\": \"2\", \"CFBundleVersion\": \"0\", "
          "\"OrvoChannel\": \"dev\"}",
          "{\"CFBundleShortVersionString\": \"2\", \"CFBundleVersion\": \"7\\n\", "
          "\"OrvoChannel\": \"dev\"}"}) {
        try {
            UpdatePackage::decodeInfo(bad);
            ADD_FAILURE() << bad;
        } catch (const UpdatePackageError& error) {
            EXPECT_EQ(error.kind(), Kind::malformedInfo) << bad;
        }
    }
}

TEST_F(UpdatePackageTest, StopsUnpackingWhenCancelledAndLeavesNoStaging) {
    const fs::path package = folder / "cancelled.zip";
    writeZip(package, appEntries(42));
    std::stop_source stop;
    // Calls unpack directly, so no signature is needed. The stop is requested from the progress
    // callback once some bytes are done, so the cancellation comes when unpacking is under way and
    // there is something to clear away.
    EXPECT_THROW(UpdatePackage::unpack(
                     package, live, expected, {},
                     [&](std::uint64_t done, std::uint64_t) {
                         if (done > 0) stop.request_stop();
                     },
                     stop.get_token()),
                 platform::CancellationError);
    EXPECT_TRUE(stagingFolders(live).empty());
}

TEST_F(UpdatePackageTest, RefusesAFolderItCannotStageIn) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into any folder";
    const fs::path package = folder / "good.zip";
    writeZip(package, appEntries(42));
    // Making an entry needs write permission on the folder that holds it, so without this bit no
    // staging folder can be created beside the app.
    fs::permissions(live.parent_path(), fs::perms::owner_write, fs::perm_options::remove);
    expectRefused([&] { prepareSigned(package); }, Kind::cannotStage, "a read-only parent");
    // Deleting entries needs the same permission, so the bit is given back before the fixture goes
    // away.
    fs::permissions(live.parent_path(), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
