/*
 * Unpacks zip archives and checks the result, throwing ModelBundleError on the first thing that
 * does not agree. The archive's file list is read first and becomes a map of paths to sizes,
 * against which each further entry is held before its bytes are streamed to disk. Folders are
 * opened one component at a time from a root descriptor, and files are created relative to the
 * folder so reached. Digests are not compared while unpacking: verifyFiles does that afterwards,
 * and also finds listed files that had no entry. A single member can be taken out without any file
 * list.
 */
#include "Orvo/ModelBundleArchive.h"

#include "Orvo/ModelBundleError.h"

#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Files/Files.h"
#include "Files/ZipLibrary.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

namespace Orvo {

namespace {

// Opened by the first archive read (ZipLibrary.h).
const platform::files::ZipLibrary& libzip() {
    return platform::files::zipLibrary();
}

using Case = ModelBundleError::Case;

// Far above any real file list; a larger one is not a list.
constexpr std::size_t maxManifestBytes = 16 << 20;
// The buffer size for unpacking and for digests, so large files pass through memory a block at a
// time.
constexpr std::size_t blockBytes = 1 << 20;

// Does not return, so callers may use the value they have just tested without an else branch.
[[noreturn]] void corrupt(const std::string& detail) {
    throw ModelBundleError(Case::corruptFile, detail);
}

using platform::files::Descriptor;

// Keeps empty components, which isSafePath relies on to refuse them: "a//b" gives "a", "" and "b",
// "/a" starts with an empty one and "a/" ends with one.
std::vector<std::string> componentsOf(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = path.find('/', start);
        parts.emplace_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// O_NOFOLLOW concerns the last component alone: the folder itself may not be a link, while links
// further up its path are followed.
Descriptor openFolder(const std::filesystem::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) corrupt("cannot open the folder: " + std::string(std::strerror(errno)));
    return fd;
}

// The folder of the first `count` components below `root`, never through a
// link; missing ones are made when `create` is set.
Descriptor openFolders(int root, const std::vector<std::string>& parts, std::size_t count,
                       bool create) {
    // A duplicate, so that the result owns its descriptor and the caller's root stays open. With a
    // count of 0, as for a file at the root, the root itself is the answer.
    Descriptor current(::fcntl(root, F_DUPFD_CLOEXEC, 0));
    if (!current.valid()) corrupt("cannot open the folder: " + std::string(std::strerror(errno)));
    for (std::size_t i = 0; i < count; ++i) {
        const char* name = parts[i].c_str();
        // A folder that exists is no failure, since several entries share it. Whether the existing
        // name really is a folder is settled by the open below.
        if (create && ::mkdirat(current.get(), name, 0755) != 0 && errno != EEXIST) {
            corrupt("cannot make a folder: " + std::string(std::strerror(errno)));
        }
        // One component per call: O_NOFOLLOW would not stop a link in the middle of a longer path.
        Descriptor next(
            ::openat(current.get(), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            corrupt("an entry's folder is not a folder: " + std::string(std::strerror(errno)));
        }
        // The assignment comes after the open, which still needs the parent's descriptor.
        current = std::move(next);
    }
    return current;
}

void writeBytes(int fd, const char* bytes, std::size_t size) {
    platform::files::writeAll(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes), size),
                              "unpacked file");
}

// Reads from the descriptor's current position to the end, so the file has to be freshly opened,
// as verifyFiles does. The answer is hex text, ready to compare with the list.
std::string digestOf(int fd) {
    platform::crypto::Sha256 digest;
    std::vector<std::uint8_t> buffer(blockBytes);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal interrupted the read before any bytes came; it is tried again.
            if (errno == EINTR) continue;
            corrupt("cannot read an unpacked file: " + std::string(std::strerror(errno)));
        }
        if (n == 0) break;
        digest.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    return platform::crypto::hex(digest.finish());
}

