/*
 * Verifies the source files of a conversion and publishes the result as a complete folder. The
 * source check hashes every listed file and records what it found in a manifest. ConvertedFolder
 * then gathers the output in a hidden sibling of the target, noting the name of each file added
 * through copyIn, write or sync. Calling commit writes the manifest, syncs the folder and renames
 * it into place. Without a successful commit, the destructor deletes the working folder.
 */
#include "MLXCommon/ConvertedFolder.h"

#include "MLXCommon/ConversionError.h"

#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Files/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace MLXCommon {

namespace fs = std::filesystem;
using AudioCommon::ConversionManifest;

namespace {

constexpr std::size_t hashBlockBytes = 4 << 20;

// Opens the path just to flush it to disk. The flags let the same helper serve directories, whose
// sync makes new or renamed entries durable.
void syncPath(const fs::path& path, int flags) {
    platform::files::Descriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        throw ConversionError::notWritten(path.filename().string() + ": " + std::strerror(errno));
}

std::int64_t sizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) throw ConversionError::notWritten(path.filename().string() + ": " + error.message());
    return static_cast<std::int64_t>(size);
}

}  // namespace

// Works through the files in order and throws at the first that fails, so a returned list covers
// them all. Its entries hold the size and hash measured here, even where the request gave no
// expected values.
std::vector<ConversionManifest::SourceFile> checkSourceFiles(
    const fs::path& folder, const std::vector<AudioCommon::CheckpointConversion::SourceFile>& files,
    const std::function<void(std::uint64_t)>& advanced, const std::stop_token& stop) {
    std::vector<ConversionManifest::SourceFile> checked;
    std::vector<std::uint8_t> block(hashBlockBytes);
    for (const auto& file : files) {
        if (stop.stop_requested()) throw platform::CancellationError();
        const fs::path path = folder / file.path;
        std::error_code error;
        if (!fs::is_regular_file(fs::status(path, error)))
            throw ConversionError::missingFile(file.path);
        platform::files::Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) throw ConversionError::missingFile(file.path);
        platform::crypto::Sha256 digest;
        std::int64_t size = 0;
        while (true) {
            // Asking once per block lets a cancellation take effect within a file of several
            // gigabytes, after at most one more 4 MiB read.
            if (stop.stop_requested()) throw platform::CancellationError();
            const ssize_t got = ::read(fd.get(), block.data(), block.size());
            // A read interrupted by a signal has consumed nothing and is simply repeated.
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw ConversionError::missingFile(file.path);
            if (got == 0) break;
            digest.update({block.data(), static_cast<std::size_t>(got)});
            size += got;
            if (advanced) advanced(static_cast<std::uint64_t>(got));
        }
        // The size is compared before the hash, so a cut-off file is reported by its byte counts
        // rather than as a wrong hash. An expected value that is not given is not checked.
        if (file.size && *file.size != size)
            throw ConversionError::wrongSize(file.path, *file.size, size);
        const std::string sha256 = platform::crypto::hex(digest.finish());
        if (file.sha256 && *file.sha256 != sha256) throw ConversionError::wrongHash(file.path);
        checked.push_back({file.path, size, sha256});
    }
    return checked;
}

// Gives the total that the counts passed to advanced add up to when every file is read in full. A
// file whose size cannot be read counts as zero; checkSourceFiles is the one to report it.
std::uint64_t sourceBytes(const AudioCommon::CheckpointConversion& request) {
    std::uint64_t total = 0;
    for (const auto& file : request.files) {
        std::error_code error;
        const auto size = fs::file_size(request.source / file.path, error);
        if (!error) total += size;
    }
    return total;
}

ConversionManifest checkedManifest(const AudioCommon::CheckpointConversion& request,
                                   int converterVersion, int bits,
                                   const std::function<void(std::uint64_t)>& advanced,
                                   const std::stop_token& stop) {
    ConversionManifest manifest;
    manifest.sourceRepository = request.sourceRepository;
    manifest.revision = request.revision;
    manifest.sourceFiles = checkSourceFiles(request.source, request.files, advanced, stop);
    manifest.converterVersion = converterVersion;
    manifest.bits = bits;
    return manifest;
}

