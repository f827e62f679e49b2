/*
 * Finds one member of a tar archive by stepping from one 512-byte header to the next and jumping
 * over the data between them. Both findTarMember overloads only supply a total size and a ReadAt,
 * one over bytes in memory and one over an open file; scanTar does the rest, so the same rules
 * hold for both. A long-name record sets the name of the next ordinary header, so headers must be
 * met in order. The result is an offset and a size, not the bytes.
 */
#include "MLXCommon/TarMembers.h"

#include "Files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>

namespace MLXCommon {

namespace {

using Kind = CheckpointError::Kind;
using Block = std::array<std::uint8_t, 512>;
// Reads `size` bytes at an offset into `into`; false past the end.
using ReadAt = std::function<bool(std::uint64_t offset, std::span<std::uint8_t> into)>;

// Counts headers, long-name records included, and so bounds the walk through an archive made of
// countless empty members.
constexpr std::size_t maxTarMembers = std::size_t{1} << 20;
constexpr std::uint64_t maxLongName = 4096;

// Never returns, which is why scanTar can dereference an optional straight after the check that
// calls this.
[[noreturn]] void refuseTar(const std::filesystem::path& file, Kind kind,
                            const std::string& detail) {
    throw CheckpointError(kind, file, detail);
}

// A name that fills its field has no closing NUL, so the search stops at the field's end as well.
std::string fieldText(const Block& block, std::size_t begin, std::size_t length) {
    const auto* start = reinterpret_cast<const char*>(block.data() + begin);
    return std::string(start, std::find(start, start + length, '\0'));
}

// Reads a numeric header field. Octal text may have leading spaces and must be followed by spaces
// or NULs alone: "00000001750" gives 1000. A field without digits, with stray characters or with a
// value beyond 64 bits gives nullopt, never a partial number.
std::optional<std::uint64_t> tarNumber(const Block& block, std::size_t begin, std::size_t length) {
    if ((block[begin] & 0x80) != 0) {  // base-256, for sizes beyond 8 GB
        std::uint64_t value = block[begin] & 0x7f;
        for (std::size_t i = begin + 1; i < begin + length; ++i) {
            // Tested before the shift, since afterwards the lost top byte could no longer be
            // noticed.
            if (value > (~std::uint64_t{0} >> 8)) return std::nullopt;
            value = (value << 8) | block[i];
        }
        return value;
    }
    std::uint64_t value = 0;
    std::size_t i = begin;
    while (i < begin + length && block[i] == ' ') ++i;
    bool digits = false;
    for (; i < begin + length && block[i] >= '0' && block[i] <= '7'; ++i) {
        if (value > (~std::uint64_t{0} >> 3)) return std::nullopt;
        value = value * 8 + (block[i] - '0');
        digits = true;
    }
    for (; i < begin + length; ++i) {
        if (block[i] != ' ' && block[i] != '\0') return std::nullopt;
    }
    if (!digits) return std::nullopt;
    return value;
}

// Applied to the wanted name and to the archive's names alike, so the two compare equal whichever
// has the prefix; "././a" becomes "a".
std::string withoutDotSlash(std::string name) {
    while (name.starts_with("./")) name.erase(0, 2);
    return name;
}

// The "path" record of a pax extended header, if it has one.
std::optional<std::string> paxPath(std::string_view records) {
    std::optional<std::string> path;
    while (!records.empty()) {
        const std::size_t space = records.find(' ');
        // Damaged records end the parse without an error, keeping a path found earlier; a later
        // path record replaces an earlier one.
        if (space == std::string_view::npos || space == 0 || space > 20) return path;
        std::uint64_t length = 0;
        for (char c : records.substr(0, space)) {
            if (c < '0' || c > '9') return path;
            length = length * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (length <= space + 1 || length > records.size()) return path;
        // A record's length counts its own digits, the space and the closing newline. In "18
        // path=abc/d.txt\n" the space is at 2, so 18 - 2 - 2 = 14 characters remain:
        // "path=abc/d.txt".
        const std::string_view record = records.substr(space + 1, length - space - 2);
        if (record.starts_with("path=")) path = std::string(record.substr(5));
        records.remove_prefix(length);
    }
    return path;
}

std::optional<TarMember> scanTar(std::uint64_t total, const ReadAt& read, std::string_view wanted,
                                 const std::filesystem::path& file) {
    const std::string target = withoutDotSlash(std::string(wanted));
    std::optional<TarMember> found;
    std::optional<std::string> longName;
    std::uint64_t offset = 0;
    Block block{};
    for (std::size_t members = 0;; ++members) {
        if (members > maxTarMembers) refuseTar(file, Kind::tooLarge, "too many archive members");
        // Must come before the read, which would fail here and report a complete archive as
        // truncated.
        if (offset == total) break;  // some writers leave out the closing blocks
        if (!read(offset, block))
            refuseTar(file, Kind::truncated, "the archive ends inside a header");
        if (offset == 0 && block[0] == 0x1f && block[1] == 0x8b) {
            refuseTar(file, Kind::unsupported, "the archive is compressed");
        }
        // One zero block ends the archive. It has to be caught before the checksum test, where its
        // field without digits would count as malformed.
        if (std::all_of(block.begin(), block.end(), [](std::uint8_t b) { return b == 0; })) break;
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            // The checksum is defined with its own eight bytes taken as spaces, as they cannot
            // hold the sum while it is being made.
            sum += (i >= 148 && i < 156) ? ' ' : block[i];
        }
        const auto recorded = tarNumber(block, 148, 8);
        if (!recorded || *recorded != sum)
            refuseTar(file, Kind::malformed, "a header's checksum is wrong");
        const auto size = tarNumber(block, 124, 12);
        if (!size) refuseTar(file, Kind::malformed, "a header's size is not a number");
        const std::uint64_t data = offset + 512;
        // Compared by subtraction because data + *size could wrap around for a huge base-256 size
        // and pass.
        if (*size > total - data)
            refuseTar(file, Kind::truncated, "a member reaches past the archive's end");
        const char type = static_cast<char>(block[156]);
        std::string name = fieldText(block, 0, 100);
        // POSIX ustar ("ustar\0") keeps a name prefix where GNU's own
        // format ("ustar ") keeps times.
        if (fieldText(block, 257, 6) == "ustar" && block[262] == '\0') {
            const std::string prefix = fieldText(block, 345, 155);
            if (!prefix.empty()) name = prefix + "/" + name;
        }
        if (type == 'L' || type == 'x') {
            // Checked before the buffer is allocated, so a header cannot ask for memory beyond
            // this limit.
            if (*size > maxLongName) refuseTar(file, Kind::tooLarge, "an overlong member name");
            std::string bytes(static_cast<std::size_t>(*size), '\0');
            if (!read(data,
                      std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()))) {
                refuseTar(file, Kind::truncated, "the archive ends inside a member name");
            }
            if (type == 'L') {
                longName = std::string(bytes.c_str());
            } else if (auto path = paxPath(bytes)) {
                longName = std::move(*path);
            }
        } else {
            if (longName) name = std::move(*longName);
            // A long name serves one member only; kept, it would rename the ones after it.
            // Directories and links use it up too, though they can't match below.
            longName.reset();
            if ((type == '0' || type == '\0') && withoutDotSlash(name) == target) {
                // The walk goes on after a match so that a second one is noticed, which also means
                // damage later in the archive still throws.
                if (found) refuseTar(file, Kind::malformed, "two members named " + target);
                found = TarMember{withoutDotSlash(name), data, *size};
            }
        }
        // Data is padded to whole blocks: 1000 bytes take (1000 + 511) / 512 = 2 blocks, or 1024
        // bytes. If the last member's padding was left out, this lands past the end and the walk
        // stops.
        offset = data + (*size + 511) / 512 * 512;
        if (offset > total) break;
    }
    return found;
}

}  // namespace

