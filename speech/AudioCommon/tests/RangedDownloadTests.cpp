/*
 * Pins down how a large download is cut into chunks, staged on disk so that it can be resumed, and
 * reported as progress. A writer fills a staging file and records finished chunks in a JSON
 * sidecar, which the next writer for the same file reads back. In the resume test the scopes
 * therefore depend on their order, because each one starts from what the previous writer left in
 * the folder. The progress tests collect reports through a handler and check both how many arrive
 * and the byte counts they carry.
 */
#include "AudioCommon/ConfinedFolder.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/RangedDownload.h"
#include "Clock/ManualClock.h"
#include "DownloadTestSupport.h"
#include "Files/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace AudioCommon::HuggingFaceDownloader {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TemporaryFolder;
using testing::writeFile;

constexpr std::int64_t RangedMiB = 1024 * 1024;

TEST(RangedDownload, ChunkPlans) {
    // Both ends of a chunk's range are inclusive, so the last byte is the total minus one. 20 MiB
    // in pieces of 8 MiB leaves a short third chunk of 4 MiB.
    EXPECT_EQ(makeDownloadChunks(20 * RangedMiB, 8 * RangedMiB),
              (std::vector<DownloadChunk>{{0, 0, 8 * RangedMiB - 1},
                                          {1, 8 * RangedMiB, 16 * RangedMiB - 1},
                                          {2, 16 * RangedMiB, 20 * RangedMiB - 1}}));
    EXPECT_EQ(makeDownloadChunks(16, 8), (std::vector<DownloadChunk>{{0, 0, 7}, {1, 8, 15}}));
    // One byte beyond two full chunks still gets a chunk of its own, which starts and ends at
    // offset 16.
    EXPECT_EQ(makeDownloadChunks(17, 8).back(), (DownloadChunk{2, 16, 16}));
    // A total or chunk size of zero, or a negative total, gives an empty plan, not an error.
    EXPECT_TRUE(makeDownloadChunks(0, 8).empty());
    EXPECT_TRUE(makeDownloadChunks(10, 0).empty());
    EXPECT_TRUE(makeDownloadChunks(-1, 8).empty());
}

TEST(RangedDownload, StagingNamesStayDistinct) {
    EXPECT_EQ(stableDiscriminator(""), "84222325");
    EXPECT_EQ(stableDiscriminator("a").size(), 8u);
    // Both paths flatten to a_b_c.bin once slashes become underscores, so only the discriminator,
    // taken from the unflattened path, keeps their staging files apart.
    EXPECT_NE(stagingFileName("a/b_c.bin"), stagingFileName("a_b/c.bin"));
    EXPECT_EQ(stagingFileName("sub/x.bin"), stableDiscriminator("sub/x.bin") + "-sub_x.bin");
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ChunkedFileWriter, ResumesOnlyAFullSizeFileOfTheSameCommit) {
    TemporaryFolder root;
    ConfinedFolder staging = ConfinedFolder::open(root.path());
    {
        // The numbers are the expected file size, 8 bytes, and the chunk count, 2. A write takes
        // the data, its byte offset and the chunk index.
        ChunkedFileWriter writer(staging, "f", "f.chunks", 8, 2, "c1");
        EXPECT_FALSE(writer.resumedExistingFile());
        EXPECT_EQ(fs::file_size(root / "f"), 8u);  // sized up front
        writer.write(bytes("abcd"), 0, 0);
        // The sidecar is already up to date before close, so a chunk that has landed is on record
        // even if the writer never gets to finish.
        EXPECT_EQ(readFile(root / "f.chunks"), R"({"commit":"c1","chunks":[0]})");
        writer.close();
        // The refused write must not be recorded either: the next scope expects chunk 0 alone.
        EXPECT_THROW(writer.write(bytes("efgh"), 4, 1), DownloadError);
        writer.close();  // idempotent
    }
    {
        ChunkedFileWriter same(staging, "f", "f.chunks", 8, 2, "c1");
        EXPECT_TRUE(same.resumedExistingFile());
        EXPECT_EQ(same.completed(), std::set<int>{0});
    }
    {
        // Another revision: the chunks on disk may not be mixed with new ones.
        ChunkedFileWriter other(staging, "f", "f.chunks", 8, 2, "c2");
        EXPECT_TRUE(other.completed().empty());
    }
    {
        // The commit matches again, but the file has 8 bytes where 12 are expected. The writer
        // starts over: it drops the sidecar and resizes the file.
        ChunkedFileWriter resized(staging, "f", "f.chunks", 12, 2, "c1");
        EXPECT_FALSE(resized.resumedExistingFile());
        EXPECT_TRUE(resized.completed().empty());
        EXPECT_FALSE(fs::exists(root / "f.chunks"));
        EXPECT_EQ(fs::file_size(root / "f"), 12u);
    }
    // The staging file keeps its 12 bytes from the scope above, so the sidecar text alone decides
    // here. With 3 chunks the valid indexes are 0 to 2, which drops 5 and -1 but keeps the rest.
    // An entry of the wrong type voids the whole list, and so does a missing commit.
    const std::pair<std::string, std::set<int>> sidecars[] = {
        {R"({"commit":"c1","chunks":[0,2,5,-1]})", {0, 2}},
        {R"({"commit":"c1","chunks":[1,"x"]})", {}},
        {"[0,1]", {}},
        {"not json", {}},
        {R"({"chunks":[0]})", {}},
    };
    for (const auto& [text, expected] : sidecars) {
        SCOPED_TRACE(text);
        writeFile(root / "f.chunks", text);
        ChunkedFileWriter writer(staging, "f", "f.chunks", 12, 3, "c1");
        EXPECT_EQ(writer.completed(), expected);
    }
}

