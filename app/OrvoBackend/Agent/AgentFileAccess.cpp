/*
 * Lets an agent list, read and search files below a fixed set of roots. A requested path is first
 * turned into a real path and matched to a root by its text; it is then opened again from that
 * root without following links, and the descriptor is checked, because the tree may change between
 * the two steps. The constructor records each root's device and inode, and later opens compare
 * against them. A path the caller names is refused with an Error, while entries met during a
 * listing or search that cannot be used are passed over.
 */
#include "OrvoBackend/Agent/AgentFileAccess.h"

#include "Files/Files.h"
#include "OrvoUI/Model/MentionCatalog.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace OrvoBackend::Agent {

namespace fs = std::filesystem;
namespace FileToText = OrvoUI::Model::FileToText;
using Failure = AgentFileAccess::Failure;

namespace {

std::string failureText(Failure failure) {
    return "agent file access: " + std::string(platform::rawValue(failure));
}

[[noreturn]] void fail(Failure failure) {
    throw AgentFileAccess::Error(failure);
}

// Follows every link and needs the whole path to exist. On failure errno still holds the reason,
// and resolve reads it straight afterwards, so no other call may come between.
std::optional<fs::path> realPath(const fs::path& path) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) return std::nullopt;
    return fs::path(buffer);
}

// The normal form without a trailing separator ("a/b/" and "a/b" alike).
fs::path normal(const fs::path& path) {
    fs::path out = path.lexically_normal();
    // A path ending in a separator has an empty file name, so the loop steps up to the parent. "/"
    // is its own parent, which is where the last condition stops it.
    while (!out.has_filename() && out.has_parent_path() && out != out.parent_path())
        out = out.parent_path();
    return out;
}

// Follows links, and answers false for a path that is missing or cannot be reached.
bool isFolder(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string lowerExtension(const fs::path& path) {
    const std::string dotted = path.extension().string();
    // "Notes.TXT" gives "txt". A name ending in a bare dot has the extension ".", one character
    // long, and counts as having none.
    return dotted.size() < 2 ? std::string() : platform::text::lowercased(dotted.substr(1));
}

// A descriptor closed with its owner.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f = -1) : fd(f) {}
    // The source is left at -1, so one descriptor is closed once. Declaring the moves also rules
    // out copies, which would close the same number twice.
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            // Closes what was held before. The step-by-step walk in open relies on this to let go
            // of each folder as it moves to the next.
            if (fd >= 0) ::close(fd);
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

Failure openFailure(int error) {
    switch (error) {
        case ENOENT:
            return Failure::notFound;
        case ELOOP:    // a link where none may be
        case EXDEV:    // a step out of the root
        case ENOTDIR:  // a link or file where a folder was
            return Failure::notGranted;
        default:
            // Covers the remaining reasons, such as missing permission.
            return Failure::unreadable;
    }
}

// UTF-16 with its byte order mark to UTF-8; nothing for broken surrogates.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian, bool cut) {
    // Here cut means the bytes stop at the read limit, not at the end of the file. An odd last
    // byte is then half a unit and is dropped; in a complete file it makes the text invalid.
    if (bytes.size() % 2) {
        if (!cut) return std::nullopt;
        bytes.remove_suffix(1);
    }
    std::u32string scalars;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]),
                   b = static_cast<unsigned char>(bytes[i + 1]);
        const char32_t unit = bigEndian ? (a << 8 | b) : (b << 8 | a);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size()) {
                if (cut) break;  // half a pair at the cut
                return std::nullopt;
            }
            const auto c = static_cast<unsigned char>(bytes[i + 2]),
                       d = static_cast<unsigned char>(bytes[i + 3]);
            const char32_t low = bigEndian ? (c << 8 | d) : (d << 8 | c);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra step of 2 below skips the low half just used.
            scalars.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            scalars.push_back(unit);
        }
    }
    return OrvoUI::Model::unicode::utf8(scalars);
}

}  // namespace

AgentFileAccess::Error::Error(Failure failure)
    : platform::Error(failureText(failure), std::string(platform::rawValue(failure))),
      failure_(failure) {}

