#include "Files/Files.h"
#include "Files/FreeSpace.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

fs::path freshDir(const std::string& name) {
    auto dir = platform::testing::processFolder() / name;
    // Removing the folder first lets a test use one name again and again, as the loop over umasks
    // does, without counting or reusing what the last round left.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A mount point as mountinfo writes it: spaces as \040.
std::string mountPoint(const fs::path& folder) {
    // Only spaces are escaped, which the folder names made from case names need: a plain space
    // would end the mount point's field early and the line would name another folder.
    std::string text;
    for (const char c : folder.string())
        text += c == ' ' ? std::string("\\040") : std::string(1, c);
    return text;
}

mode_t modeOf(const fs::path& p) {
    // Zeroed first, so a path that cannot be looked at gives mode 0 and fails the comparison with
    // a real mode. stat follows links, so for a link this is the mode of what it leads to.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // 07777 drops the file type but keeps the sticky bit, which the checks for 01777 need.
    return st.st_mode & 07777;
}

std::size_t entries(const fs::path& dir) {
    // Counts direct entries, hidden ones included, so a temporary file is seen whatever its name
    // is. What lies inside subfolders is not counted.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

}  // namespace

TEST(AtomicWrite, ReplacesContentWithOwnerOnlyMode) {
    const auto dir = freshDir("atomic-replace");
    writeAtomically(dir / "a.json", "old");
    writeAtomically(dir / "a.json", "new");
    EXPECT_EQ(readFile(dir / "a.json"), "new");
    EXPECT_EQ(modeOf(dir / "a.json"), 0600u);
    // Both writes turned their temporary file into the target by renaming it, so one name is left.
    EXPECT_EQ(entries(dir), 1u);
}

TEST(AtomicWrite, FailureBeforeRenameLeavesOldFileIntact) {
    const auto dir = freshDir("atomic-abort");
    writeAtomically(dir / "queue.json", "old contents");
    AtomicWriteOptions options;
    // The hook is the last point at which a write can still fail with the target untouched, and by
    // then the temporary file is complete. The exception has to come out of writeAtomically, with
    // the cleanup done on the way.
    options.beforeRename = [](const fs::path&) { throw std::runtime_error("interrupted"); };
    EXPECT_THROW(writeAtomically(dir / "queue.json", "new contents", options), std::runtime_error);
    EXPECT_EQ(readFile(dir / "queue.json"), "old contents");
    EXPECT_EQ(entries(dir), 1u) << "temporary file left behind";
}

TEST(AtomicWrite, ProcessKilledBeforeRenameLeavesOldFileIntact) {
    const auto dir = freshDir("atomic-kill");
    writeAtomically(dir / "state", "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicWriteOptions options;
        // _exit runs no destructors, so the child cannot tidy up, much as if it had been killed.
        // Status 9 tells this end from the 0 of a write that ran through; it is an exit status and
        // not a signal, so WIFEXITED holds below.
        options.beforeRename = [](const fs::path&) { ::_exit(9); };
        writeAtomically(dir / "state", std::string(1 << 20, 'n'), options);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 9);
    // The entries are not counted here, because a writer that dies this way leaves its temporary
    // file behind.
    EXPECT_EQ(readFile(dir / "state"), "old");
}

namespace {

// Forks a writer of `path` that stops inside its write, just before the
// rename: it dies there (`die`), or waits until the test writes a byte to
// `resume` and then finishes. Returns the child's pid.
pid_t writerStoppedBeforeRename(const fs::path& path, bool die, int resume = -1, int stopped = -1) {
    const pid_t child = ::fork();
    // Also taken when fork fails: the caller then gets -1, which waitpid would read as any child.
    if (child != 0) return child;
    AtomicWriteOptions options;
    options.beforeRename = [&](const fs::path&) {
        if (die) ::_exit(9);
        char byte = 1;
        // The byte sent tells the test that the temporary file is complete; the read then holds
        // the child here until the test answers. A broken pipe ends the child with 3, so the test
        // sees a wrong status instead of a finished write.
        if (::write(stopped, &byte, 1) != 1 || ::read(resume, &byte, 1) != 1) ::_exit(3);
    };
    writeAtomically(path, std::string(1 << 16, 'c'), options);
    ::_exit(0);
}

int exitCode(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 stands for a child ended by a signal. It cannot be mistaken for an exit status, as those
    // run from 0 to 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Each writer that died before its rename leaves a temporary file with a new
// name; the next write of the same target removes them, and only them.
TEST(AtomicWrite, TheNextWriteRemovesTemporariesOfWritersThatDied) {
    const auto dir = freshDir("atomic-sweep");
    writeAtomically(dir / "queue.json", "old");
    writeAtomically(dir / "other.json", "kept");
    // The two targets take turns so that the count tells the possible sweeps apart. After six dead
    // writers there would be 2 + 6 = 8 entries with no sweep and 2 + 1 = 3 with one that took
    // every temporary in the folder; one that keeps to its own target gives 2 + 2 = 4.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(exitCode(writerStoppedBeforeRename(dir / "queue.json", true)), 9);
        ASSERT_EQ(exitCode(writerStoppedBeforeRename(dir / "other.json", true)), 9);
    }
    // Each writer removed what the one before it left: one per target stays.
    EXPECT_EQ(entries(dir), 4u);
    writeAtomically(dir / "queue.json", "new");
    EXPECT_EQ(readFile(dir / "queue.json"), "new");
    EXPECT_EQ(entries(dir), 3u);  // the other target's temporary stays
    writeAtomically(dir / "other.json", "newer");
    EXPECT_EQ(entries(dir), 2u);
    EXPECT_EQ(readFile(dir / "other.json"), "newer");
}

// A writer still at work keeps its temporary file through another write.
TEST(AtomicWrite, ALiveWritersTemporaryIsNotRemoved) {
    const auto dir = freshDir("atomic-live");
    // `resume` carries the test's byte to the child, `stopped` the child's byte to the test.
    int resume[2], stopped[2];
    ASSERT_EQ(::pipe(resume), 0);
    ASSERT_EQ(::pipe(stopped), 0);
    const pid_t child = writerStoppedBeforeRename(dir / "state", false, resume[0], stopped[1]);
    ASSERT_GE(child, 0);
    char byte = 0;
    // Waits until the child stands in its hook. Without this the parent's write could finish
    // before the child had a temporary file, and the test would prove nothing.
    ASSERT_EQ(::read(stopped[0], &byte, 1), 1);
    writeAtomically(dir / "state", "parent");
    // The parent's finished file and the child's temporary. Had the parent's write removed that
    // one, the child would have nothing to rename.
    EXPECT_EQ(entries(dir), 2u);
    ASSERT_EQ(::write(resume[1], &byte, 1), 1);
    EXPECT_EQ(exitCode(child), 0);
    // The child renames last, so its contents replace the parent's.
    EXPECT_EQ(readFile(dir / "state"), std::string(1 << 16, 'c'));
    EXPECT_EQ(entries(dir), 1u);
    for (int fd : {resume[0], resume[1], stopped[0], stopped[1]}) ::close(fd);
}

TEST(AtomicWrite, MissingFolderIsATypedError) {
    const auto dir = freshDir("atomic-missing");
    try {
        // writeAtomically does not make missing folders; that is left to the caller, who learns of
        // it through ENOENT.
        writeAtomically(dir / "nope" / "file", "x");
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errnoValue(), ENOENT);
    }
}

TEST(ReadFile, MissingFileIsATypedReadError) {
    const auto dir = freshDir("read-missing");
    try {
        readFile(dir / "absent");
        FAIL() << "expected FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(e.errnoValue(), ENOENT);
        // FileError's default words speak of saving, so a failed read has to bring its own.
        EXPECT_EQ(e.userDescription(), "The file could not be read.");
    }
}

TEST(FailureReason, TheErrorsOfAbsentFullAndLockedDrivesHaveOurOwnWords) {
    const std::string absent = "the drive is not available";
    const std::string full = "the disk is full";
    const std::string locked = "the folder can\u2019t be written to";
    const struct {
        int number;
        std::optional<std::string> reason;
    } cases[] = {
        {ENOTCONN, absent},
        {EIO, absent},
        {ENODEV, absent},
        {ESTALE, absent},
        {ENOSPC, full},
        {EDQUOT, full},
        {EROFS, locked},
        {EACCES, locked},
        // Not a drive's state: the caller's own words for these.
        {ENOENT, std::nullopt},
        {EINVAL, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::strerror(c.number));
        EXPECT_EQ(failureReason(c.number), c.reason);
        // The same number inside the errors that carry one.
        EXPECT_EQ(failureReason(FileError("x", "/f", c.number)), c.reason);
        // std::filesystem's errors carry the number in an error code, not in a FileError, and must
        // lead to the same words.
        EXPECT_EQ(failureReason(fs::filesystem_error(
                      "x", "/f", std::error_code(c.number, std::generic_category()))),
                  c.reason);
    }
    // An error of another kind carries no system error number.
    EXPECT_EQ(failureReason(std::runtime_error("the drive is not available")), std::nullopt);
    // A number counts only together with its category: EIO's value in the future category is no
    // errno, so it gets no words. The runtime_error above holds the very phrase for an absent
    // drive, which shows that the text of an error is not what decides.
    EXPECT_EQ(failureReason(std::system_error(std::error_code(EIO, std::future_category()))),
              std::nullopt);
}

TEST(FailureReason, TheLogIsToldTheStepAndTheErrnoButNoPath) {
    const std::string path = "/media/someone/drive/Audio/m1/me.m4a";
    const std::string gone = std::strerror(ENOTCONN);
    // The errors are kept as exception_ptr so that one table can hold different types without
    // slicing them. The two with a number show the two forms, "errno" for a FileError and the
    // category's name for a system error, whose own step is left out. The last one's text is
    // itself a path, so nothing may be taken from it.
    const struct {
        std::exception_ptr error;
        std::optional<std::string> text;
    } cases[] = {
        {std::make_exception_ptr(FileError("cannot create folder: " + gone, path, ENOTCONN)),
         "cannot create folder: " + gone + " (errno " + std::to_string(ENOTCONN) + ")"},
        {std::make_exception_ptr(
             fs::filesystem_error("cannot create directories", path,
                                  std::error_code(ENOTCONN, std::generic_category()))),
         gone + " (generic " + std::to_string(ENOTCONN) + ")"},
        {std::make_exception_ptr(std::runtime_error(path)), std::nullopt},
    };
    for (const auto& c : cases) {
        try {
            // Throwing it again gives logDescription the error as a caller's catch of
            // std::exception would, with its real type behind the reference.
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            SCOPED_TRACE(error.what());
            const auto text = logDescription(error);
            EXPECT_EQ(text, c.text);
            if (text) {
                EXPECT_EQ(text->find("/media/someone"), std::string::npos);
            }
        }
    }
}

TEST(ReadFile, RegularFilesAreReadUpToTheLimit) {
    const auto dir = freshDir("read-up-to");
    // Larger than the first chunk the buffer starts with.
    std::string large(200'000, 'a');
    // Every seventh byte changes with its position, such as 'h' at 7 (7 % 26 = 7) and 'o' at 14.
    // The pattern repeats after 182 bytes, and no power of two is a multiple of that, so a block
    // of such a size read twice or left out shows.
    for (std::size_t i = 0; i < large.size(); i += 7) large[i] = static_cast<char>('a' + i % 26);
    writeAtomically(dir / "large", large);
    writeAtomically(dir / "small", std::string_view("abc"));
    writeAtomically(dir / "empty", std::string_view());
    struct Case {
        std::string name;
        std::size_t limit;
        std::optional<std::string> bytes;
        bool more;
    };
    // The limits sit on both sides of the file's size: with 200,000 bytes a limit of 200,000
    // leaves nothing over, and 199,999 leaves one byte, so `more` turns true. A limit of 0 still
    // has to tell a file with contents from an empty one.
    const std::vector<Case> cases = {
        {"large", 150'000, large.substr(0, 150'000), true},
        {"large", 200'000, large, false},
        {"large", 199'999, large.substr(0, 199'999), true},
        {"large", 30 * 1'048'576, large, false},
        {"small", 2, "ab", true},
        {"small", 0, "", true},
        {"empty", 10, "", false},
        {"missing", 10, std::nullopt, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of what is expected, so the check passes only if the call sets
        // it.
        bool more = !c.more;
        EXPECT_EQ(readRegularFile(dir / c.name, c.limit, &more), c.bytes) << c.name << c.limit;
        // When nothing could be read `more` has no agreed value, so the flag in the "missing" row
        // is not checked.
        if (c.bytes) {
            EXPECT_EQ(more, c.more) << c.name << " " << c.limit;
        }
    }
    // Neither a folder nor a pipe is read, and the pipe is not waited on.
    EXPECT_EQ(readRegularFile(dir, 10), std::nullopt);
    // No one opens this pipe for writing, so a blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(readRegularFile(dir / "pipe", 10), std::nullopt);
}

TEST(OwnerOnlyDirectory, CreatesAndTightens) {
    const auto dir = freshDir("owner-only");
    ensureOwnerOnlyDirectory(dir / "root" / "Audio");
    EXPECT_EQ(modeOf(dir / "root" / "Audio"), 0700u);
    ::chmod((dir / "root" / "Audio").c_str(), 0755);
    ensureOwnerOnlyDirectory(dir / "root" / "Audio");
    EXPECT_EQ(modeOf(dir / "root" / "Audio"), 0700u);
    writeAtomically(dir / "plain", "x");
    // A plain file in the folder's place is an error; it is neither replaced nor accepted.
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "plain"), FileError);

    // Parents it makes are owner-only whatever the umask; those there stay.
    ::chmod(dir.c_str(), 0755);
    // With a umask of 0 nothing is taken away from the mode asked for, so 0700 below must come
    // from the call itself and not from a strict umask.
    const mode_t umask = ::umask(0);
    ensureOwnerOnlyDirectory(dir / "share" / "app" / "Orvo");
    ::umask(umask);
    EXPECT_EQ(modeOf(dir / "share"), 0700u);
    EXPECT_EQ(modeOf(dir / "share" / "app"), 0700u);
    EXPECT_EQ(modeOf(dir / "share" / "app" / "Orvo"), 0700u);
    EXPECT_EQ(modeOf(dir), 0755u);
}

