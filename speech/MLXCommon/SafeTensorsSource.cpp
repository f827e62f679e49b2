/*
 * Joins several safetensors files into one set of tensors looked up by name. Construction maps
 * every file and indexes its entries; reads then go through that index to the file that holds the
 * tensor.
 */
#include "MLXCommon/SafeTensorsSource.h"

#include <algorithm>

namespace MLXCommon {

namespace fs = std::filesystem;

SafeTensorsSource::SafeTensorsSource(const std::vector<fs::path>& files) {
    for (const fs::path& path : files) {
        files_.push_back(std::make_unique<MappedSafeTensors>(path));
        const MappedSafeTensors& file = *files_.back();
        std::vector<const SafeTensorsEntry*> entries;
        for (const SafeTensorsEntry& entry : file.header().entries) entries.push_back(&entry);
        // Puts the records in the order the data lies in each file, where the header lists entries
        // by name.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto* a, const auto* b) { return a->begin < b->begin; });
        for (const SafeTensorsEntry* entry : entries) {
            // A place points into the mapped file and its header. The files are held by
            // unique_ptr, so these pointers survive files_ growing.
            const auto [held, added] = places_.emplace(entry->name, Place{&file, entry});
            if (!added)
                throw SafeTensorsError(
                    SafeTensorsError::Kind::malformedHeader, path,
                    entry->name + " is also in " + held->second.file->path().filename().string());
            records_.push_back({entry->name, scalarTypeOf(entry->dtype), entry->shape});
        }
    }
}

// An unknown name throws; the error names the first file, or an empty path when there are none.
const SafeTensorsSource::Place& SafeTensorsSource::placeOf(const std::string& name) const {
    const auto found = places_.find(name);
    if (found == places_.end())
        throw SafeTensorsError(SafeTensorsError::Kind::malformedHeader,
                               files_.empty() ? fs::path() : files_.front()->path(),
                               "no tensor " + name);
    return found->second;
}

at::Tensor SafeTensorsSource::read(const std::string& name) const {
    const Place& place = placeOf(name);
    return place.file->tensor(*place.entry);
}

const fs::path& SafeTensorsSource::fileOf(const std::string& name) const {
    return placeOf(name).file->path();
}

}  // namespace MLXCommon