// Owns the descriptor handed out by open and openRoot. The number from fd() is good for as long as
// this object lives, so callers keep the object in a local while they read.
struct AgentFileAccess::Opened {
    Descriptor descriptor;
    int fd() const { return descriptor.fd; }
};

AgentFileAccess::AgentFileAccess(const std::vector<fs::path>& roots)
    : AgentFileAccess(roots, Options{}) {}

AgentFileAccess::AgentFileAccess(const std::vector<fs::path>& roots, Options options)
    : options_(std::move(options)) {
    // roots_ and identities_ share one index, so both get an entry or neither does. A root that
    // does not exist yet keeps its absolute path but has no identity, and openRoot refuses it even
    // if it appears later.
    for (const auto& root : roots) {
        std::error_code error;
        const fs::path absolute = normal(fs::absolute(root, error));
        if (error || absolute.empty()) continue;
        const auto real = realPath(absolute);
        std::optional<Identity> identity;
        struct stat info {};
        if (real && ::stat(real->c_str(), &info) == 0)
            identity = Identity{static_cast<std::uint64_t>(info.st_dev),
                                static_cast<std::uint64_t>(info.st_ino)};
        roots_.push_back(real.value_or(absolute));
        identities_.push_back(identity);
    }
}

bool AgentFileAccess::contains(const fs::path& resolved) const {
    return rootOf(resolved).has_value();
}

std::optional<fs::path> AgentFileAccess::rootOf(const fs::path& resolved) const {
    const auto index = rootIndex(resolved);
    if (!index) return std::nullopt;
    return roots_[*index];
}

std::optional<std::size_t> AgentFileAccess::rootIndex(const fs::path& resolved) const {
    const std::string& p = resolved.native();
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        const std::string& r = roots_[i].native();
        // The separator keeps /a/bc from counting as inside /a/b. The root "/" already ends in one
        // and must not get a second.
        const std::string prefix = r.ends_with('/') ? r : r + "/";
        // With nested roots the longest match wins, and of two equal roots the first. The choice
        // matters to hiddenBelow, which looks at names below the chosen root alone.
        if ((p == r || p.starts_with(prefix)) &&
            (!best || r.size() > roots_[*best].native().size()))
            best = i;
    }
    return best;
}

namespace {

// A name starting with "." anywhere below the root.
bool hiddenBelow(const fs::path& resolved, const fs::path& root) {
    // Names in the root's own path are not looked at, so a granted /home/x/.notes is usable while
    // /home/x/.notes/.git is hidden. The root itself compares as ".", hence the exception.
    for (const auto& part : resolved.lexically_relative(root)) {
        const std::string name = part.string();
        if (name.starts_with('.') && name != ".") return true;
    }
    return false;
}

}  // namespace

fs::path AgentFileAccess::resolve(std::string_view requested) const {
    const std::string path(platform::text::trimmedWhiteSpace(requested));
    // A NUL would end the path early in the system calls, so that what is opened would differ from
    // what was asked for.
    if (path.empty() || path.find('\0') != std::string::npos ||
        platform::text::graphemeCount(path) > maxPathCharacters)
        fail(Failure::notGranted);
    std::vector<fs::path> candidates;
    if (path.starts_with('/')) {
        candidates.emplace_back(path);
    } else if (path.starts_with('~')) {
        // Only the user's own home: "~" or "~/...".
        const char* home = std::getenv("HOME");
        // "~/notes" continues with the home folder; "~bob/notes" is refused.
        if (!home || (path.size() > 1 && path[1] != '/')) fail(Failure::notGranted);
        candidates.emplace_back(std::string(home) + path.substr(1));
    } else {
        // A relative path is tried under each root in turn. For a root that is a file, it is tried
        // in the folder beside it, so the file can be asked for by its plain name.
        for (const auto& root : roots_)
            candidates.push_back((isFolder(root) ? root : root.parent_path()) / path);
    }
    bool insideButMissing = false, existsOutside = false;
    for (const auto& candidate : candidates) {
        // ".." is removed by text before links are followed: link/../b means the b next to link,
        // not one next to the link's target.
        const fs::path lexical = normal(candidate);
        if (const auto real = realPath(lexical)) {
            const auto root = rootOf(*real);
            // The first candidate that is granted wins, even when an earlier one turned out to lie
            // outside.
            if (root && !hiddenBelow(*real, *root)) return *real;
            // Also set for hidden names inside a root, which are reported as not granted.
            existsOutside = true;
            continue;
        }
        if (errno != ENOENT) continue;
        // Missing: inside the roots when its deepest existing folder is.
        fs::path existing = lexical, rest;
        std::optional<fs::path> real;
        // Climbs until something exists. With /r/a present, a request for /r/a/b/c stops at /r/a
        // with "b/c" left over. Joining onto the empty rest leaves a trailing separator, which
        // normal then removes.
        while (!(real = realPath(existing)) && existing.has_parent_path() &&
               existing != existing.parent_path()) {
            rest = existing.filename() / rest;
            existing = existing.parent_path();
        }
        if (!real) continue;
        const fs::path would = normal(*real / rest);
        const auto root = rootOf(would);
        // A missing hidden name does not set the flag, so by itself it gives the same answer as a
        // hidden name that exists.
        if (root && !hiddenBelow(would, *root)) insideButMissing = true;
    }
    // A file that exists but is not granted is reported as such, even when
    // another root would have held a file of that name.
    fail(insideButMissing && !existsOutside ? Failure::notFound : Failure::notGranted);
}