// Owns one archive opened for reading. A failing libzip call becomes a ModelBundleError, except
// that locate answers nothing for a name it does not find.
class Archive {
  public:
    explicit Archive(const std::filesystem::path& path) {
        int error = 0;
        // ZIP_CHECKCONS has libzip make additional consistency checks on the archive and refuse it
        // when they fail.
        archive_ = libzip().zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (archive_ == nullptr) {
            zip_error_t details;
            libzip().zip_error_init_with_code(&details, error);
            // Copied before zip_error_fini, because the text belongs to the error object.
            const std::string text = libzip().zip_error_strerror(&details);
            libzip().zip_error_fini(&details);
            corrupt("not a readable zip archive: " + text);
        }
    }
    // Closes without writing anything back. It does not run when the constructor threw, so the
    // archive is open here.
    ~Archive() { libzip().zip_discard(archive_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    zip_int64_t count() const { return libzip().zip_get_num_entries(archive_, 0); }

    std::string name(zip_uint64_t index) const {
        // The name's bytes as stored, without a guess at their encoding, so comparisons with the
        // list are byte for byte.
        const char* name = libzip().zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        if (name == nullptr) corrupt("an entry without a name");
        return name;
    }

    std::optional<zip_uint64_t> locate(std::string_view name) const {
        const zip_int64_t index =
            libzip().zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_ENC_RAW);
        if (index < 0) return std::nullopt;
        return static_cast<zip_uint64_t>(index);
    }

    zip_stat_t stat(zip_uint64_t index) const {
        zip_stat_t stat;
        libzip().zip_stat_init(&stat);
        if (libzip().zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            corrupt("an entry without a size");
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
            stat.encryption_method != ZIP_EM_NONE) {
            corrupt("an encrypted entry");
        }
        return stat;
    }

    // The file type bits of an entry made on a Unix system, 0 when unknown.
    mode_t type(zip_uint64_t index) const {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (libzip().zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) !=
            0) {
            corrupt("an entry without attributes");
        }
        // The upper 16 bits hold the Unix mode. For example 0x81A40000 shifted is octal 100644,
        // and the mask leaves 100000, a regular file. From other systems those bits are not a
        // mode, so the type counts as unknown.
        if (system != ZIP_OPSYS_UNIX) return 0;
        return static_cast<mode_t>((attributes >> 16) & S_IFMT);
    }

    // Streams the entry's bytes to `sink`, failing when they are more or
    // fewer than `expected` or do not match the entry's checksum.
    template <class Sink>
    void read(zip_uint64_t index, std::int64_t expected, const std::stop_token& stop,
              Sink&& sink) const {
        zip_file_t* file = libzip().zip_fopen_index(archive_, index, 0);
        if (file == nullptr) corrupt("an entry that cannot be read");
        std::vector<char> buffer(blockBytes);
        std::int64_t total = 0;
        try {
            for (;;) {
                // Asked once a block, so cancelling does not have to wait for the end of a large
                // entry.
                if (stop.stop_requested()) throw platform::CancellationError();
                const zip_int64_t n = libzip().zip_fread(file, buffer.data(), buffer.size());
                if (n < 0) corrupt("an entry that does not unpack");
                if (n == 0) break;
                total += n;
                // Tested before the sink is called, so the bytes that go past the expected size
                // are not written.
                if (total > expected) corrupt("an entry longer than listed");
                sink(buffer.data(), static_cast<std::size_t>(n));
            }
        } catch (...) {
            // The sink may throw as well, for instance on a failed write, and the open entry has
            // to be closed on that path too.
            libzip().zip_fclose(file);
            throw;
        }
        // Closing can still report an error of the entry, so its answer counts like a read's.
        if (libzip().zip_fclose(file) != 0) corrupt("an entry that does not unpack");
        if (total != expected) corrupt("an entry shorter than listed");
    }

  private:
    zip_t* archive_ = nullptr;
};

void writeNewFile(int folder, const std::string& name, const std::function<void(int)>& fill) {
    // O_EXCL makes a second entry of the same path fail instead of overwriting the first.
    Descriptor file(
        ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.valid()) {
        corrupt("an entry that cannot be created: " + std::string(std::strerror(errno)));
    }
    fill(file.get());
}

}  // namespace