// The folders it makes are owner-only under any umask; the ones there
// already, the folder asked for included, keep their mode.
TEST(OwnerOnlyDirectory, CreateMakesOnlyMissingFoldersOwnerOnly) {
    // Folders made with the usual 0777 would come out as 0777, 0775 and 0755 under these three
    // masks, so none of them would pass for 0700 by luck.
    for (const mode_t mask : {mode_t(0), mode_t(002), mode_t(022)}) {
        SCOPED_TRACE(mask);
        const auto dir = freshDir("owner-only-create");
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        fs::create_directory(dir / "chosen");
        // chmod is not subject to the umask, so the folder has exactly 0775, a mode that a
        // tightening call would visibly change.
        ASSERT_EQ(::chmod((dir / "chosen").c_str(), 0775), 0);
        const mode_t was = ::umask(mask);
        createOwnerOnlyDirectories(dir / "cache" / "models" / "owner" / "name");
        createOwnerOnlyDirectories(dir / "chosen");
        std::error_code error;
        createOwnerOnlyDirectories(dir / "chosen" / "inside", error);
        ::umask(was);
        // Checked after the umask is back, so that a failure reported here is not written under
        // the changed one.
        EXPECT_FALSE(error);
        for (const char* made : {"cache", "cache/models", "cache/models/owner",
                                 "cache/models/owner/name", "chosen/inside"})
            EXPECT_EQ(modeOf(dir / made), 0700u) << made;
        EXPECT_EQ(modeOf(dir / "chosen"), 0775u);
        EXPECT_EQ(modeOf(dir), 0755u);
    }
    const auto dir = freshDir("owner-only-create-file");
    writeAtomically(dir / "plain", "x");
    EXPECT_THROW(createOwnerOnlyDirectories(dir / "plain"), FileError);
    // A file in the middle of the path fails as one at its end does.
    EXPECT_THROW(createOwnerOnlyDirectories(dir / "plain" / "below"), FileError);
    std::error_code error;
    createOwnerOnlyDirectories(dir / "plain", error);
    // Comparing with std::errc matches by meaning, so the test does not depend on which category
    // the code comes from.
    EXPECT_EQ(error, std::errc::not_a_directory);
}

