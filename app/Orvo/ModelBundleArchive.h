#pragma once
// The inside of a model bundle archive: its own list of files, the path rule
// every entry obeys, unpacking into a staging folder and the check of the
// unpacked files against the list. Unpacking writes nothing the list does
// not name: links, devices, unlisted files, unsafe paths and sizes other
// than the listed ones make the archive corrupt before or as they are met.

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

struct ArchiveManifest {
    struct FileEntry {
        std::string path;  // relative to the archive root, "/" separated
        std::int64_t bytes = 0;
        std::string sha256;  // lower-case hex

        bool operator==(const FileEntry&) const = default;
    };

    std::vector<FileEntry> files;

    // The JSON of "manifest.json"; anything that does not decode is a
    // corrupt file.
    static ArchiveManifest decode(std::string_view json);
};

namespace ModelBundleArchive {

// The archive's own list at its root.
inline constexpr std::string_view manifestName = "manifest.json";

// Relative, "/" separated, each component neither empty nor "." nor "..",
// and no backslash or NUL anywhere.
bool isSafePath(std::string_view path);

// Unpacks the archive into `staging`, an existing empty folder: first
// "manifest.json", then every entry, each a directory or a listed regular
// file of exactly its listed size, created without following links and
// never over an existing file. Throws ModelBundleError (corruptFile), or
// platform::CancellationError once `stop` fires.
void unzip(const std::filesystem::path& archive, const std::filesystem::path& staging,
           std::stop_token stop = {});

// Takes the one entry named exactly `member` (isSafePath; no other name,
// however it would resolve, stands for it) out of any zip archive into
// `destination`'s folder under its own name, written beside it first and
// renamed into place once complete and synced. The entry must be a regular
// file held once, of exactly `expectedBytes`, matching its checksum.
// Throws ModelBundleError (corruptFile) with nothing left at `destination`,
// or platform::CancellationError once `stop` fires.
void extractMember(const std::filesystem::path& archive, std::string_view member,
                   std::int64_t expectedBytes, const std::filesystem::path& destination,
                   std::stop_token stop = {});

// Every listed file of the folder's "manifest.json" has its listed length
// and SHA-256. Throws ModelBundleError (corruptFile).
void verifyFiles(const std::filesystem::path& folder);

}  // namespace ModelBundleArchive
}  // namespace Orvo