ArchiveManifest ArchiveManifest::decode(std::string_view json) {
    ArchiveManifest manifest;
    try {
        const auto root = nlohmann::json::parse(json);
        for (const auto& item : root.at("files")) {
            const auto& bytes = item.at("bytes");
            // A number such as 12.0 is not an integer here and is refused. An unsigned value too
            // large for 64 signed bits turns negative in the conversion and is refused as well:
            // 18446744073709551615 becomes -1.
            if (!bytes.is_number_integer() || bytes.get<std::int64_t>() < 0) {
                corrupt("a file list entry whose size is not a count of bytes");
            }
            manifest.files.push_back({item.at("path").get<std::string>(), bytes.get<std::int64_t>(),
                                      item.at("sha256").get<std::string>()});
        }
    } catch (const nlohmann::json::exception&) {
        corrupt("the archive's file list does not decode");
    }
    return manifest;
}

namespace ModelBundleArchive {

// Purely a test of the text; the disk is not consulted. "models/a.bin" passes, while "/a", "a/",
// "a//b", "./a" and "a/../b" fail on an empty, "." or ".." component.
bool isSafePath(std::string_view path) {
    if (path.empty()) return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
        return false;
    }
    for (const std::string& part : componentsOf(path)) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    return true;
}

void unzip(const std::filesystem::path& archivePath, const std::filesystem::path& staging,
           std::stop_token stop) {
    const Archive archive(archivePath);
    const Descriptor root = openFolder(staging);

    const auto manifestIndex = archive.locate(manifestName);
    if (!manifestIndex) corrupt("no file list in the archive");
    const zip_stat_t manifestStat = archive.stat(*manifestIndex);
    // Bounds the memory for the list before any of it is unpacked; the read below then holds the
    // entry to this same size.
    if (manifestStat.size > maxManifestBytes) {
        corrupt("a file list too large to be one");
    }
    std::string manifestText;
    archive.read(*manifestIndex, static_cast<std::int64_t>(manifestStat.size), stop,
                 [&](const char* bytes, std::size_t size) { manifestText.append(bytes, size); });
    const ArchiveManifest manifest = ArchiveManifest::decode(manifestText);
    if (manifest.files.empty()) corrupt("an empty file list");
    std::map<std::string, std::int64_t, std::less<>> listed;
    for (const auto& entry : manifest.files) {
        if (!isSafePath(entry.path)) corrupt("an unsafe path in the file list");
        // With the list barred from naming itself, a second entry called "manifest.json" is later
        // refused as unlisted.
        if (entry.path == manifestName) corrupt("the file list lists itself");
        // A path listed twice keeps its first size here; verifyFiles later checks both entries
        // against the file.
        listed.emplace(entry.path, entry.bytes);
    }
    writeNewFile(root.get(), std::string(manifestName),
                 [&](int fd) { writeBytes(fd, manifestText.data(), manifestText.size()); });

    const zip_int64_t count = archive.count();
    // Tested while still signed: a negative count cast for the loop would become enormous.
    if (count < 0) corrupt("an unreadable entry count");
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        if (stop.stop_requested()) throw platform::CancellationError();
        // Already written above, and creating it again would fail because it exists.
        if (index == *manifestIndex) continue;
        std::string name = archive.name(index);
        const mode_t type = archive.type(index);
        const zip_stat_t stat = archive.stat(index);
        // A zip archive marks a folder by a slash at the end of its name. The slash is dropped
        // first, since isSafePath would take it for an empty last component.
        const bool folder = !name.empty() && name.back() == '/';
        if (folder) {
            name.pop_back();
            // A type of 0 means unknown and passes; what is made is a folder whatever the archive
            // claims.
            if (type != 0 && type != S_IFDIR) corrupt("a folder entry that is not a folder");
            if (!isSafePath(name)) corrupt("an unsafe entry path");
            const auto parts = componentsOf(name);
            openFolders(root.get(), parts, parts.size(), true);
            continue;
        }
        if (type != 0 && type != S_IFREG) corrupt("a link or special file entry");
        if (!isSafePath(name)) corrupt("an unsafe entry path");
        const auto found = listed.find(name);
        if (found == listed.end()) corrupt("an entry the file list does not name");
        // Refused before a file is created; the read below then holds the unpacked bytes to the
        // same figure.
        if (stat.size != static_cast<zip_uint64_t>(found->second)) {
            corrupt("an entry whose size is not the listed one");
        }
        const auto parts = componentsOf(name);
        // All components but the last are folders: for "models/a/b.bin" the first two are opened
        // or made, and "b.bin" is created in the second.
        const Descriptor parent = openFolders(root.get(), parts, parts.size() - 1, true);
        writeNewFile(parent.get(), parts.back(), [&](int fd) {
            archive.read(index, found->second, stop, [fd](const char* bytes, std::size_t size) {
                writeBytes(fd, bytes, size);
            });
        });
    }
}