// A library moved to another disk and linked from where it was.
TEST(OwnerOnlyDirectory, FollowsTheUsersLinkToAFolderOnly) {
    const auto dir = freshDir("owner-only-link");
    ensureOwnerOnlyDirectory(dir / "disk2" / "Orvo");
    ::chmod((dir / "disk2" / "Orvo").c_str(), 0755);
    // The link belongs to the user running the test, which is what lets it be followed; the folder
    // behind it was loosened to 0755 so that tightening through the link can be seen.
    fs::create_directory_symlink(dir / "disk2" / "Orvo", dir / "Orvo");
    ensureOwnerOnlyDirectory(dir / "Orvo");
    EXPECT_EQ(modeOf(dir / "disk2" / "Orvo"), 0700u) << "the folder it leads to is tightened";

    writeAtomically(dir / "plain", "x");
    fs::create_symlink(dir / "plain", dir / "to-file");
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "to-file"), FileError);
    // A missing folder would be made, but a link that leads nowhere is refused.
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "dangling"), FileError);
    // A link to a folder everyone writes into, as the temporary folder:
    // refused, and that folder keeps its mode.
    fs::create_directory(dir / "shared");
    ASSERT_EQ(::chmod((dir / "shared").c_str(), 01777), 0);
    fs::create_directory_symlink(dir / "shared", dir / "to-shared");
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "to-shared"), FileError);
    EXPECT_EQ(modeOf(dir / "shared"), 01777u);

    // Stands at the end so that everything above has run, whoever runs the test.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    fs::create_directory_symlink(dir / "disk2" / "Orvo", dir / "planted");
    // lchown changes the link and not the folder behind it. That folder is the user's own, with
    // mode 0700, and was accepted through the first link, so the link's owner is the one reason
    // left to refuse.
    ASSERT_EQ(::lchown((dir / "planted").c_str(), 4321, 4321), 0);
    EXPECT_THROW(ensureOwnerOnlyDirectory(dir / "planted"), FileError);
}

