/*
 * Runs copyFile on real files and checks what it reports as well as what it leaves on disk: whole
 * copies, stopped copies, files that cannot be copied and a full disk. Large contents come from
 * patterned, whose bytes depend on their position, so a misplaced piece shows when the files are
 * compared. Where a copy fails, the target must be absent too, since a partial file could be taken
 * for a whole one.
 */
#include "Files/FileCopy.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stop_token>
#include <string>

namespace fs = std::filesystem;
using platform::files::copyFile;
using platform::files::FileError;

namespace {

std::string patterned(std::size_t bytes) {
    std::string text(bytes, '\0');
    // The i / 7 term keeps 8 MiB chunks from looking alike. Moving on by 8 MiB leaves the low byte
    // of i * 131 as it was, but adds 1198372 or 1198373 to i / 7, which shifts the byte by 36 or
    // 37.
    for (std::size_t i = 0; i < bytes; ++i) text[i] = static_cast<char>((i * 131 + i / 7) & 0xff);
    return text;
}

void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// Sizes around the copy's 8 MiB chunk, where an off-by-one loses or
// repeats bytes.
TEST(FileCopy, CopiesEveryByteAcrossChunksAndOverAnOlderFile) {
    platform::testing::TemporaryFolder folder("orvo-copy");
    for (const std::size_t bytes :
         {std::size_t{0}, std::size_t{1}, (std::size_t{8} << 20) - 1, std::size_t{8} << 20,
          (std::size_t{8} << 20) + 1, (std::size_t{17} << 20) + 5}) {
        SCOPED_TRACE(bytes);
        const std::string content = patterned(bytes);
        write(folder.path() / "source", content);
        // The older target is 100 bytes longer than the source, so a copy that did not cut it
        // short would leave x's at the end.
        write(folder.path() / "target", std::string(bytes + 100, 'x'));
        std::uint64_t reported = 0;
        copyFile(folder.path() / "source", folder.path() / "target", {},
                 [&](std::uint64_t copied) { reported = copied; });
        EXPECT_EQ(read(folder.path() / "target"), content);
        EXPECT_EQ(reported, bytes);
    }
}

TEST(FileCopy, AStopEndsTheCopyAndLeavesNoPartialFile) {
    platform::testing::TemporaryFolder folder("orvo-copy");
    write(folder.path() / "source", patterned(std::size_t{40} << 20));
    const fs::path target = folder.path() / "target";

    std::stop_source before;
    before.request_stop();
    EXPECT_THROW(copyFile(folder.path() / "source", target, before.get_token()),
                 platform::CancellationError);
    EXPECT_FALSE(fs::exists(target));

    std::stop_source during;
    std::uint64_t lastSeen = 0;
    EXPECT_THROW(copyFile(folder.path() / "source", target, during.get_token(),
                          [&](std::uint64_t copied) {
                              // Stopping from inside the progress call makes the moment certain:
                              // some bytes are copied and the 40 MiB are not yet done, whatever
                              // the speed of the disk.
                              lastSeen = copied;
                              during.request_stop();
                          }),
                 platform::CancellationError);
    EXPECT_GT(lastSeen, 0u);
    EXPECT_LT(lastSeen, std::uint64_t{40} << 20);
    EXPECT_FALSE(fs::exists(target));
}

TEST(FileCopy, WhatCannotBeCopiedIsAFileErrorNamingTheFile) {
    platform::testing::TemporaryFolder folder("orvo-copy");
    const fs::path pipe = folder.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder.path() / "folder");
    write(folder.path() / "source", "bytes");
    // `named` is the file the error must blame: the source when that cannot be read, the target
    // when its folder is missing.
    struct Case {
        const char* name;
        fs::path source;
        fs::path target;
        fs::path named;
    } cases[] = {
        {"missing source", folder.path() / "absent", folder.path() / "t1",
         folder.path() / "absent"},
        // A pipe would block a reader that waited on it.
        {"a pipe", pipe, folder.path() / "t2", pipe},
        {"a folder", folder.path() / "folder", folder.path() / "t3", folder.path() / "folder"},
        {"target folder missing", folder.path() / "source", folder.path() / "none" / "t4",
         folder.path() / "none" / "t4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            copyFile(c.source, c.target);
            // ADD_FAILURE notes the failure and goes on, so one bad row does not hide the others.
            ADD_FAILURE() << "copied";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), c.named);
            EXPECT_NE(error.errnoValue(), 0);
        }
        EXPECT_FALSE(fs::exists(c.target));
    }
}

TEST(FileCopy, AFullDiskIsToldAsSuchAndLeavesNothing) {
    platform::testing::SmallFileSystem disk{"orvo-copy-full", 4 << 20};
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    platform::testing::TemporaryFolder folder("orvo-copy");
    // The source is three times the size of the disk, so the copy runs out of room however little
    // the file system keeps for itself.
    write(folder.path() / "source", patterned(std::size_t{12} << 20));
    const fs::path target = disk.path() / "target";
    try {
        copyFile(folder.path() / "source", target);
        ADD_FAILURE() << "copied onto a full disk";
    } catch (const FileError& error) {
        EXPECT_EQ(error.errnoValue(), ENOSPC);
        EXPECT_EQ(error.path(), target);
    }
    EXPECT_FALSE(fs::exists(target));
}
