// Why a library could not be opened, read from what opening it raised, for
// the ways a library is found broken at launch.

#include "OrvoStore/OpenFailure.h"
#include "OrvoStore/OrvoStore.h"

#include "OrvoStore/SQLite/Connection.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace OrvoStore {
namespace {

using OrvoUI::Model::LibraryOpenFailure;

// What opening the library at `root` raised; unknown when it opened.
std::optional<LibraryOpenFailure> openingFails(const fs::path& root) {
    try {
        OrvoStore store(root);
    } catch (const std::exception& error) {
        return openFailureOf(error);
    }
    return std::nullopt;
}

TEST(OpenFailure, EachWayALibraryIsFoundBrokenHasItsCause) {
    platform::testing::SmallFileSystem disk("orvo-open-failure", 8 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    const fs::path root = disk.path() / "Orvo";
    const fs::path database = root / "orvo.sqlite";
    const auto set = [](const fs::path& file, std::string_view bytes, std::uintmax_t keep) {
        if (!bytes.empty()) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        if (keep) fs::resize_file(file, keep);
    };
    const struct {
        const char* what;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
        LibraryOpenFailure why;
    } cases[] = {
        {"not a database",
         [&] { set(database, std::string(8192, 'x'), 0); },
         {},
         LibraryOpenFailure::damaged},
        {"truncated", [&] { set(database, "", 4096 + 100); }, {}, LibraryOpenFailure::damaged},
        {"made by a newer program",
         [&] {
             { OrvoStore store(root); }
             // The schema's version is the database header's user version.
             std::fstream file(database, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(60);
             file.write("\x00\x00\x03\xe8", 4);
         },
         {},
         LibraryOpenFailure::newerVersion},
        {"the disk full", [&] { disk.fill(); }, {}, LibraryOpenFailure::diskFull},
        {"the folder read-only",
         [&] {
             ASSERT_EQ(
                 ::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
                 << std::strerror(errno);
         },
         [&] { ::mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT, nullptr); },
         LibraryOpenFailure::readOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(disk.path())) fs::remove_all(entry);
        { OrvoStore store(root); }
        ASSERT_FALSE(openingFails(root)) << "a sound library opens";
        c.breakIt();
        EXPECT_EQ(openingFails(root), std::optional(c.why));
        if (c.mendIt) c.mendIt();
    }
}

// Names of non-Latin letters take two or three bytes a letter: a library a
// few folders deep passes the database's path limit long before the file
// system's. The cause is told from the path's length before anything is
// made there; one byte shorter, the library opens.
TEST(OpenFailure, APathTooLongForTheDatabaseIsToldBeforeAnythingIsMade) {
    platform::testing::TemporaryFolder folder("orvo-long-path");
    const fs::path base = fs::weakly_canonical(folder.path());
    const auto rootOf = [&](std::size_t databaseBytes) {
        const std::size_t fixed = base.native().size() + 1 + OrvoStore::databaseName.size();
        std::size_t left = databaseBytes - fixed;
        fs::path root = base;
        while (left > 0) {
            // A separator and a name of letters, topped up with "x".
            const std::size_t segment = left > 182 ? 181 : left;
            std::string name;
            while (name.size() + 3 < segment) name += "\u4f1a";
            name.append(segment - 1 - name.size(), 'x');
            root /= name;
            left -= segment;
        }
        EXPECT_EQ((root / OrvoStore::databaseName).native().size(), databaseBytes);
        return root;
    };
    const std::size_t longest = SQLite::Connection::longestPath();
    ASSERT_GT(longest, base.native().size() + 40);

    const fs::path tooLong = rootOf(longest + 1);
    EXPECT_EQ(openingFails(tooLong), std::optional(LibraryOpenFailure::pathTooLong));
    // Nothing of it was made, not even its first folder.
    EXPECT_TRUE(fs::is_empty(base));

    const fs::path fits = rootOf(longest);
    EXPECT_EQ(openingFails(fits), std::nullopt);
    EXPECT_TRUE(fs::exists(fits / OrvoStore::databaseName));
}

}  // namespace
}  // namespace OrvoStore