std::optional<TarMember> findTarMember(std::span<const std::uint8_t> archive, std::string_view name,
                                       const std::filesystem::path& file) {
    const ReadAt read = [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        // The offset is checked first so that the subtraction cannot wrap.
        if (offset > archive.size() || into.size() > archive.size() - offset) return false;
        std::copy_n(archive.begin() + static_cast<std::ptrdiff_t>(offset), into.size(),
                    into.begin());
        return true;
    };
    return scanTar(archive.size(), read, name, file);
}

std::optional<TarMember> findTarMember(const std::filesystem::path& archive,
                                       std::string_view name) {
    const platform::files::Descriptor fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Only a regular file has an st_size that can serve as the archive's length.
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw CheckpointError(CheckpointError::Kind::unreadable, archive,
                              "cannot open the archive");
    }
    const ReadAt read = [&](std::uint64_t offset, std::span<std::uint8_t> into) {
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so it is repeated until `into` is full. End of
        // file gives false, which scanTar reports as truncated, while a read error throws
        // unreadable from here.
        while (done < into.size()) {
            const ssize_t got = ::pread(fd.get(), into.data() + done, into.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                throw CheckpointError(CheckpointError::Kind::unreadable, archive,
                                      "cannot read the archive");
            }
            if (got == 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    };
    return scanTar(static_cast<std::uint64_t>(status.st_size), read, name, archive);
}

}  // namespace MLXCommon