void extractMember(const std::filesystem::path& archivePath, std::string_view member,
                   std::int64_t expectedBytes, const std::filesystem::path& destination,
                   std::stop_token stop) {
    // Requires the plain form of the name, so that there is one spelling to compare the entries
    // with.
    if (!isSafePath(member)) corrupt("an unsafe member name");
    const Archive archive(archivePath);
    const zip_int64_t count = archive.count();
    if (count < 0) corrupt("an unreadable entry count");
    // Compared byte for byte over every entry: a second entry of the name
    // would leave it open which one is meant.
    std::optional<zip_uint64_t> found;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        if (archive.name(index) != member) continue;
        if (found) corrupt("the member is held twice");
        found = index;
    }
    if (!found) corrupt("the member is not in the archive");
    const mode_t type = archive.type(*found);
    if (type != 0 && type != S_IFREG) corrupt("the member is a link or special file");
    if (archive.stat(*found).size != static_cast<zip_uint64_t>(expectedBytes))
        corrupt("the member is not of its expected size");

    const Descriptor folder = openFolder(destination.parent_path());
    const std::string name = destination.filename().string();
    // In the same folder as the destination, so the rename stays within one file system: "a.bin"
    // is written as ".a.bin.partial". A leftover of that name from an interrupted run is removed
    // first, as writeNewFile refuses an existing file.
    const std::string partial = "." + name + ".partial";
    (void)::unlinkat(folder.get(), partial.c_str(), 0);
    try {
        writeNewFile(folder.get(), partial, [&](int fd) {
            archive.read(*found, expectedBytes, stop, [fd](const char* bytes, std::size_t size) {
                writeBytes(fd, bytes, size);
            });
            // Synced before the rename, so that after a crash the final name does not stand for
            // data that had not reached the disk.
            if (::fsync(fd) != 0) corrupt("the member cannot be synced");
        });
        // Replaces an existing file of that name in one step; until then the old one stays as it
        // was.
        if (::renameat(folder.get(), partial.c_str(), folder.get(), name.c_str()) != 0)
            corrupt("the member cannot be put in place: " + std::string(std::strerror(errno)));
    } catch (...) {
        (void)::unlinkat(folder.get(), partial.c_str(), 0);
        // Cancellation comes this way too, and leaves no partial file behind.
        throw;
    }
}

// Takes the sizes and digests from the folder's own list, so it shows that the files agree with
// that list, not where the list came from. Files the list does not name are not looked for.
void verifyFiles(const std::filesystem::path& folder) {
    const Descriptor root = openFolder(folder);
    const Descriptor file(
        ::openat(root.get(), std::string(manifestName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    bool more = false;
    const auto manifestText =
        file.valid() && ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)
            ? platform::files::readUpTo(file.get(), maxManifestBytes, &more)
            : std::nullopt;
    // A list longer than the limit sets `more` and is refused rather than decoded in part.
    if (!manifestText || more) corrupt("no readable file list");
    const ArchiveManifest manifest = ArchiveManifest::decode(*manifestText);
    if (manifest.files.empty()) corrupt("an empty file list");
    for (const auto& entry : manifest.files) {
        if (!isSafePath(entry.path)) corrupt("an unsafe path in the file list");
        const auto parts = componentsOf(entry.path);
        // Nothing is created while checking: a missing folder fails the check.
        const Descriptor parent = openFolders(root.get(), parts, parts.size() - 1, false);
        Descriptor file(
            ::openat(parent.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.valid()) corrupt("a listed file is missing");
        struct stat status {};
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            corrupt("a listed file is not a regular file");
        }
        // The length costs no reading, so a wrong one is found before the whole file is digested.
        if (status.st_size != entry.bytes) corrupt("a listed file's length differs");
        if (digestOf(file.get()) != entry.sha256) corrupt("a listed file's digest differs");
    }
}

}  // namespace ModelBundleArchive
}  // namespace Orvo