// A library on a FAT or exFAT drive, linked from where it was: the drive
// shows every folder as everyone's, and the user's own folder there is taken
// as it is reached directly. A folder on a drive with real modes that others
// may write into, or another user's, stays refused.
TEST(OwnerOnlyDirectory, FollowsALinkToTheUsersFolderOnADriveWithoutModes) {
    const auto dir = freshDir("owner-only-link-modeless");
    // None of these lambdas captures anything, since ensureOwnerOnlyDirectory takes a plain
    // function pointer. What they need to know they work out from the folder they are given.
    const auto modeless = [](const fs::path&) { return true; };
    const auto moded = [](const fs::path&) { return false; };
    // The drive's type as statfs would give it, the mount as mountinfo
    // would: the folder's own mount.
    const auto onNtfs = [](const fs::path& folder) { return keepsNoModes(0x7366746e, folder, ""); };
    const auto onFuseblk = [](const fs::path& folder) {
        return keepsNoModes(0x65735546, folder,
                            "40 1 8:17 / " + mountPoint(folder) + " rw - fuseblk /dev/sdb1 rw\n");
    };
    // The same statfs type as onFuseblk; the type after " - " alone makes the difference between a
    // drive without modes and a system that may keep real ones.
    const auto onSshfs = [](const fs::path& folder) {
        return keepsNoModes(0x65735546, folder,
                            "40 1 0:50 / " + mountPoint(folder) + " rw - fuse.sshfs host: rw\n");
    };
    struct Case {
        const char* name;
        mode_t mode;
        // The pointer's type also picks the overload when a row names the real keepsNoModes, which
        // then asks the drive the test runs on.
        bool (*keepsNoModes)(const fs::path&);
        bool othersFolder;
        bool taken;
    };
    const Case cases[] = {
        {"everyone's on FAT", 0777, modeless, false, true},
        {"the group's on FAT", 0775, modeless, false, true},
        {"everyone's on NTFS", 0777, onNtfs, false, true},
        {"everyone's on exFAT through FUSE", 0777, onFuseblk, false, true},
        {"everyone's on a FUSE system with real modes", 0777, onSshfs, false, false},
        {"everyone's with real modes", 0777, moded, false, false},
        {"everyone's with real modes, as the drive says", 01777, keepsNoModes, false, false},
        {"another user's on FAT", 0777, modeless, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Giving a folder away needs root. Without it this row is passed over and the rest still
        // count.
        if (c.othersFolder && ::geteuid() != 0) continue;
        const auto folder = dir / (std::string("drive-") + c.name);
        const auto link = dir / (std::string("link-") + c.name);
        fs::create_directory(folder);
        // Set after the folder is made, because the umask would have taken bits from the mode.
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.othersFolder) {
            ASSERT_EQ(::chown(folder.c_str(), 4321, 4321), 0);
        }
        fs::create_directory_symlink(folder, link);
        // For a folder that is taken, its mode afterwards is not checked: it really lies on a
        // drive that keeps modes, so the result would say nothing about FAT. For a refused one the
        // mode matters, as the refusal must come before any change.
        if (c.taken) {
            EXPECT_NO_THROW(ensureOwnerOnlyDirectory(link, c.keepsNoModes));
        } else {
            EXPECT_THROW(ensureOwnerOnlyDirectory(link, c.keepsNoModes), FileError);
            EXPECT_EQ(modeOf(folder), c.mode) << "a folder refused keeps its mode";
        }
    }
    // The folders of this machine's own drives keep modes.
    EXPECT_FALSE(keepsNoModes(dir));
}

