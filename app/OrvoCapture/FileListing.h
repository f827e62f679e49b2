#pragma once
// The regular files below a folder with their sizes, for the storage
// figures and the removal of model folders. Links are neither followed nor
// listed, so a link can never make a walk measure or reach what lies
// outside the folder.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace OrvoCapture {

struct ListedFile {
    std::filesystem::path path;
    std::int64_t bytes = 0;

    bool operator==(const ListedFile&) const = default;
};

// Every regular file below `folder`, hidden ones included, in walk order.
// Entries that cannot be read are left out; a folder that cannot be listed
// (or is no folder) gives nothing.
std::vector<ListedFile> regularFiles(const std::filesystem::path& folder);

// The sum of their sizes.
std::int64_t regularFileBytes(const std::filesystem::path& folder);

}  // namespace OrvoCapture
