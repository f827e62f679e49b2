/*
 * Checks the on-disk sample spool against a real file system: file name and permissions, the
 * choice of cache folder, clamped reads, recovery after a failed write, clean-up of leftover files
 * and the error when the folder cannot be made. Each test that makes a spool does so in a
 * temporary folder of its own. Samples mostly come from ramp(), whose values equal their
 * positions, so a misplaced sample shows up as a wrong number.
 */
#include "FinalPassTestSupport.h"
#include "OrvoPipeline/AudioSpool.h"
#include "OrvoPipeline/AudioSpoolError.h"
#include "RNNoiseTestFiles.h"
#include "SampleRamps.h"
#include "testing/ScopedVariable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <regex>

using namespace OrvoPipeline;
using orvo_test::ramp;
using OrvoPipeline::synthetic::TemporaryFolder;
using platform::testing::ScopedVariable;
namespace fs = std::filesystem;

namespace {

// Uses lstat so that a symbolic link would report its own mode and not its target's. The mask
// keeps the set-id and sticky bits too, so a match with 0600 also shows that those are clear. If
// the call fails, the zeroed struct yields mode 0.
mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

TEST(AudioSpool, LivesOwnerOnlyInAPrivateCacheFolderAndIsRemovedWithTheSpool) {
    TemporaryFolder cache;
    // Declared outside the block because the path is still needed after the spool is destroyed.
    fs::path url;
    {
        AudioSpool spool(cache.path());
        url = spool.url();
        EXPECT_EQ(url.parent_path(), cache.path() / "Spool");
        // The middle part of the name is a version 4 UUID in lower-case hexadecimal.
        EXPECT_TRUE(std::regex_match(
            url.filename().string(),
            std::regex("orvo-spool-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                       "[0-9a-f]{12}\\.f32")))
            << url;
        EXPECT_TRUE(fs::is_regular_file(url));
        EXPECT_EQ(modeOf(url), 0600u);
        EXPECT_EQ(modeOf(url.parent_path()), 0700u);
        EXPECT_EQ(spool.count(), 0);
        spool.append(ramp(10));
        // Only the spool file is left in the folder: no staging names.
        EXPECT_EQ(std::distance(fs::directory_iterator(url.parent_path()), {}), 1);
    }
    EXPECT_FALSE(fs::exists(url));
}

TEST(AudioSpool, DefaultFolderFollowsTheUsersCacheFolder) {
    {
        ScopedVariable xdg("XDG_CACHE_HOME", "/var/cache-of-someone");
        EXPECT_EQ(AudioSpool::defaultCacheFolder(), fs::path("/var/cache-of-someone/Orvo"));
    }
    // HOME is fixed so that the fallback path does not depend on the machine. A relative, empty or
    // absent XDG_CACHE_HOME must lead there; only an absolute one is used.
    ScopedVariable home("HOME", "/home/someone");
    for (const std::optional<std::string>& ignored :
         {std::optional<std::string>("relative/cache"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        ScopedVariable xdg("XDG_CACHE_HOME", ignored);
        EXPECT_EQ(AudioSpool::defaultCacheFolder(), fs::path("/home/someone/.cache/Orvo"));
    }
}

TEST(AudioSpool, SamplesReadBackAsWrittenAndReadsAreClamped) {
    TemporaryFolder cache;
    AudioSpool spool(cache.path());
    spool.append(ramp(5));
    // An empty append between two others must neither move the count nor leave a gap.
    spool.append({});
    spool.append(ramp(7, 5));
    ASSERT_EQ(spool.count(), 12);
    // Twelve samples of four bytes. The size is taken while the spool is open, so append() must
    // not hold samples back in memory.
    EXPECT_EQ(fs::file_size(spool.url()), 48u);

    struct Case {
        std::int64_t lower, upper;
        std::vector<float> expected;
    };
    // Ranges are half-open: 3 to 6 gives samples 3, 4 and 5. Bounds outside the track are cut to
    // it, so -5 to 2 gives two samples, and an empty, reversed or wholly outside range gives none.
    const Case cases[] = {
        {0, 12, ramp(12)}, {3, 6, {3, 4, 5}}, {-5, 2, {0, 1}}, {10, 100, {10, 11}},
        {5, 5, {}},        {7, 3, {}},        {12, 20, {}},    {-9, -1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(spool.read(c.lower, c.upper), c.expected) << c.lower << ".." << c.upper;
    }

    // Raw 32-bit floats in the machine's byte order, no header.
    std::ifstream file(spool.url(), std::ios::binary);
    std::vector<float> raw(12);
    file.read(reinterpret_cast<char*>(raw.data()), 48);
    EXPECT_EQ(raw, ramp(12));
}

// Eight samples take 32 bytes, so a 40-byte limit leaves room for only two of the next four. Those
// two must not count, and the next append must overwrite them: 8 + 3 samples end at 44 bytes,
// whereas writing after the leftovers would end at 52.
TEST(AudioSpool, FailedAppendKeepsTheCountAndTheNextAppendLandsInPlace) {
    TemporaryFolder cache;
    AudioSpool spool(cache.path());
    spool.append(ramp(8));

    std::optional<AudioSpoolError> failure;
    {
        // A limit of 10 samples lets the next write through halfway.
        FinalPassTest::FileSizeLimit limit(40);
        try {
            spool.append(ramp(4, 100));
        } catch (const AudioSpoolError& error) {
            failure = error;
        }
    }

    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), AudioSpoolError::Kind::write);
    EXPECT_EQ(failure->errnoValue(), EFBIG);
    EXPECT_EQ(failure->path(), spool.url());
    EXPECT_EQ(spool.count(), 8);
    EXPECT_EQ(spool.read(0, 100), ramp(8));

    spool.append(ramp(3, 8));
    EXPECT_EQ(spool.count(), 11);
    EXPECT_EQ(spool.read(0, 100), ramp(11));
    EXPECT_EQ(fs::file_size(spool.url()), 44u);
}

TEST(AudioSpool, NewSpoolRemovesAbandonedFilesButNotLiveOnes) {
    TemporaryFolder cache;
    const fs::path folder = AudioSpool::folderIn(cache.path());
    // Made first because it also creates the folder the planted files go into.
    AudioSpool live(cache.path());
    live.append(ramp(4));

    const fs::path abandoned = folder / "orvo-spool-00000000-0000-4000-8000-000000000000.f32";
    // Neither this file nor the next fits the spool name pattern: one lacks the prefix, the other
    // ends in .f32x. The directory made below fits by name but is not a regular file. All three
    // must stay.
    const fs::path unrelated = folder / "notes.txt";
    const fs::path lookalike = folder / "orvo-spool-.f32x";
    for (const auto& path : {abandoned, unrelated, lookalike}) std::ofstream(path) << "x";
    fs::create_directory(folder / "orvo-spool-folder.f32");

    AudioSpool fresh(cache.path());
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(live.url()));
    EXPECT_EQ(live.read(0, 4), ramp(4));
    EXPECT_TRUE(fs::exists(fresh.url()));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(fs::exists(lookalike));
    EXPECT_TRUE(fs::is_directory(folder / "orvo-spool-folder.f32"));
    // Nothing is left to remove: the second spool's constructor took the abandoned file, and the
    // two open spools do not count as stale.
    EXPECT_EQ(AudioSpool::removeStale(folder), 0);
}

TEST(AudioSpool, FolderThatCannotBeMadeIsACreateError) {
    TemporaryFolder cache;
    // The spool folder's place is taken by a link to a shared folder.
    fs::create_directory_symlink(fs::temp_directory_path(), AudioSpool::folderIn(cache.path()));
    try {
        AudioSpool spool(cache.path());
        FAIL() << "made " << spool.url();
    } catch (const AudioSpoolError& error) {
        EXPECT_EQ(error.kind(), AudioSpoolError::Kind::create);
        // The link leads to an existing directory, so following it would succeed; ENOTDIR shows
        // that the link itself is refused.
        EXPECT_EQ(error.errnoValue(), ENOTDIR);
        EXPECT_FALSE(error.userDescription().empty());
    }
}