// Which mount holds a folder, and whether its drive keeps modes, from
// mountinfo's text.
TEST(OwnerOnlyDirectory, ReadsTheFoldersMountFromMountinfo) {
    constexpr long ext4 = 0xef53;
    constexpr long fuse = 0x65735546;
    // Between the mount options and the lone "-" a line may carry further fields, such as shared:1
    // here, or none, as in `spaced`. The type is therefore the word after the dash and cannot be
    // found by counting from the start.
    const std::string system = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    const std::string disk =
        "60 22 8:17 / /media/me/Disk rw,nosuid shared:30 - fuseblk /dev/sdb1 "
        "rw,user_id=1000,allow_other\n";
    const std::string spaced =
        "61 22 8:33 / /media/me/My\\040Disk rw - fuseblk.ntfs-3g /dev/sdc1 rw\n";
    // Mounted inside `disk`, so a folder below it is held by the root's, the drive's and this
    // mount at once.
    const std::string remote = "62 60 0:51 / /media/me/Disk/remote rw - fuse.sshfs me@host: rw\n";
    const std::string own = "63 22 0:52 / /home/me/vault rw - fuse /dev/fuse rw\n";
    struct Case {
        const char* name;
        std::string mountinfo;
        const char* folder;
        std::optional<std::string> type;
        // What statfs would say, given apart from the text because FUSE mounts share one number:
        // the text then has to settle whether a block device is behind it.
        long statfsType;
        bool keepsNoModes;
    };
    // Some rows traced: /media/me/Disk2/Orvo begins with the letters of /media/me/Disk but has
    // another third folder, so the root's ext4 line holds it. With `remote` added, three mount
    // points hold the folder and the longest gives fuse.sshfs. Two lines for /media/me/Disk are
    // equally long, so the later one counts. A line with a mount point but no dash names no type
    // and is passed over. In the last three rows the text is empty, so the statfs type decides
    // alone.
    const Case cases[] = {
        {"the root holds all", system, "/home/me/Orvo", "ext4", ext4, false},
        {"a FUSE drive's folder", system + disk, "/media/me/Disk/Orvo", "fuseblk", fuse, true},
        {"the mount point itself", system + disk, "/media/me/Disk", "fuseblk", fuse, true},
        {"a name that only starts like the mount point", system + disk, "/media/me/Disk2/Orvo",
         "ext4", fuse, false},
        {"an escaped space", system + spaced, "/media/me/My Disk/Orvo", "fuseblk.ntfs-3g", fuse,
         true},
        {"the longest mount point wins", system + disk + remote, "/media/me/Disk/remote/Orvo",
         "fuse.sshfs", fuse, false},
        {"a user's own FUSE system", system + own, "/home/me/vault/Orvo", "fuse", fuse, false},
        {"the last of stacked mounts",
         system + disk + "64 60 0:53 / /media/me/Disk rw - fuse.sshfs me@host: rw\n",
         "/media/me/Disk/Orvo", "fuse.sshfs", fuse, false},
        {"lines without a type are skipped", "broken line\n" + disk + "1 2 3 4 /media/me\n",
         "/media/me/Disk/Orvo", "fuseblk", fuse, true},
        {"no line holds it", disk, "/home/me/Orvo", std::nullopt, fuse, false},
        {"no mountinfo", "", "/media/me/Disk/Orvo", std::nullopt, fuse, false},
        {"the kernel's NTFS", "", "/media/me/Disk/Orvo", std::nullopt, 0x7366746e, true},
        {"the old kernel NTFS", "", "/media/me/Disk/Orvo", std::nullopt, 0x5346544e, true},
        {"the kernel's exFAT", "", "/media/me/Disk/Orvo", std::nullopt, 0x2011bab0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mountType(c.mountinfo, c.folder), c.type);
        // A FUSE folder that no line holds counts as keeping modes, so not knowing the mount leads
        // to the stricter handling.
        EXPECT_EQ(keepsNoModes(c.statfsType, c.folder, c.mountinfo), c.keepsNoModes);
    }
}