AgentFileAccess::Opened AgentFileAccess::openRoot(std::size_t index, int flags) const {
    const fs::path& root = roots_[index];
    const auto& identity = identities_[index];
    // A root that was not there when the value was made was never resolved.
    if (!identity) fail(Failure::notGranted);
    Descriptor opened;
    // Just "/" has no file name, and it is opened directly because it has no parent to start from.
    if (root.has_filename()) {
        // The parent may be reached through anything: what is opened is checked.
        const Descriptor parent(
            ::open(root.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (parent.fd < 0) fail(openFailure(errno));
        // With O_NOFOLLOW, a root that has since been replaced by a link is not followed to its
        // target.
        opened = Descriptor(::openat(parent.fd, root.filename().c_str(), flags | O_NOFOLLOW));
    } else {
        opened = Descriptor(::open(root.c_str(), flags));
    }
    if (opened.fd < 0) fail(openFailure(errno));
    struct stat info {};
    if (::fstat(opened.fd, &info) != 0) fail(Failure::unreadable);
    // The path may by now lead to another folder or file of the same name. Comparing device and
    // inode with those recorded at construction refuses it.
    if (Identity{static_cast<std::uint64_t>(info.st_dev),
                 static_cast<std::uint64_t>(info.st_ino)} != *identity)
        fail(Failure::notGranted);
    return Opened{std::move(opened)};
}

// Expects a real path, as returned by resolve or realPath. The result is read through its
// descriptor and not by name again, so later changes to the path do not alter what is read.
AgentFileAccess::Opened AgentFileAccess::open(const fs::path& resolved, bool directory) const {
    // Runs after the path was resolved and before anything is opened, which is the gap the checks
    // below have to cover.
    if (options_.beforeOpen) options_.beforeOpen(resolved);
    const auto index = rootIndex(resolved);
    if (!index) fail(Failure::notGranted);
    const fs::path& root = roots_[*index];
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer; callers then turn it away by
    // its type. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY |
                      (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY | O_NONBLOCK);
    // A file root, or a folder root itself, is the root's own descriptor; a
    // file the user chose as a root is theirs whatever its other names.
    if (resolved == root) return openRoot(*index, flags);
    const Opened base = openRoot(*index, O_PATH | O_DIRECTORY | O_CLOEXEC);
    const fs::path rest = resolved.lexically_relative(root);
    if (rest.empty()) fail(Failure::notGranted);
    Opened opened;
    bool done = false;
    if (options_.beneathSyscall) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        // The kernel checks each component in one call: the path may not leave base, and no
        // component may be a link.
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const long fd = ::syscall(SYS_openat2, base.fd(), rest.c_str(), &how, sizeof how);
        // ENOSYS means the kernel lacks this call, and the walk below takes over. Other errors are
        // final, so a refusal here is not tried again by the other route.
        if (fd < 0 && errno != ENOSYS) fail(openFailure(errno));
        if (fd >= 0) {
            opened = Opened{Descriptor(static_cast<int>(fd))};
            done = true;
        }
    }
    if (!done) {
        // One component at a time, none of them a link.
        Descriptor at(::fcntl(base.fd(), F_DUPFD_CLOEXEC, 0));
        if (at.fd < 0) fail(Failure::unreadable);
        std::vector<std::string> parts;
        for (const auto& part : rest) parts.push_back(part.string());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // openat would follow ".." upwards, out of the root, so such parts are refused before
            // the call.
            if (parts[i] == ".." || parts[i] == "." || parts[i].empty()) fail(Failure::notGranted);
            const bool last = i + 1 == parts.size();
            // The folders on the way are opened as mere positions in the tree; the last part gets
            // the caller's flags.
            const int stepFlags = last ? flags : O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
            Descriptor next(::openat(at.fd, parts[i].c_str(), stepFlags));
            if (next.fd < 0) fail(openFailure(errno));
            at = std::move(next);
        }
        opened = Opened{std::move(at)};
    }
    // Another name of the same file may lie outside every root.
    struct stat info {};
    if (::fstat(opened.fd(), &info) != 0) fail(Failure::unreadable);
    // Limited to regular files because folders commonly have a link count above one.
    if (S_ISREG(info.st_mode) && info.st_nlink > 1) fail(Failure::notGranted);
    return opened;
}