ConvertedFolder::ConvertedFolder(fs::path target) : target_(std::move(target)) {
    std::error_code error;
    // The converted weights are loaded later: the folders made for them are
    // the user's alone, whatever the umask.
    platform::files::createOwnerOnlyDirectories(target_.parent_path(), error);
    // The working folder sits beside the target so that the final rename stays within one
    // directory. The UUID keeps two conversions of the same model apart.
    path_ = target_.parent_path() /
            ("." + target_.filename().string() + ".convert-" + platform::crypto::randomUUID());
    // Runs only if the parent folders were made; otherwise their error is kept and reported below.
    if (!error && ::mkdir(path_.c_str(), 0700) != 0) error.assign(errno, std::generic_category());
    if (error) throw ConversionError::notWritten(target_.string() + ": " + error.message());
}

// Clean-up ignores errors, since a destructor must not throw while another failure may be on its
// way up.
ConvertedFolder::~ConvertedFolder() {
    if (committed_) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ConvertedFolder::copyIn(const fs::path& source, const std::string& name) {
    std::error_code error;
    // With no copy options an existing destination is an error, so a file already in the folder is
    // not silently replaced.
    fs::copy_file(source, path_ / name, fs::copy_options::none, error);
    if (error) throw ConversionError::notWritten(name + ": " + error.message());
    sync(name);
}

void ConvertedFolder::write(const std::string& name, std::string_view bytes) {
    try {
        platform::files::writeAtomically(path_ / name, bytes, {0644, {}});
    } catch (const platform::files::FileError& error) {
        throw ConversionError::notWritten(name + ": " + error.what());
    }
    names_.push_back(name);
}

// Also the way to register a file the caller wrote into the folder itself: a name that never
// passes through here or write is left out of the manifest.
void ConvertedFolder::sync(const std::string& name) {
    syncPath(path_ / name, O_RDONLY);
    names_.push_back(name);
}

// Call this last, once every file is complete, because the sizes are read now. Any file list the
// caller put in the manifest is discarded for the names gathered here.
void ConvertedFolder::commit(ConversionManifest manifest) {
    manifest.files.clear();
    for (const std::string& name : names_) manifest.files.push_back({name, sizeOf(path_ / name)});
    try {
        AudioCommon::writeConversionManifest(path_, manifest);
    } catch (const platform::files::FileError& error) {
        throw ConversionError::notWritten(std::string(ConversionManifest::fileName) + ": " +
                                          error.what());
    }
    // The folder's entries, the manifest among them, are flushed before the rename, so that the
    // final name should not appear after a crash with entries missing.
    syncPath(path_, O_RDONLY | O_DIRECTORY);
    std::error_code error;
    const fs::path aside = target_.parent_path() / ("." + target_.filename().string() +
                                                    ".replaced-" + platform::crypto::randomUUID());
    // Looks at the link itself, so a symbolic link at the target is moved aside as a link, even
    // one that points nowhere.
    const bool replacing = fs::exists(fs::symlink_status(target_, error));
    if (replacing) {
        // A directory cannot be renamed over one that has contents, so the old model steps aside
        // first. It is deleted only after the new one is in place.
        fs::rename(target_, aside, error);
        if (error) throw ConversionError::notWritten(target_.string() + ": " + error.message());
    }
    fs::rename(path_, target_, error);
    if (error) {
        std::error_code ignored;
        // Puts the old model back when the new one could not take its place; the error thrown is
        // still that of the failed rename.
        if (replacing) fs::rename(aside, target_, ignored);
        throw ConversionError::notWritten(target_.string() + ": " + error.message());
    }
    // Set right after the rename, so from here on the destructor leaves everything alone.
    committed_ = true;
    // Failing to delete the old copy does not fail the commit; the error is not looked at again.
    if (replacing) fs::remove_all(aside, error);
    // The model is in place; a parent that cannot be synced changes nothing.
    try {
        syncPath(target_.parent_path(), O_RDONLY | O_DIRECTORY);
    } catch (const ConversionError&) {
    }
}

}  // namespace MLXCommon