// Started with its output closed (`>&-`), a process would give that number
// to the next file or connection it opens.
TEST(StandardDescriptors, TheOnesClosedAtStartAreFilledWithTheNullDevice) {
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    for (const int closed : {0, 1, 2}) {
        // A child for each descriptor, since closing one in the test process would cut off its own
        // input or output.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The answer goes back as the exit status: a failed expectation inside the child would not
        // be counted by the parent.
        if (child == 0) {
            ::close(closed);
            fillStandardDescriptors();
            struct stat filled {};
            // A device is told by st_rdev, its device number, which means something only for
            // device files; hence the check for a character device first.
            const bool isNull = ::fstat(closed, &filled) == 0 && S_ISCHR(filled.st_mode) &&
                                filled.st_rdev == null.st_rdev;
            // The others were left as they were.
            const bool others = ::fcntl((closed + 1) % 3, F_GETFD) != -1;
            ::_exit(isNull && others ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "descriptor " << closed;
    }
}

TEST(UserDirectories, PreferAbsoluteXdgThenHome) {
    // The cache and the state folder follow the same rule with another variable and fallback, so
    // one table covers both.
    const struct {
        const char* variable;
        std::optional<fs::path> (*folder)();
        const char* fallback;
    } cases[] = {
        {"XDG_CACHE_HOME", userCacheDirectory, "/home/someone/.cache"},
        {"XDG_STATE_HOME", userStateDirectory, "/home/someone/.local/state"},
    };
    for (const auto& c : cases) {
        // Copied into a string, because the setenv calls below may overwrite or free what getenv
        // points to.
        const std::string savedXdg = std::getenv(c.variable) ? std::getenv(c.variable) : "";
        const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
        ::setenv(c.variable, "/var/folder-of-someone", 1);
        ::setenv("HOME", "/home/someone", 1);
        // An absolute folder from the variable is returned as it is, with nothing added and
        // without having to exist.
        EXPECT_EQ(c.folder(), fs::path("/var/folder-of-someone")) << c.variable;
        ::setenv(c.variable, "relative", 1);
        // A relative value is passed over as if it were not set, for it would mean another folder
        // in each working directory.
        EXPECT_EQ(c.folder(), fs::path(c.fallback)) << c.variable;
        ::setenv(c.variable, savedXdg.c_str(), 1);
        ::setenv("HOME", savedHome.c_str(), 1);
    }
}

TEST(FreeSpace, TheSystemAnswerFollowsWhatTheFileSystemHasLeft) {
    platform::testing::SmallFileSystem disk("orvo-free-space", 2 << 20);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    const SystemFreeSpace space;
    const auto empty = space.availableBytes(disk.path());
    ASSERT_TRUE(empty);
    // The disk holds 2097152 bytes. The lower bound leaves about 197,000 of them for the file
    // system's own use, and the upper one would catch an answer in the wrong unit that came out
    // too large.
    EXPECT_GT(*empty, 1'900'000u);
    EXPECT_LE(*empty, 2u << 20);
    // The argument is the room to leave and not the amount to write: about 524288 bytes must still
    // be free afterwards, give or take 8192.
    disk.fill(512 * 1024);
    const auto filled = space.availableBytes(disk.path());
    // Asserted first, as the next line reads the value.
    ASSERT_TRUE(filled);
    EXPECT_NEAR(static_cast<double>(*filled), 512 * 1024, 8192);
    // A path that is not there gets no answer, even though its parent's file system could have
    // given one. A caller has to ask about a folder that exists.
    EXPECT_FALSE(space.availableBytes(disk.path() / "no such folder"));
}