// Adds the folder's visible entries to names. False means maxListEntries was reached and the
// caller should stop; a folder that cannot be read still gives true.
bool AgentFileAccess::listInto(const fs::path& folder, std::vector<std::string>& names) const {
    std::vector<std::string> entries;
    try {
        const Opened opened = open(folder, true);
        // closedir closes the descriptor given to fdopendir, and opened closes its own, so the
        // stream needs a duplicate. If fdopendir fails, the duplicate is still ours to close.
        const int copy = ::fcntl(opened.fd(), F_DUPFD_CLOEXEC, 0);
        DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
        if (!dir) {
            if (copy >= 0) ::close(copy);
        } else {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string name = entry->d_name;
                if (!name.starts_with('.')) entries.push_back(name);
            }
            ::closedir(dir);
        }
    } catch (const Error&) {
        // A folder that cannot be read lists nothing.
    }
    // readdir has no fixed order. Sorting first makes a listing that hits the limit keep the same
    // names each time.
    std::sort(entries.begin(), entries.end());
    for (const auto& name : entries) {
        const auto real = realPath(folder / name);
        if (!real) continue;
        const auto root = rootOf(*real);
        if (!root || hiddenBelow(*real, *root)) continue;
        // The name shown is that of the real file, so a link "a" to b.txt in a root is listed as
        // "b.txt".
        names.push_back(real->filename().string() + (isFolder(*real) ? "/" : ""));
        if (names.size() >= maxListEntries) return false;
    }
    return true;
}

std::vector<std::string> AgentFileAccess::list(std::optional<std::string_view> path) const {
    std::vector<std::string> names;
    // A blank path counts as no path and lists all roots. Their entries are run together without
    // naming the root and share one limit.
    if (path && !platform::text::trimmedWhiteSpace(*path).empty()) {
        const fs::path target = resolve(*path);
        if (!isFolder(target)) return {target.filename().string()};
        listInto(target, names);
        return names;
    }
    for (const auto& root : roots_) {
        if (isFolder(root)) {
            if (!listInto(root, names)) return names;
        } else {
            names.push_back(root.filename().string());
            if (names.size() >= maxListEntries) return names;
        }
    }
    return names;
}

bool AgentFileAccess::isPicture(std::string_view path) const {
    try {
        // Looks at the resolved name, so a link pic.png to notes.txt is no picture. A path that is
        // refused gives false instead of an error.
        return FileToText::imageExtensions().contains(lowerExtension(resolve(path)));
    } catch (const Error&) {
        return false;
    }
}

