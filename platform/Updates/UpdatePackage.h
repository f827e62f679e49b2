#pragma once
// A downloaded update package: a zip holding one folder "Orvo.app/" (the
// program in bin/orvo, its libraries, and Info.json with the build's
// facts), signed as a whole with Ed25519ph. It is checked against the
// running build's own key before the archive is even opened, unpacked only
// into a fresh staging folder beside the installed one, and its program must
// answer --version with the build Info.json names before it may be swapped
// in. Every refusal is an UpdatePackageError and leaves no staging behind.

#include "Updates/UpdatePackageError.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace platform::updates {

struct PackageLimits {
    std::uint64_t maxEntries = 20000;
    std::uint64_t maxBytes = std::uint64_t{4} << 30;  // unpacked, all entries together
    std::uint64_t maxCompressionRatio = 200;          // unpacked over packed bytes
};

// The facts of Info.json that the checks read.
struct PackageInfo {
    std::string version;
    std::int64_t build = 0;
    std::string channel;

    bool operator==(const PackageInfo&) const = default;
};

// What the package must be to replace the running build.
struct PackageExpectations {
    std::int64_t currentBuild = 0;
    // The build the feed item offered; a package of another build is not
    // the one that was chosen.
    std::optional<std::int64_t> offeredBuild;
    // "release", "beta" or "dev".
    std::string channel;
};

// An unpacked, checked package waiting to be swapped in.
struct StagedUpdate {
    // The staging folder (".Orvo.app.staging-XXXXXX" beside the installed
    // folder); it holds the new "Orvo.app".
    std::filesystem::path staging;
    PackageInfo info;

    std::filesystem::path app() const { return staging / "Orvo.app"; }
};

// Bytes unpacked so far and the total of all entries.
using UnpackProgress = std::function<void(std::uint64_t unpacked, std::uint64_t total)>;

struct SelfCheckLimits {
    std::chrono::milliseconds time{15000};
    std::size_t outputBytes = 4096;
};

namespace UpdatePackage {

inline constexpr std::string_view topFolder = "Orvo.app";
inline constexpr std::string_view infoName = "Info.json";
inline constexpr std::size_t maxInfoBytes = 64 << 10;

// "." + the installed folder's name + ".staging-": the prefix of every
// staging folder beside it.
std::string stagingPrefix(const std::filesystem::path& liveFolder);

// The package file at `path` against the Base64 signature and the raw
// 32-byte key. Throws UpdatePackageError (missingSignature for an empty
// signature text, malformedSignature, wrongSignature, corruptArchive when
// the file cannot be read).
void verify(const std::filesystem::path& path, std::string_view signatureBase64,
            std::span<const std::uint8_t> publicKey);

// Reads Info.json's facts; throws UpdatePackageError (malformedInfo).
PackageInfo decodeInfo(std::string_view json);

// Unpacks the (already verified) package into a fresh staging folder beside
// `liveFolder` after checking every entry's name, type and size and
// Info.json against `expected`. Throws UpdatePackageError, or
// CancellationError once `stop` fires; either way no staging folder is left.
StagedUpdate unpack(const std::filesystem::path& path, const std::filesystem::path& liveFolder,
                    const PackageExpectations& expected, const PackageLimits& limits = {},
                    const UnpackProgress& progress = {}, std::stop_token stop = {});

// Runs the staged bin/orvo --version with no shell and a minimal
// environment; it must exit 0 having printed "Orvo <version> (<build>)" of
// the staged Info.json within the limits. Throws UpdatePackageError
// (selfCheckFailed) and leaves the staging folder to the caller.
void selfCheck(const StagedUpdate& staged, const SelfCheckLimits& limits = {});

// verify, unpack and selfCheck in turn; the staging folder is removed when
// any of them fails.
StagedUpdate prepare(const std::filesystem::path& path, std::string_view signatureBase64,
                     std::span<const std::uint8_t> publicKey,
                     const std::filesystem::path& liveFolder, const PackageExpectations& expected,
                     const PackageLimits& limits = {}, const SelfCheckLimits& selfCheckLimits = {},
                     const UnpackProgress& progress = {}, std::stop_token stop = {});

}  // namespace UpdatePackage
}  // namespace platform::updates
