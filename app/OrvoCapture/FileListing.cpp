/*
 * Walks a folder tree without following links and pairs each regular file with its size; the byte
 * total is summed over that same walk.
 */
#include "OrvoCapture/FileListing.h"

namespace OrvoCapture {

namespace fs = std::filesystem;

std::vector<ListedFile> regularFiles(const fs::path& folder) {
    std::vector<ListedFile> files;
    std::error_code error;
    // The walk itself must not start from a link either.
    if (!fs::is_directory(fs::symlink_status(folder, error))) return files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    // An error ends the walk without throwing, and the files found up to then are still returned.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->symlink_status(statusError);
        if (statusError || !fs::is_regular_file(status)) continue;
        std::error_code sizeError;
        const std::uintmax_t size = it->file_size(sizeError);
        // A file whose size cannot be read stays listed, with 0 bytes.
        files.push_back({it->path(), sizeError ? 0 : static_cast<std::int64_t>(size)});
    }
    return files;
}

std::int64_t regularFileBytes(const fs::path& folder) {
    std::int64_t total = 0;
    for (const ListedFile& file : regularFiles(folder)) total += file.bytes;
    return total;
}

}  // namespace OrvoCapture
