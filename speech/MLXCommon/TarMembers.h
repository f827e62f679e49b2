#pragma once
// Finding one member of an uncompressed tar archive (the ".nemo" form of a
// checkpoint: a YAML configuration beside a PyTorch zip) by reading its
// headers alone. Nothing is extracted: the caller reads the member's bytes
// where they lie, and no name from the archive is ever used as a path on
// disk. Free of the tensor library, so that it can be fuzzed alone.

#include "MLXCommon/CheckpointError.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace MLXCommon {

struct TarMember {
    std::string name;      // as the archive writes it, without a leading "./"
    std::uint64_t offset;  // of the first byte within the archive
    std::uint64_t size;
};

// The regular file named `name` ("model_weights.ckpt" also finds
// "./model_weights.ckpt"), or nothing when the archive has none. Throws
// CheckpointError for a compressed or damaged archive, a member reaching
// past its end, or two members of that name. `file` names it in errors.
std::optional<TarMember> findTarMember(std::span<const std::uint8_t> archive, std::string_view name,
                                       const std::filesystem::path& file);
// The same, reading the archive's headers from the file; throws
// CheckpointError (unreadable) when it cannot be read.
std::optional<TarMember> findTarMember(const std::filesystem::path& archive, std::string_view name);

}  // namespace MLXCommon