TEST(ChunkedFileWriter, RefusesALinkInPlaceOfTheStagingFile) {
    TemporaryFolder root;
    TemporaryFolder outside;
    writeFile(outside / "victim", std::string(8, 'v'));
    fs::create_symlink(outside / "victim", root / "f");
    ConfinedFolder staging = ConfinedFolder::open(root.path());
    {
        // The link has another size than expected, so the writer replaces it.
        ChunkedFileWriter writer(staging, "f", "f.chunks", 4, 1, "c");
        writer.write(bytes("abcd"), 0, 0);
    }
    EXPECT_EQ(readFile(outside / "victim"), std::string(8, 'v'));
    EXPECT_FALSE(fs::is_symlink(root / "f"));
    EXPECT_EQ(readFile(root / "f"), "abcd");

    fs::create_directories(outside / "elsewhere");
    fs::create_directory_symlink(outside / "elsewhere", root / "linked");
    // The target folder exists, so the error comes from the link and not from a missing directory.
    EXPECT_THROW(staging.subfolder("linked", true), platform::files::FileError);
}

TEST(RangedDownloadProgress, ReportsOncePerMegabyteAndAlwaysAtTheEnd) {
    struct Report {
        double fraction;
        std::int64_t completed;
        std::int64_t total;
    };
    std::vector<Report> reports;
    auto handler = [&](double f, std::int64_t c, std::int64_t t, const std::string& file) {
        EXPECT_EQ(file, "w.bin");
        reports.push_back({f, c, t});
    };
    // The first argument counts bytes that were there before this run, so the first 100 new bytes
    // are reported as 1,000,100.
    RangedDownloadProgress progress(1'000'000, 4'000'000, "w.bin", handler);
    progress.addCompletedBytes(100);        // 1.0001 MB: first report
    progress.addCompletedBytes(100);        // same megabyte: nothing
    progress.addCompletedBytes(1'000'000);  // 2 MB
    progress.addCompletedBytes(1'999'800);  // exactly the total
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].completed, 1'000'100);
    EXPECT_DOUBLE_EQ(reports[2].fraction, 1.0);
    EXPECT_EQ(reports[2].completed, 4'000'000);

    // Slots: in-flight counts never go back, a second landing changes nothing.
    reports.clear();
    // Slot 0 reports 3 MB and ignores the step back to 1 MB. Slot 1 is cut to 4 MB, which makes 7
    // MB. Landing slot 0 replaces its 3 MB with 4 MB, which makes 8 MB, and landing it again adds
    // nothing.
    RangedDownloadProgress slots(0, 10'000'000, "w.bin", handler);
    slots.updateInFlightBytes(3'000'000, 0, 4'000'000);
    slots.updateInFlightBytes(1'000'000, 0, 4'000'000);
    slots.updateInFlightBytes(9'000'000, 1, 4'000'000);  // limited to the chunk's length
    slots.addCompletedBytesForSlot(4'000'000, 0);
    slots.addCompletedBytesForSlot(4'000'000, 0);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[1].completed, 7'000'000);
    EXPECT_EQ(reports[2].completed, 8'000'000);

    reports.clear();
    // With a total of zero the fraction is 1.0 and not the result of a division by zero.
    RangedDownloadProgress empty(0, 0, "w.bin", handler);
    empty.addCompletedBytes(5);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_DOUBLE_EQ(reports[0].fraction, 1.0);
}

// Bytes in flight report at most once per interval of the clock; whole
// pieces and the end report at once, and a stop tells what stayed.
TEST(RangedDownloadProgress, BytesInFlightReportByTheClock) {
    std::vector<std::int64_t> reports;
    auto handler = [&](double, std::int64_t c, std::int64_t, const std::string&) {
        reports.push_back(c);
    };
    platform::ManualClock clock;
    RangedDownloadProgress progress(0, 10'000'000, "w.bin", handler, &clock);
    progress.updateInFlightBytes(1'000'000, 0, 4'000'000);  // first: told
    progress.updateInFlightBytes(2'000'000, 0, 4'000'000);  // too soon
    progress.updateInFlightBytes(1'000'000, 1, 4'000'000);
    // Moving the clock by exactly one interval is enough. The next report also carries what was
    // held back: 2 MB of slot 0 plus 2.5 MB of slot 1.
    clock.advance(RangedDownloadProgress::inFlightInterval);
    progress.updateInFlightBytes(2'500'000, 1, 4'000'000);  // 4.5 MB
    progress.updateInFlightBytes(3'000'000, 0, 4'000'000);  // too soon again
    // No time has passed since the last report, yet a landed piece is told at once: 3 MB in flight
    // plus 4 MB landed.
    progress.addCompletedBytesForSlot(4'000'000, 1);        // a whole piece: told
    EXPECT_EQ(reports, (std::vector<std::int64_t>{1'000'000, 4'500'000, 7'000'000}));

    // Slot 0's 3 MB were not kept: the last figure leaves them out.
    progress.dropInFlightBytes(0);
    progress.reportNow();
    progress.reportNow();  // unchanged: not told again
    EXPECT_EQ(reports.back(), 4'000'000);
    EXPECT_EQ(reports.size(), 4u);
}

}  // namespace
}  // namespace AudioCommon::HuggingFaceDownloader
