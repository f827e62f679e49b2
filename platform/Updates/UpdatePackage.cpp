/*
 * Turns a downloaded zip package and its separate signature into a checked app folder beside the
 * installed one. prepare() takes the whole path on one open descriptor: the signature over the
 * bytes, a listing that refuses bad names, types, duplicates and sizes, Info.json against the
 * expected build and channel, the unpacking into a new staging folder, and a trial run of the new
 * program. Nothing is written before the listing and Info.json have passed; after that, a failure
 * in prepare() removes the staging folder. A refusal is an UpdatePackageError with its kind, a
 * stop request a CancellationError.
 */
#include "Updates/UpdatePackage.h"

#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Files/Files.h"
#include "Files/ZipLibrary.h"
#include "Process/ChildProcess.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

namespace platform::updates {

namespace {

// Opened by the first archive read (ZipLibrary.h).
const files::ZipLibrary& libzip() {
    return files::zipLibrary();
}

using Kind = UpdatePackageErrorKind;
using platform::files::Descriptor;

constexpr std::size_t signatureBlockBytes = 64 << 10;
// Also sets how often a running entry looks at the stop token and reports progress: at least once
// per MiB.
constexpr std::size_t unpackBlockBytes = 1 << 20;
// Entries of up to 1 MiB skip the ratio test of their own in listEntries().
constexpr std::uint64_t bombEntryBytes = 1 << 20;

// Being noreturn, it can end a function that returns a value, as in readInfo() and decodeInfo().
[[noreturn]] void refuse(Kind kind, const std::string& detail) {
    throw UpdatePackageError(kind, detail);
}

// Must be called before anything else can change errno, so failure paths that clean up first take
// the text beforehand.
std::string errnoMessage() {
    return std::strerror(errno);
}

Descriptor openPackage(const std::filesystem::path& path) {
    // O_NOFOLLOW refuses a symbolic link as the last part of the path, and O_CLOEXEC keeps the
    // descriptor out of the program that selfCheck() starts.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) refuse(Kind::corruptArchive, "cannot open the package: " + errnoMessage());
    struct stat status {};
    // Asks the open descriptor, not the path, so the file judged here is the one read later even
    // if the path is replaced meanwhile.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(Kind::corruptArchive, "the package is not a regular file");
    }
    return fd;
}

// A decimal integer of an optional sign and digits, nothing else.
std::optional<std::int64_t> decimal(std::string_view text) {
    // from_chars() reads a minus sign but no plus, so one plus is taken off here; a second one, as
    // in "++5", is refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12x" parses without an error but stops before the end, and a number
    // beyond 64 bits reports an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view trimmedSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // Only A to Z change, whatever the locale; other bytes, such as those of UTF-8 letters,
        // stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The part of an entry name (without a folder's final slash) below
// "Orvo.app", checked part by part: no absolute name, no empty, "." or ".."
// part, no backslash, no control character. "Orvo.app" itself gives "".
std::string relativeName(std::string_view name) {
    // Read as unsigned, since bytes from 0x80 up would be negative in a signed char and be refused
    // as control characters.
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) refuse(Kind::unsafeName, "a control character in a name");
        if (c == '\\') refuse(Kind::unsafeName, "a backslash in a name");
    }
    if (name == UpdatePackage::topFolder) return {};
    const std::string prefix = std::string(UpdatePackage::topFolder) + "/";
    // The slash belongs to the prefix, so "Orvo.appendix/x" does not pass as a name below
    // "Orvo.app".
    if (!name.starts_with(prefix)) refuse(Kind::unsafeName, "a name outside the app folder");
    const std::string_view rest = name.substr(prefix.size());
    std::size_t start = 0;
    while (true) {
        const auto slash = rest.find('/', start);
        const std::string_view part = rest.substr(start, slash - start);
        // "Orvo.app/bin/orvo" has the parts "bin" and "orvo" and gives "bin/orvo". "Orvo.app//x"
        // has an empty part, and "Orvo.app/../x" would lead out of the folder; both are refused.
        if (part.empty() || part == "." || part == "..") {
            refuse(Kind::unsafeName, "an empty, \".\" or \"..\" part in a name");
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::string(rest);
}

// Splits a name relativeName() has passed: "bin/orvo" gives "bin" and "orvo". An empty name would
// give one empty part, so Unpacker::write() returns before calling it for the app folder.
std::vector<std::string> partsOf(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto slash = relative.find('/', start);
        parts.push_back(relative.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return parts;
}

// An entry after its checks. Its `relative` has been through relativeName(), which is why Unpacker
// may hand the parts to the system as file names.
struct Entry {
    zip_uint64_t index = 0;
    std::string relative;  // below "Orvo.app", "" for the folder itself
    bool folder = false;
    bool executable = false;
    std::uint64_t size = 0;
};

// Owns the open zip archive for reading. Errors of the library become refusals here, so the
// functions below deal only with checked results.
class Archive {
  public:
    // Takes over `fd` (positioned anywhere; it is rewound).
    explicit Archive(Descriptor fd) {
        // Needed after a signature check, which leaves the shared file position at the end of the
        // package.
        if (::lseek(fd.get(), 0, SEEK_SET) != 0) {
            refuse(Kind::corruptArchive, "cannot rewind the package: " + errnoMessage());
        }
        int error = 0;
        // ZIP_CHECKCONS asks for stricter consistency checks of the archive's structure on
        // opening. On failure the descriptor still belongs to `fd`.
        archive_ = libzip().zip_fdopen(fd.get(), ZIP_CHECKCONS, &error);
        if (archive_ == nullptr) {
            zip_error_t details;
            libzip().zip_error_init_with_code(&details, error);
            // Copied into a string because the text belongs to `details` and is gone after
            // zip_error_fini().
            const std::string text = libzip().zip_error_strerror(&details);
            libzip().zip_error_fini(&details);
            // libzip itself refuses a directory that names one entry twice.
            refuse(error == ZIP_ER_EXISTS ? Kind::duplicateEntry : Kind::corruptArchive,
                   "not a readable zip archive: " + text);
        }
        fd.release();  // the archive closes it now
    }
    // Discarding closes the archive without writing anything back to the package. A constructor
    // that throws does not get here, so archive_ is set.
    ~Archive() { libzip().zip_discard(archive_); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    std::uint64_t count() const {
        const zip_int64_t n = libzip().zip_get_num_entries(archive_, 0);
        if (n < 0) refuse(Kind::corruptArchive, "an unreadable entry count");
        return static_cast<std::uint64_t>(n);
    }

    std::string name(zip_uint64_t index) const {
        // The raw bytes as stored, without a guess at their encoding, so relativeName() checks the
        // very bytes that later become file names.
        const char* name = libzip().zip_get_name(archive_, index, ZIP_FL_ENC_RAW);
        if (name == nullptr) refuse(Kind::corruptArchive, "an entry without a name");
        return name;
    }

    zip_stat_t stat(zip_uint64_t index) const {
        zip_stat_t stat;
        libzip().zip_stat_init(&stat);
        // libzip marks in `valid` which fields it filled in. The limits rest on both sizes, so an
        // entry lacking either is refused, not counted as zero.
        constexpr zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
        if (libzip().zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0 ||
            (stat.valid & needed) != needed) {
            refuse(Kind::corruptArchive, "an entry without sizes");
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 &&
            stat.encryption_method != ZIP_EM_NONE) {
            refuse(Kind::corruptArchive, "an encrypted entry");
        }
        return stat;
    }

    // The Unix mode bits of the entry, when it was made on a Unix system.
    std::optional<mode_t> mode(zip_uint64_t index) const {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (libzip().zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) !=
            0) {
            refuse(Kind::corruptArchive, "an entry without attributes");
        }
        if (system != ZIP_OPSYS_UNIX) return std::nullopt;
        // Zip tools on Unix keep the mode in the upper 16 bits: 0x81ED0000 gives 0x81ED, octal
        // 100755, a regular file with mode 0755.
        return static_cast<mode_t>(attributes >> 16);
    }

    // Streams the entry's bytes to `sink`; more or fewer than `expected`,
    // or a checksum that does not match, is a corrupt archive.
    template <class Sink>
    void read(zip_uint64_t index, std::uint64_t expected, const std::stop_token& stop,
              Sink&& sink) const {
        zip_file_t* file = libzip().zip_fopen_index(archive_, index, 0);
        if (file == nullptr) refuse(Kind::corruptArchive, "an entry that cannot be read");
        std::vector<char> buffer(unpackBlockBytes);
        std::uint64_t total = 0;
        try {
            for (;;) {
                if (stop.stop_requested()) throw CancellationError();
                const zip_int64_t n = libzip().zip_fread(file, buffer.data(), buffer.size());
                if (n < 0) refuse(Kind::corruptArchive, "an entry that does not unpack");
                if (n == 0) break;
                total += static_cast<std::uint64_t>(n);
                // Tested before the sink gets the block, so the sink never receives more than
                // `expected` bytes and the sizes summed in listEntries() hold for what is written.
                if (total > expected) refuse(Kind::corruptArchive, "an entry longer than stated");
                sink(buffer.data(), static_cast<std::size_t>(n));
            }
        } catch (...) {
            libzip().zip_fclose(file);
            throw;
        }
        // Closing can report an error that reading did not, so its result counts here; in the
        // handler above, the first error matters more.
        if (libzip().zip_fclose(file) != 0)
            refuse(Kind::corruptArchive, "an entry that does not unpack");
        if (total != expected) refuse(Kind::corruptArchive, "an entry shorter than stated");
    }

  private:
    zip_t* archive_ = nullptr;
};

// Every entry, checked before anything is written: names, types,
// duplicates and the limits.
std::vector<Entry> listEntries(const Archive& archive, const PackageLimits& limits) {
    const std::uint64_t count = archive.count();
    // Comes before reserve(), so a huge stated count cannot ask for memory.
    if (count > limits.maxEntries) {
        refuse(Kind::tooManyEntries, std::to_string(count) + " entries");
    }
    std::vector<Entry> entries;
    entries.reserve(count);
    std::set<std::string> seen;
    std::uint64_t unpacked = 0;
    std::uint64_t packed = 0;
    for (zip_uint64_t index = 0; index < count; ++index) {
        std::string name = archive.name(index);
        const bool folder = name.ends_with('/');
        if (folder) name.pop_back();
        Entry entry;
        entry.index = index;
        entry.folder = folder;
        entry.relative = relativeName(name);
        const auto mode = archive.mode(index);
        // Some archives store permissions without a type. Then the final slash alone tells a
        // folder from a file; where a type is given, both must agree, which shuts out links and
        // devices.
        if (mode && (*mode & S_IFMT) != 0) {
            const mode_t type = *mode & S_IFMT;
            if (type != (folder ? S_IFDIR : S_IFREG)) {
                refuse(Kind::notRegularFile, "a link or special file entry");
            }
        }
        // Only the bare name "Orvo.app" gets here: an empty relative name stands for the app
        // folder, which a file cannot replace.
        if (entry.relative.empty() && !folder) refuse(Kind::unsafeName, "the app folder as a file");
        // One execute bit of the three is enough, so 0744 counts as executable. Entries without
        // Unix attributes never do.
        entry.executable = !folder && mode && (*mode & 0111) != 0;
        const zip_stat_t stat = archive.stat(index);
        if (folder && stat.size != 0) refuse(Kind::notRegularFile, "a folder entry with data");
        entry.size = stat.size;
        // The final slash is already off, so "Orvo.app/bin" and "Orvo.app/bin/" collide here too.
        if (!seen.insert(entry.relative).second) {
            refuse(Kind::duplicateEntry, "two entries of one name");
        }
        // An entry too small to be a bomb on its own may compress as well as
        // it likes; the whole archive's ratio still counts it.
        if (stat.size > bombEntryBytes && stat.size / limits.maxCompressionRatio > stat.comp_size) {
            // With a limit of 100, 5,000,000 bytes from 40,000 are refused, as 50,000 is more than
            // 40,000; from 50,000 they pass. Dividing the large side avoids a product that could
            // overflow.
            refuse(Kind::compressionRatio, "an entry of " + std::to_string(stat.size) +
                                               " bytes from " + std::to_string(stat.comp_size));
        }
        unpacked += stat.size;
        packed += stat.comp_size;
        if (unpacked > limits.maxBytes) refuse(Kind::tooLarge, "more unpacked bytes than allowed");
        entries.push_back(std::move(entry));
    }
    // Catches many small entries that each escaped the test above. With a limit of 100, 500
    // entries of 1,000,000 bytes from 1,000 each come to 5,000,000 against 500,000 and are
    // refused.
    if (unpacked / limits.maxCompressionRatio > packed) {
        refuse(Kind::compressionRatio,
               std::to_string(unpacked) + " bytes from " + std::to_string(packed));
    }
    return entries;
}

std::string readInfo(const Archive& archive, const std::vector<Entry>& entries,
                     const std::stop_token& stop) {
    for (const Entry& entry : entries) {
        if (entry.folder || entry.relative != UpdatePackage::infoName) continue;
        // The whole text is held in memory, so the stated size is limited before reading, and
        // read() then holds the entry to that size.
        if (entry.size > UpdatePackage::maxInfoBytes) {
            refuse(Kind::malformedInfo, "an Info.json too large to be one");
        }
        std::string text;
        archive.read(entry.index, entry.size, stop,
                     [&](const char* bytes, std::size_t size) { text.append(bytes, size); });
        return text;
    }
    refuse(Kind::missingInfo, "no Info.json in the app folder");
}

void checkInfo(const PackageInfo& info, const PackageExpectations& expected) {
    // An equal build is refused as well, so the running build cannot be installed over itself.
    if (info.build <= expected.currentBuild) {
        refuse(Kind::notNewer, "build " + std::to_string(info.build) + " against running " +
                                   std::to_string(expected.currentBuild));
    }
    if (expected.offeredBuild && info.build != *expected.offeredBuild) {
        refuse(Kind::otherBuild, "build " + std::to_string(info.build) + " against offered " +
                                     std::to_string(*expected.offeredBuild));
    }
    // decodeInfo() has lowercased the package's channel, so the expected one must be in lower case
    // to match at all.
    if (info.channel != expected.channel) {
        refuse(Kind::otherChannel, "channel " + info.channel + " against " + expected.channel);
    }
}

// A new folder of mode 0700 beside the installed one, so that the swap
// stays on one file system.
std::pair<std::filesystem::path, Descriptor> makeStaging(const std::filesystem::path& liveFolder) {
    const auto parent = liveFolder.parent_path();
    std::string pattern = (parent / (UpdatePackage::stagingPrefix(liveFolder) + "XXXXXX")).string();
    // mkdtemp() writes the name it chose over the six X's, so `pattern` is the real path
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        refuse(Kind::cannotStage, "cannot make a staging folder: " + errnoMessage());
    }
    Descriptor fd(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        // Taken before rmdir(), which may change errno.
        const std::string error = errnoMessage();
        ::rmdir(pattern.c_str());
        refuse(Kind::cannotStage, "cannot open the staging folder: " + error);
    }
    return {std::filesystem::path(pattern), std::move(fd)};
}

// Hashes from the descriptor's current position to the end, so the descriptor must be at the
// start, as openPackage() leaves it. Ed25519ph signs a hash of the message, which lets a package
// of any size be fed in by blocks.
void verifyOpen(int fd, std::string_view signatureBase64, std::span<const std::uint8_t> publicKey) {
    if (signatureBase64.empty()) refuse(Kind::missingSignature, "no signature");
    const auto signature = platform::crypto::fromBase64(signatureBase64);
    // An Ed25519 signature is exactly 64 bytes; another length is reported as malformed, not as a
    // wrong signature, before the package is read.
    if (!signature || signature->size() != 64) {
        refuse(Kind::malformedSignature, "the signature is not Base64 of 64 bytes");
    }
    platform::crypto::Ed25519phVerifier verifier;
    std::vector<std::uint8_t> buffer(signatureBlockBytes);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost by asking again.
            if (errno == EINTR) continue;
            refuse(Kind::corruptArchive, "cannot read the package: " + errnoMessage());
        }
        if (n == 0) break;
        verifier.update(std::span(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (!verifier.verify(*signature, publicKey)) {
        refuse(Kind::wrongSignature, "the signature does not match the package");
    }
}

// Writes the entries below `root` (the staging folder's descriptor),
// through descriptors only: every folder is opened from its parent without
// following links and every file is created new.
class Unpacker {
  public:
    Unpacker(int root, const Archive& archive) : archive_(archive) {
        if (::mkdirat(root, std::string(UpdatePackage::topFolder).c_str(), 0755) != 0) {
            refuse(Kind::cannotStage, "cannot make the app folder: " + errnoMessage());
        }
        folders_.emplace("", openChild(root, std::string(UpdatePackage::topFolder)));
    }

    void write(const Entry& entry, const std::stop_token& stop,
               const std::function<void(std::uint64_t)>& unpacked) {
        // The constructor has already made the app folder itself.
        if (entry.relative.empty()) return;
        const auto parts = partsOf(entry.relative);
        if (entry.folder) {
            folder(parts, parts.size());
            return;
        }
        // For "bin/orvo" this opens or makes "bin" and leaves "orvo" as the name to create in it.
        const int parent = folder(parts, parts.size() - 1);
        // The package's mode is reduced to two cases, so set-user-id bits or group write
        // permission never reach the disk.
        const mode_t mode = entry.executable ? 0755 : 0644;
        Descriptor file(::openat(parent, parts.back().c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!file.valid()) {
            // O_EXCL found something under that name, for instance a file "bin" after "bin/orvo"
            // had made the folder. Names that differ only in case also meet here on a file system
            // that ignores case.
            if (errno == EEXIST) refuse(Kind::duplicateEntry, "an entry over another");
            refuse(Kind::cannotStage, "cannot create an unpacked file: " + errnoMessage());
        }
        archive_.read(entry.index, entry.size, stop, [&](const char* bytes, std::size_t size) {
            platform::files::writeAll(file.get(),
                                      std::span(reinterpret_cast<const std::uint8_t*>(bytes), size),
                                      "unpacked file");
            unpacked(size);
        });
        // The creation mode passed the umask; the package's bits are meant.
        if (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0) {
            refuse(Kind::cannotStage, "cannot finish an unpacked file: " + errnoMessage());
        }
    }

    // Every folder made, so that their entries are on disk with the files.
    void sync() {
        // Each file was synced in write(), but its name lives in the folder, which needs a sync of
        // its own. unpackOpen() calls this once all entries are written.
        for (auto& [name, fd] : folders_) {
            if (::fsync(fd.get()) != 0) {
                refuse(Kind::cannotStage, "cannot sync an unpacked folder: " + errnoMessage());
            }
        }
    }

  private:
    static Descriptor openChild(int parent, const std::string& name) {
        Descriptor next(
            ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // Reached when an entry "bin" was written as a file and "bin/orvo" follows. The two
            // names differ, so listEntries() does not see the clash.
            if (errno == ENOTDIR || errno == ELOOP) {
                refuse(Kind::duplicateEntry, "a file where a folder goes");
            }
            refuse(Kind::cannotStage, "cannot open an unpacked folder: " + errnoMessage());
        }
        return next;
    }

    // The folder of the first `count` parts, made as needed.
    int folder(const std::vector<std::string>& parts, std::size_t count) {
        // Walks down from the app folder one part at a time. For "lib/a/b" the keys are "lib",
        // "lib/a" and "lib/a/b", and a part already in folders_ is not opened again.
        std::string path;
        int current = folders_.at("").get();
        for (std::size_t i = 0; i < count; ++i) {
            path += (i ? "/" : "") + parts[i];
            if (const auto found = folders_.find(path); found != folders_.end()) {
                current = found->second.get();
                continue;
            }
            // An existing name is let through because openChild() then decides whether it is a
            // real folder.
            if (::mkdirat(current, parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
                refuse(Kind::cannotStage, "cannot make an unpacked folder: " + errnoMessage());
            }
            Descriptor next = openChild(current, parts[i]);
            if (::fchmod(next.get(), 0755) != 0) {
                refuse(Kind::cannotStage, "cannot set a folder's mode: " + errnoMessage());
            }
            // The number is read before the descriptor moves into the map, which keeps it open for
            // the folders and files below.
            current = next.get();
            folders_.emplace(path, std::move(next));
        }
        return current;
    }

    // A reference only: the archive must outlive the unpacker, as it does in unpackOpen().
    const Archive& archive_;
    // Folders by relative name, with "" for the app folder. They stay open as long as the
    // unpacker, so that later entries and sync() reach the same folders without looking up a path
    // again.
    std::map<std::string, Descriptor> folders_;
};

void removeFolderQuietly(const std::filesystem::path& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

namespace UpdatePackage {

// For "/opt/orvo" this is ".orvo.staging-". InstallSwap recognizes its staging folders by the same
// prefix, so a change here leaves older ones unswept.
std::string stagingPrefix(const std::filesystem::path& liveFolder) {
    return "." + liveFolder.filename().string() + ".staging-";
}

void verify(const std::filesystem::path& path, std::string_view signatureBase64,
            std::span<const std::uint8_t> publicKey) {
    // Asked before opening, so a missing signature is reported as such even if the package cannot
    // be opened.
    if (signatureBase64.empty()) refuse(Kind::missingSignature, "no signature");
    // The temporary descriptor lives to the end of this statement, so it stays open for the whole
    // check.
    verifyOpen(openPackage(path).get(), signatureBase64, publicKey);
}

PackageInfo decodeInfo(std::string_view json) {
    try {
        const auto root = nlohmann::json::parse(json);
        const auto& version = root.at("CFBundleShortVersionString");
        const auto& build = root.at("CFBundleVersion");
        const auto& channel = root.at("OrvoChannel");
        // The build number must be text too: "212" is accepted, a bare 212 is not. The refusals
        // inside this block are no JSON exceptions and pass the handler below with their own
        // detail.
        if (!version.is_string() || !build.is_string() || !channel.is_string()) {
            refuse(Kind::malformedInfo, "an Info.json value that is not text");
        }
        PackageInfo info;
        info.version = version.get<std::string>();
        // The trimmed view points into a temporary string that lives only to the end of this
        // statement; keeping the view in a variable would leave it dangling. " 212" gives 212.
        const auto number = decimal(trimmedSpacesAndTabs(build.get<std::string>()));
        if (info.version.empty() || !number || *number <= 0) {
            refuse(Kind::malformedInfo, "an Info.json without a version or build number");
        }
        info.build = *number;
        info.channel = asciiLowercased(trimmedSpacesAndTabs(channel.get<std::string>()));
        return info;
    } catch (const nlohmann::json::exception&) {
        refuse(Kind::malformedInfo, "an Info.json that does not decode");
    }
}

}  // namespace UpdatePackage

namespace {

StagedUpdate unpackOpen(Descriptor fd, const std::filesystem::path& liveFolder,
                        const PackageExpectations& expected, const PackageLimits& limits,
                        const UnpackProgress& progress, const std::stop_token& stop) {
    const Archive archive(std::move(fd));
    const std::vector<Entry> entries = listEntries(archive, limits);
    StagedUpdate staged;
    staged.info = UpdatePackage::decodeInfo(readInfo(archive, entries, stop));
    // Comes before makeStaging(), so a package for another build or channel leaves nothing on the
    // disk.
    checkInfo(staged.info, expected);

    std::uint64_t total = 0;
    for (const Entry& entry : entries) total += entry.size;

    auto [staging, root] = makeStaging(liveFolder);
    staged.staging = std::move(staging);
    try {
        Unpacker unpacker(root.get(), archive);
        std::uint64_t done = 0;
        // The first report gives the full size before any byte is written. For files of 300 and
        // 700 bytes, each read in one block, the calls are 0, 300 and 1000 of 1000.
        if (progress) progress(0, total);
        for (const Entry& entry : entries) {
            if (stop.stop_requested()) throw CancellationError();
            unpacker.write(entry, stop, [&](std::uint64_t bytes) {
                done += bytes;
                if (progress) progress(done, total);
            });
        }
        unpacker.sync();
        // The app folder's own entry lies in the staging folder, so this comes after the unpacker
        // has synced what is below.
        if (::fsync(root.get()) != 0) {
            refuse(Kind::cannotStage, "cannot sync the staging folder: " + errnoMessage());
        }
    } catch (...) {
        // Also taken on a stop request or an exception from `progress`, so a half-written tree
        // does not stay.
        removeFolderQuietly(staged.staging);
        throw;
    }
    return staged;
}

}  // namespace

namespace UpdatePackage {

// Takes the package as it is and looks at no signature; prepare() checks one first on the same
// descriptor. On success the caller owns the staging folder.
StagedUpdate unpack(const std::filesystem::path& path, const std::filesystem::path& liveFolder,
                    const PackageExpectations& expected, const PackageLimits& limits,
                    const UnpackProgress& progress, std::stop_token stop) {
    return unpackOpen(openPackage(path), liveFolder, expected, limits, progress, stop);
}

// Runs the staged program with --version and accepts one line of output that names the very
// version and build from Info.json, such as "Orvo 1.4.0 (212)", with exit status 0. The staging
// folder is left alone on failure; prepare() removes it.
void selfCheck(const StagedUpdate& staged, const SelfCheckLimits& limits) {
    const std::string expected =
        "Orvo " + staged.info.version + " (" + std::to_string(staged.info.build) + ")";
    struct Outcome {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> lines;
        std::size_t bytes = 0;
        bool overflow = false;
        bool ended = false;
    };
    // Shared with the handlers, so the state lives on if one of them is still called after this
    // function has returned or thrown.
    auto outcome = std::make_shared<Outcome>();
    platform::process::LaunchOptions options;
    options.executable = (staged.app() / "bin" / "orvo").string();
    options.arguments = {"--version"};
    options.environment = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    options.maxLineBytes = limits.outputBytes;
    platform::process::OutputHandlers handlers;
    // Call only with the mutex held, as the handlers do. Output and error text share one limit:
    // with 100 bytes, lines of 60 and 40 characters count 61 and 41 and overflow at 102.
    const auto note = [outcome, cap = limits.outputBytes](std::size_t bytes) {
        outcome->bytes += bytes;
        if (outcome->bytes > cap) outcome->overflow = true;
    };
    handlers.line = [outcome, note](std::string line) {
        const std::lock_guard lock(outcome->mutex);
        note(line.size() + 1);
        // Nothing is stored after the overflow, so a program that keeps talking does not fill the
        // memory.
        if (!outcome->overflow) outcome->lines.push_back(std::move(line));
        outcome->changed.notify_all();
    };
    // Error text is counted but not kept, so a warning there does not fail the check unless it
    // breaks the limit.
    handlers.errorChunk = [outcome, note](std::string_view chunk) {
        const std::lock_guard lock(outcome->mutex);
        note(chunk.size());
        outcome->changed.notify_all();
    };
    handlers.overlong = [outcome] {
        const std::lock_guard lock(outcome->mutex);
        outcome->overflow = true;
        outcome->changed.notify_all();
    };
    handlers.end = [outcome](std::optional<int>) {
        const std::lock_guard lock(outcome->mutex);
        outcome->ended = true;
        outcome->changed.notify_all();
    };
    std::unique_ptr<platform::process::ChildProcess> child;
    try {
        child = platform::process::ChildProcess::launch(options, std::move(handlers));
    } catch (const Error& error) {
        refuse(Kind::selfCheckFailed,
               std::string("the new program does not start: ") + error.what());
    }
    child->closeInput();
    // One deadline for both the output and the exit below. The steady clock does not jump when the
    // system time is set.
    const auto deadline = std::chrono::steady_clock::now() + limits.time;
    std::unique_lock lock(outcome->mutex);
    // The test is made before waiting too, so a child that ended before this line is not missed.
    const bool done = outcome->changed.wait_until(
        lock, deadline, [&] { return outcome->ended || outcome->overflow; });
    const bool overflow = outcome->overflow;
    const std::vector<std::string> lines = outcome->lines;
    // Released before the child is killed or polled, since the handlers take the same mutex. The
    // lines were copied while it was held.
    lock.unlock();
    if (!done || overflow) {
        child->kill();
        refuse(Kind::selfCheckFailed, overflow ? "the new program says too much"
                                               : "the new program did not answer in time");
    }
    // The output ends as the child ends; its status follows within moments.
    std::optional<int> status = child->exitStatus();
    // Polls against the same deadline, so a child that closes its output but goes on running is
    // still stopped in time.
    while (!status && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        status = child->exitStatus();
    }
    if (!status) {
        child->kill();
        refuse(Kind::selfCheckFailed, "the new program did not end in time");
    }
    if (*status != 0) {
        refuse(Kind::selfCheckFailed,
               "the new program ended with status " + std::to_string(*status));
    }
    // An extra line fails as much as a wrong one. An empty output has no front(), so the count is
    // tested first.
    if (lines.size() != 1 || lines.front() != expected) {
        refuse(Kind::selfCheckFailed, "the new program names another version");
    }
}

StagedUpdate prepare(const std::filesystem::path& path, std::string_view signatureBase64,
                     std::span<const std::uint8_t> publicKey,
                     const std::filesystem::path& liveFolder, const PackageExpectations& expected,
                     const PackageLimits& limits, const SelfCheckLimits& selfCheckLimits,
                     const UnpackProgress& progress, std::stop_token stop) {
    // One descriptor for the check and the unpacking, so the bytes unpacked
    // are the bytes whose signature held.
    if (signatureBase64.empty()) refuse(Kind::missingSignature, "no signature");
    Descriptor fd = openPackage(path);
    verifyOpen(fd.get(), signatureBase64, publicKey);
    // The descriptor moves on with its position at the end of the file; Archive rewinds it. If
    // this throws, unpackOpen() has already removed its staging folder.
    StagedUpdate staged = unpackOpen(std::move(fd), liveFolder, expected, limits, progress, stop);
    try {
        // Runs last because it executes code from the package, which by now has passed the
        // signature and Info.json checks.
        selfCheck(staged, selfCheckLimits);
    } catch (...) {
        removeFolderQuietly(staged.staging);
        throw;
    }
    return staged;
}

}  // namespace UpdatePackage
}  // namespace platform::updates