AgentFileAccess::Text AgentFileAccess::read(std::string_view path) const {
    const fs::path resolved = resolve(path);
    const std::string extension = lowerExtension(resolved);
    // A file without an extension goes on to the content checks below; an extension outside the
    // list is refused before the file is opened.
    if (!extension.empty() && !OrvoUI::Model::MentionFiles::textExtensions().contains(extension))
        fail(Failure::notText);
    const Opened opened = open(resolved, false);
    struct stat info {};
    if (::fstat(opened.fd(), &info) != 0) fail(Failure::unreadable);
    // Folders, pipes, sockets and devices are no text (and are never waited on).
    if (!S_ISREG(info.st_mode)) fail(Failure::notText);
    // The two limits act differently: a size above maxReadBytes is refused, while a file longer
    // than maxFileBytes is read up to there and marked as cut.
    if (info.st_size > maxReadBytes) fail(Failure::tooLarge);
    bool more = false;
    const auto bytes = platform::files::readUpTo(opened.fd(), maxFileBytes, &more);
    if (!bytes) fail(Failure::notText);
    std::string_view view(*bytes);
    std::optional<std::string> text;
    // Has to come before the search for NUL bytes, because plain letters in UTF-16 contain them:
    // "A" is 00 41 in big-endian order.
    if (view.starts_with("\xFF\xFE") || view.starts_with("\xFE\xFF")) {
        text = fromUtf16(view.substr(2), view[0] == '\xFE', more);
    } else {
        if (view.substr(0, binaryProbeBytes).find('\0') != std::string_view::npos)
            fail(Failure::notText);
        if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
        // The cut may fall inside a multi-byte character, and the leftover bytes would make the
        // whole text invalid.
        if (more) view = platform::text::withoutCutUtf8Sequence(view);
        if (platform::text::isValidUtf8(view)) text = std::string(view);
    }
    if (!text) fail(Failure::notText);
    return {resolved.filename().string(), std::move(*text), more};
}

AgentFileAccess::Converted AgentFileAccess::readConverted(std::string_view path) const {
    const fs::path resolved = resolve(path);
    const Opened opened = open(resolved, false);
    struct stat info {};
    if (::fstat(opened.fd(), &info) != 0) fail(Failure::unreadable);
    if (!S_ISREG(info.st_mode)) fail(Failure::notText);
    // Handed to the converter along with the /proc path, which is just a number and says nothing
    // about the file's name or extension.
    const std::string name = resolved.filename().string();
    Converted converted{name, {}, false};
    try {
        // Through the descriptor already opened, so the file read is the one checked.
        converted.reading = FileToText::read("/proc/self/fd/" + std::to_string(opened.fd()), name);
    } catch (const FileToText::Refusal& refusal) {
        using Kind = FileToText::Refusal::Kind;
        // Turns the converter's reasons into this class's own failures. fail does not return, so
        // no case runs into the next.
        switch (refusal.kind()) {
            case Kind::tooLarge:
                fail(Failure::tooLarge);
            case Kind::unreadable:
            case Kind::readersMissing:
                fail(Failure::unreadable);
            case Kind::unsupported:
            case Kind::empty:
            case Kind::locked:
                fail(Failure::notText);
        }
        fail(Failure::unreadable);
    }
    // The limit is applied to the converted text and counted in graphemes, so the cut does not
    // split a character.
    if (platform::text::graphemeCount(converted.reading.text) > maxFileBytes) {
        converted.reading.text =
            platform::text::graphemePrefix(converted.reading.text, maxFileBytes);
        converted.truncated = true;
    }
    return converted;
}

void AgentFileAccess::scan(const fs::path& file, const std::vector<std::string>& words,
                           std::vector<std::string>& hits) const {
    // Stricter than read: a file without an extension is not searched, and one over maxFileBytes
    // is skipped whole instead of being cut.
    const std::string extension = lowerExtension(file);
    if (extension.empty() || !OrvoUI::Model::MentionFiles::textExtensions().contains(extension))
        return;
    std::string bytes;
    try {
        const Opened opened = open(file, false);
        struct stat info {};
        if (::fstat(opened.fd(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size > static_cast<off_t>(maxFileBytes))
            return;
        bool more = false;
        auto read = platform::files::readUpTo(opened.fd(), maxFileBytes, &more);
        // The size was checked before reading, so more is set here when the file has grown since.
        if (!read || more) return;
        bytes = std::move(*read);
    } catch (const Error&) {
        return;
    }
    if (!platform::text::isValidUtf8(bytes)) return;
    const std::string name = file.filename().string();
    std::size_t start = 0, number = 0;
    while (start <= bytes.size() && hits.size() < maxSearchResults) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        ++number;
        start = end + 1;
        const std::string folded = platform::text::foldCaseAndDiacritics(line);
        // All words must occur in the line, in whatever order and also inside longer words. They
        // were folded the same way in search, so case and accents make no difference.
        if (std::all_of(words.begin(), words.end(), [&](const std::string& word) {
                return folded.find(word) != std::string::npos;
            }))
            hits.push_back(name + ":" + std::to_string(number) + ": " +
                           platform::text::graphemePrefix(
                               platform::text::trimmedHorizontalSpace(line), maxHitCharacters));
    }
}

// Searches one folder and the folders below it. False means a limit was reached, and it is passed
// up through all levels to end the search; a folder that cannot be read gives true so that its
// neighbours are still searched.
bool AgentFileAccess::walk(const fs::path& folder, int folderFd, int depth,
                           const std::vector<std::string>& words, std::size_t& visited,
                           std::vector<std::string>& hits) const {
    constexpr int maxDepth = 64;
    std::vector<std::string> entries;
    const int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = copy >= 0 ? ::fdopendir(copy) : nullptr;
    if (!dir) {
        if (copy >= 0) ::close(copy);
        return true;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!name.starts_with('.')) entries.push_back(name);
    }
    ::closedir(dir);
    // Sorted, so the same tree always gives the same hits.
    std::sort(entries.begin(), entries.end());
    for (const auto& name : entries) {
        // visited is shared by all levels and targets, and counts each entry looked at, folders
        // and unusable ones included, so a large tree without hits also comes to an end.
        if (visited >= maxSearchItems || hits.size() >= maxSearchResults) return false;
        ++visited;
        struct stat info {};
        // Links are not followed here, so a linked folder is not taken for a folder and the walk
        // cannot go round in circles.
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            // Each level keeps its folder open while the ones below are walked, so the depth limit
            // also bounds the open descriptors. Deeper folders are skipped and the rest goes on.
            if (depth >= maxDepth) continue;
            Descriptor child(
                ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child.fd < 0) continue;
            if (!walk(folder / name, child.fd, depth + 1, words, visited, hits)) return false;
            continue;
        }
        // For a link to a file this is the target, which must itself lie visibly inside a root and
        // appears in the hits under its own name.
        const auto real = realPath(folder / name);
        if (!real) continue;
        const auto root = rootOf(*real);
        if (root && !hiddenBelow(*real, *root)) scan(*real, words, hits);
    }
    return true;
}

std::vector<std::string> AgentFileAccess::search(std::string_view query,
                                                 std::optional<std::string_view> path) const {
    std::vector<std::string> words;
    for (const auto& word : OrvoUI::Model::unicode::wordsSeparatedByWhiteSpace(query))
        words.push_back(platform::text::foldCaseAndDiacritics(word));
    // Nothing to look for: nothing is resolved or read.
    if (words.empty()) return {};
    std::vector<fs::path> targets;
    if (path && !platform::text::trimmedWhiteSpace(*path).empty()) {
        targets.push_back(resolve(*path));
    } else {
        // With no path given, every root is searched in order, and all of them draw on the same
        // limits for hits and visited entries.
        targets = roots_;
    }
    std::vector<std::string> hits;
    std::size_t visited = 0;
    for (const auto& target : targets) {
        if (hits.size() >= maxSearchResults || visited >= maxSearchItems) break;
        if (isFolder(target)) {
            // A folder that is refused when opened is left out and the next target is tried. A
            // path refused by resolve above does reach the caller as an error.
            try {
                const Opened opened = open(target, true);
                if (!walk(target, opened.fd(), 0, words, visited, hits)) break;
            } catch (const Error&) {
                continue;
            }
        } else if (contains(target)) {
            scan(target, words, hits);
        }
    }
    return hits;
}

}  // namespace OrvoBackend::Agent
