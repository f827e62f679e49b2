/*
 * Brings a model bundle from the server onto the disk and records how that went in the settings. A
 * coroutine first checks whether the models are present, then asks the server for a manifest, and
 * hands a background job the download, the checks, the unpacking and the replacing of the old
 * models. The archive has to pass its size, digest and signature checks before it is unpacked, and
 * the unpacked files are checked again before any target is touched. Jobs and coroutine share one
 * immutable context, so they do not depend on the installer object. A process-wide mutex keeps
 * installs and clean-ups apart. The ETag is stored only after a complete install, so a failed one
 * is fetched again.
 */
#include "Orvo/ModelBundleInstaller.h"

#include "Orvo/ModelBundleArchive.h"
#include "Orvo/ModelBundleError.h"
#include "OrvoBackend/API/OrvoAPIClient.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoUI/Model/Settings.h"

#include "Crypto/Crypto.h"
#include "Files/Files.h"
#include "Log/Log.h"
#include "Text/Text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <mutex>
#include <system_error>

#ifndef ORVO_APP_BUILD
#define ORVO_APP_BUILD ""
#endif
#ifndef ORVO_MODEL_BUNDLE_PUBLIC_KEY
#define ORVO_MODEL_BUNDLE_PUBLIC_KEY ""
#endif

// POSIX leaves this declaration to the program; processEnvironment walks it.
extern char** environ;

namespace Orvo {

namespace fs = std::filesystem;
using OrvoBackend::API::ModelBundleManifest;
using OrvoBackend::API::OrvoAPIError;
using OrvoUI::Model::DownloadProgress;
using OrvoUI::Model::ModelSetup;
using Case = ModelBundleError::Case;

namespace {

const platform::Logger& logger() {
    return platform::appLogger("model-bundle");
}

// One install at a time moves files in "versions", the staging folders and
// the targets; the clean-up of old archives waits for it too.
std::mutex& installGuard() {
    // Not recursive: code that already holds it has to call removeArchives, as removeDownloads
    // would lock it a second time.
    static std::mutex guard;
    return guard;
}

// Names the folder both inside the archive and under the default model root, so the two have to
// change together.
constexpr const char* translationFolderName = "M2M100-418M-MLX-FP16";
// The files whose presence makes the translation count as installed. One left out here would not
// be missed by the presence check.
constexpr const char* translationFiles[] = {
    "base/config.json", "base/vocab.json", "base/sentencepiece.bpe.model",
    "base/special_tokens_map.json", "m2m100_model_fp16.safetensors"};

std::optional<std::string> environmentValue(const std::map<std::string, std::string>& environment,
                                            const std::string& key) {
    const auto found = environment.find(key);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

std::optional<fs::path> dataFolder(const std::map<std::string, std::string>& environment) {
    // A relative XDG_DATA_HOME is passed over, as the base directory rules ask, and HOME is tried
    // next. With neither absolute there is no data folder.
    if (const auto xdg = environmentValue(environment, "XDG_DATA_HOME")) {
        if (fs::path(*xdg).is_absolute()) return fs::path(*xdg);
    }
    if (const auto home = environmentValue(environment, "HOME")) {
        if (fs::path(*home).is_absolute()) return fs::path(*home) / ".local" / "share";
    }
    return std::nullopt;
}

// A log line names the kind of failure, never a path (which holds the
// user's name) or a download address (which may carry a signed query).
std::string describe(const std::exception& error) {
    // Tested before system_error, from which it derives. Its what() would include the paths, so
    // only the code's message is used.
    if (const auto* files = dynamic_cast<const fs::filesystem_error*>(&error)) {
        return "file operation failed: " + files->code().message();
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return "system call failed: " + system->code().message();
    }
    return error.what();
}

bool pathExists(const fs::path& path) {
    std::error_code error;
    // Looks at the name itself without following a link, so a dangling link exists too and
    // replaceAll moves it aside like anything else. A status that cannot be read counts as not
    // there.
    return fs::exists(fs::symlink_status(path, error));
}

// A link to a folder is not a folder here.
bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// For clean-up on paths where another error is already under way or a destructor runs: failures
// are dropped, and a missing path is none.
void removeQuietly(const fs::path& path) {
    std::error_code error;
    fs::remove_all(path, error);
}

// A random UUID keeps staging folders, copies and backups of different runs from meeting under one
// name.
std::string newName(std::string_view prefix) {
    return std::string(prefix) + platform::crypto::randomUUID();
}

// The version names the archive's file in "versions"; one that is not a
// plain file name would place it elsewhere.
void checkVersionName(const std::string& version) {
    // The length of 3 is given because the set holds a NUL, at which a plain C string would end. A
    // version of ".." needs no rule of its own, since ".zip" is added to it and "...zip" is an
    // ordinary file name.
    if (version.empty() ||
        version.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        throw ModelBundleError(Case::badServerResponse, "a version that is not a file name");
    }
}

using platform::files::Descriptor;

// Shows a file as one span without loading it into the heap, so the digest and the signature can
// both run over a large archive. The span is valid as long as this object lives.
class Mapping {
  public:
    Mapping(int fd, std::size_t size) : size_(size) {
        // mmap refuses a length of zero; an empty file is an empty span instead.
        if (size == 0) return;
        address_ = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (address_ == MAP_FAILED) {
            // MAP_FAILED is not null, so it has to be tested for by name.
            address_ = nullptr;
            throw std::system_error(errno, std::generic_category(), "mapping the archive");
        }
        ::madvise(address_, size, MADV_SEQUENTIAL);
    }
    ~Mapping() {
        if (address_ != nullptr) ::munmap(address_, size_);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    std::span<const std::uint8_t> bytes() const {
        if (address_ == nullptr) return {};
        return {static_cast<const std::uint8_t*>(address_), size_};
    }

  private:
    void* address_ = nullptr;
    std::size_t size_;
};

std::int64_t announcedLength(const platform::http::ResponseHead& head) {
    const auto value = head.headers.value("Content-Length");
    if (!value) return -1;
    std::int64_t length = -1;
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), length);
    // The whole value has to be a number: "120" is taken, while "120 bytes" gives -1, like a
    // missing header. The progress then goes by the manifest's size.
    if (error != std::errc() || end != value->data() + value->size()) return -1;
    return length;
}

// A rename, or a copy and delete when the folders lie on different file
// systems.
void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) return;
    // Only a move between file systems is worth a copy; other failures are passed on.
    if (error != std::errc::cross_device_link) throw fs::filesystem_error("move", from, to, error);
    try {
        // copy_file refuses an existing target, so the caller has to clear the name beforehand. A
        // copy that fails partway is removed, and the source stays.
        fs::copy_file(from, to);
    } catch (...) {
        removeQuietly(to);
        throw;
    }
    fs::remove(from);
}

// Lets replaceAll find out beforehand whether a rename can reach the target or a copy is needed.
dev_t deviceOf(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        throw std::system_error(errno, std::generic_category(), "reading a folder's file system");
    }
    return status.st_dev;
}

struct Move {
    fs::path source;
    fs::path target;
};

}  // namespace

// What an install needs, fixed at construction and shared as const by the coroutine and its jobs.
// The executor is held by reference and has to outlive them all.
struct ModelBundleInstaller::Context {
    std::shared_ptr<OrvoBackend::API::OrvoAPIClient> client;
    std::shared_ptr<OrvoUI::Model::Settings> defaults;
    fs::path modelRoot;
    fs::path bundleRoot;
    fs::path speechTarget;
    OrvoRuntime::MainExecutor& executor;
    Options options;

    std::optional<std::string> publicKey() const;
    fs::path download(const ModelBundleManifest& manifest, const ProgressHandler& report,
                      const std::stop_token& stop) const;
    void installDownloaded(const ModelBundleManifest& manifest, const fs::path& downloaded,
                           const std::stop_token& stop) const;
    void replaceAll(const std::vector<Move>& moves) const;
};

// MARK: - Keys and the small operations

ModelBundleInstaller::Keys::Keys(std::string_view bundleID) {
    // The speech bundle has the bare keys; another bundle's end in a dot and its ID, so "x" gives
    // "OrvoModelBundleStatus.x". Changing this would orphan the values already stored.
    const std::string suffix =
        bundleID == speechBundleID ? std::string() : "." + std::string(bundleID);
    status = "OrvoModelBundleStatus" + suffix;
    etag = "OrvoModelBundleETag" + suffix;
    installedVersion = "OrvoModelBundleInstalledVersion" + suffix;
}

std::map<std::string, std::string> ModelBundleInstaller::processEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view pair(*entry);
        // The first equals sign divides the pair, and later ones belong to the value: "A=b=c" is
        // "A" with "b=c".
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        // emplace keeps the first of two entries with the same name.
        environment.emplace(std::string(pair.substr(0, equals)),
                            std::string(pair.substr(equals + 1)));
    }
    return environment;
}

std::string ModelBundleInstaller::compiledPublicKey() {
    return ORVO_MODEL_BUNDLE_PUBLIC_KEY;
}

bool ModelBundleInstaller::canVerifyBundles(const Options& options) {
    // Options left unset fall back to the compiled key and the process environment, as they do in
    // the constructor. The environment is read only when the built-in key is blank.
    const std::string builtIn = options.builtInPublicKey.value_or(compiledPublicKey());
    if (!platform::text::trimmedHorizontalSpace(builtIn).empty()) return true;
    const auto environment = options.environment.value_or(processEnvironment());
    const auto key = environmentValue(environment, std::string(publicKeyVariable));
    return key && !platform::text::trimmedHorizontalSpace(*key).empty();
}

std::optional<fs::path> ModelBundleInstaller::defaultBundleRoot(
    const std::map<std::string, std::string>& environment) {
    const auto data = dataFolder(environment);
    if (!data) return std::nullopt;
    return *data / "Orvo" / "ModelBundles";
}

std::optional<fs::path> ModelBundleInstaller::defaultModelRoot(
    const std::map<std::string, std::string>& environment) {
    const auto data = dataFolder(environment);
    if (!data) return std::nullopt;
    // With HOME at /home/u and no XDG_DATA_HOME, this lies under /home/u/.local/share/Orvo/Models.
    return *data / "Orvo" / "Models" / translationFolderName;
}

fs::path ModelBundleInstaller::speechTarget(const std::map<std::string, std::string>& environment) {
    // presenceCheck goes back to the cache directory by taking the parent of this path, so exactly
    // one component may be added here.
    return OrvoCapture::SpeechModels::cacheDirectory(environment) / "kestrova";
}

std::int64_t ModelBundleInstaller::appBuild() {
    return appBuild(std::string_view(ORVO_APP_BUILD));
}

std::int64_t ModelBundleInstaller::appBuild(const std::optional<std::string_view>& text) {
    // No text, no digits, other characters or an overflow all count as build 1.
    if (!text) return 1;
    std::string_view digits = *text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // from_chars accepts a minus of its own, so a second sign is refused here. "+12" gives 12 and
    // "-7" gives -7, but "+-7" and "12a" give 1.
    if (digits.empty() || digits.front() == '+' || digits.front() == '-') return 1;
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return 1;
    return negative ? -number : number;
}

// Asking also records the build, so the answer is true once for each change of build and false
// when asked again.
bool ModelBundleInstaller::isFirstLaunchOfThisBuild(std::string_view build,
                                                    OrvoUI::Model::Settings& defaults,
                                                    std::string_view key) {
    if (defaults.string(key) == build) return false;
    defaults.setString(key, build);
    return true;
}

// Tests that the files are there, not what they contain; their digests were checked when they were
// unpacked.
bool ModelBundleInstaller::translationInstalled(const fs::path& folder) {
    return std::all_of(std::begin(translationFiles), std::end(translationFiles),
                       [&](const char* file) { return pathExists(folder / file); });
}

// Dropping the ETag is what matters to the next fetch: without it the server is asked for the
// bundle unconditionally.
void ModelBundleInstaller::forget(std::string_view bundleID, OrvoUI::Model::Settings& defaults) {
    const Keys keys(bundleID);
    defaults.remove(keys.status);
    defaults.remove(keys.etag);
    defaults.remove(keys.installedVersion);
}

namespace {

// The caller holds installGuard. Answers the bytes freed, counting regular files only: a folder
// found here is removed but adds 0. A "versions" folder that cannot be read gives 0.
std::int64_t removeArchives(const fs::path& folder, const std::optional<std::string>& keeping) {
    std::error_code error;
    fs::directory_iterator entries(folder / "versions", error);
    if (error) return 0;
    std::int64_t removed = 0;
    for (const auto& entry : entries) {
        const fs::path path = entry.path();
        if (keeping && path.filename() == *keeping) continue;
        std::error_code sizeError;
        // The size has to be taken before the removal; one that cannot be read counts as 0 and
        // does not keep the entry from being removed.
        const auto status = entry.symlink_status(sizeError);
        std::int64_t size = 0;
        if (!sizeError && fs::is_regular_file(status)) {
            const auto bytes = entry.file_size(sizeError);
            if (!sizeError) size = static_cast<std::int64_t>(bytes);
        }
        std::error_code removeError;
        fs::remove_all(path, removeError);
        if (!removeError) removed += size;
    }
    return removed;
}

}  // namespace

std::int64_t ModelBundleInstaller::removeDownloads(const fs::path& folder,
                                                   const std::optional<std::string>& keeping) {
    // Waits for a running install to end, which may take a while, because that install may still
    // be unpacking an archive from "versions".
    std::lock_guard lock(installGuard());
    return removeArchives(folder, keeping);
}

std::string ModelBundleInstaller::strongETag(std::string_view etag) {
    std::string_view trimmed = platform::text::trimmedWhiteSpace(etag);
    // Only the weakness mark goes, the quotes stay: W/"abc" becomes "abc" with its quotes.
    if (trimmed.starts_with("W/")) trimmed.remove_prefix(2);
    return std::string(trimmed);
}

std::optional<DownloadProgress> ModelBundleInstaller::ProgressThrottle::written(
    std::int64_t bytes, std::int64_t announced) {
    // The server's own length is preferred; without one the manifest's size stands in, and with
    // neither there is no progress to tell.
    const std::int64_t total = announced >= 1 ? announced : expected_;
    if (total < 1) return std::nullopt;
    // Lets an update through once `step` more bytes have come since the last. The final count
    // passes in any case, so that the progress reaches its end.
    if (bytes != total && bytes - lastReported_ < step) return std::nullopt;
    lastReported_ = bytes;
    // Capped because the announced length may be too small: 120 bytes of an announced 100 would be
    // 1.2.
    return DownloadProgress{std::min(1.0, static_cast<double>(bytes) / static_cast<double>(total)),
                            bytes, total};
}

// MARK: - Checks

void ModelBundleInstaller::verify(const fs::path& archive, const ModelBundleManifest& manifest,
                                  const std::optional<std::string>& publicKey) {
    // The checks run from cheap to costly: file type and length, then the digest, then the
    // signature. All of them use this one descriptor, so they are about the same file even if the
    // name changes meanwhile.
    const Descriptor file(::open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw ModelBundleError(Case::corruptFile, "the archive cannot be read");
    }
    if (status.st_size != manifest.sizeBytes) {
        throw ModelBundleError(Case::corruptFile, "the archive's length is not the listed one");
    }
    const Mapping mapping(file.get(), static_cast<std::size_t>(status.st_size));
    // Shows that this is the archive the manifest describes. Who made it is shown by the signature
    // alone, which is why a missing key is a failure and not a skipped step.
    if (platform::crypto::hex(platform::crypto::sha256(mapping.bytes())) != manifest.sha256) {
        throw ModelBundleError(Case::corruptFile, "the archive's digest is not the listed one");
    }
    if (!publicKey) throw ModelBundleError(Case::noPermission, "no public key is configured");
    const auto key = platform::crypto::fromBase64(*publicKey);
    // A raw Ed25519 public key is exactly 32 bytes long.
    if (!key || key->size() != 32) {
        throw ModelBundleError(Case::noPermission, "the public key is not a base64 Ed25519 key");
    }
    const auto signature = platform::crypto::fromBase64(manifest.signature);
    if (!signature) throw ModelBundleError(Case::noPermission, "the signature is not base64");
    // The signature is over the archive's bytes themselves, not over their digest.
    if (!platform::crypto::ed25519Verify(*signature, mapping.bytes(), *key)) {
        throw ModelBundleError(Case::noPermission, "the archive's signature is not valid");
    }
}

std::optional<std::string> ModelBundleInstaller::Context::publicKey() const {
    // The constructor has filled both options, so they hold a value here. The built-in key comes
    // first: the environment cannot replace it, only supply one where none is built in.
    if (!options.builtInPublicKey->empty()) return *options.builtInPublicKey;
    auto key = environmentValue(*options.environment, std::string(publicKeyVariable));
    if (key) logger().info("model bundle public key taken from the environment");
    return key;
}

// MARK: - Download

fs::path ModelBundleInstaller::Context::download(const ModelBundleManifest& manifest,
                                                 const ProgressHandler& report,
                                                 const std::stop_token& stop) const {
    // Outside the bundle's folders until verified; installDownloaded moves it into "versions"
    // after that.
    const fs::path path =
        options.temporaryFolder / ("orvo-model-" + platform::crypto::randomUUID() + ".download");
    // O_EXCL insists on a new file, and 0600 keeps it to the user while it fills.
    Descriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.get() < 0) {
        throw std::system_error(errno, std::generic_category(), "creating the download file");
    }
    try {
        platform::http::Request request;
        request.url = manifest.downloadURL;
        request.totalTimeout = downloadSeconds;
        ProgressThrottle throttle(manifest.sizeBytes);
        std::int64_t announced = -1;
        std::int64_t written = 0;
        platform::http::StreamHandler handler;
        handler.onHead = [&](const platform::http::ResponseHead& head) {
            // Refused at the head, so the body of an error page is not written as an archive.
            if (head.status != 200) {
                throw ModelBundleError(Case::badServerResponse,
                                       "the download answered " + std::to_string(head.status));
            }
            // Used for the progress alone; the limit below goes by the manifest's size.
            announced = announcedLength(head);
            return true;
        };
        handler.onBody = [&](std::span<const std::uint8_t> bytes) {
            // Counted before the write, so the block that goes over the listed size does not reach
            // the disk.
            written += static_cast<std::int64_t>(bytes.size());
            // Bytes past the listed size can only fail the size check.
            if (written > manifest.sizeBytes) {
                throw ModelBundleError(Case::corruptFile, "the archive is longer than listed");
            }
            platform::files::writeAll(file.get(), bytes, path);
            if (auto progress = throttle.written(written, announced); progress && report) {
                report(ModelSetup::downloading(*progress));
            }
            return true;
        };
        const auto response = options.downloader(request, handler, stop);
        // A transfer that broke off may have begun with a 200, so completeness is asked for as
        // well. A complete but short body is left to the length check in verify.
        if (response.status != 200 || !response.complete) {
            throw ModelBundleError(Case::badServerResponse,
                                   "the download answered " + std::to_string(response.status));
        }
        // Closed by hand because a late write error may show only now. release() gives the
        // descriptor up, so that it is not closed a second time.
        if (::close(file.release()) != 0) {
            throw std::system_error(errno, std::generic_category(), "closing the download file");
        }
    } catch (...) {
        // On failure the file goes at once; on success it passes to the caller, and
        // installDownloaded moves or removes it.
        removeQuietly(path);
        throw;
    }
    return path;
}

// MARK: - Unpacking and replacing

void ModelBundleInstaller::Context::installDownloaded(const ModelBundleManifest& manifest,
                                                      const fs::path& downloaded,
                                                      const std::stop_token& stop) const {
    // Held to the end of the function, as "versions", the staging folder and the targets are all
    // in use until then.
    std::lock_guard lock(installGuard());
    const fs::path archive = bundleRoot / "versions" / (manifest.version + ".zip");
    try {
        // Verified before the move, so an archive that fails its checks does not enter "versions".
        verify(downloaded, manifest, publicKey());
        std::error_code ignored;
        // Clears an archive of the same version left by an earlier attempt, which moveFile could
        // not copy over.
        fs::remove(archive, ignored);
        moveFile(downloaded, archive);
    } catch (...) {
        removeQuietly(downloaded);
        throw;
    }

    // Beside "versions" rather than in it, so that clearing the archives does not touch it.
    const fs::path staging = bundleRoot / newName(".extract-");
    // Unpacked here, the models are renamed into place: nobody else may
    // add to them meanwhile, whatever the umask.
    if (::mkdir(staging.c_str(), 0700) != 0) {
        throw std::system_error(errno, std::generic_category(), "making the staging folder");
    }
    // Removes the staging folder on every way out, exceptions included. After a success only what
    // was not moved is left in it.
    struct RemoveStaging {
        const fs::path& path;
        ~RemoveStaging() { removeQuietly(path); }
    } removeStaging{staging};

    ModelBundleArchive::unzip(archive, staging, stop);
    // Unpacking has compared paths and sizes; this adds the digests and notices listed files that
    // the archive did not hold.
    ModelBundleArchive::verifyFiles(staging);

    const fs::path models = staging / "models" / "kestrova";
    const fs::path translation = staging / "translation" / translationFolderName;
    const bool hasModels = isFolder(models);
    const bool hasTranslation = isFolder(translation);
    // Either part alone makes a bundle, but with neither there would be nothing to install and the
    // result would wrongly count as a success.
    if (!hasModels && !hasTranslation) {
        throw ModelBundleError(Case::corruptFile,
                               "the archive holds neither models nor translation");
    }
    std::vector<Move> moves;
    if (hasModels) {
        std::vector<fs::path> entries;
        // Collected before anything moves, since replaceAll renames these entries out of the
        // folder. Sorting gives a fixed order, which the iterator does not promise.
        for (const auto& entry : fs::directory_iterator(models)) entries.push_back(entry.path());
        std::sort(entries.begin(), entries.end());
        // Speech models are replaced entry by entry, so others already in the target folder stay.
        // The translation is replaced as one folder.
        for (const auto& entry : entries) moves.push_back({entry, speechTarget / entry.filename()});
    }
    if (hasTranslation) moves.push_back({translation, modelRoot});
    // Past this point every target is replaced or none is.
    if (stop.stop_requested()) throw platform::CancellationError();
    replaceAll(moves);
    // The guard is already held, hence not removeDownloads. The archive just installed goes too,
    // as its contents are now in place; when the replacing fails, this is not reached and it
    // stays.
    removeArchives(bundleRoot, std::nullopt);
}

// Each old target is renamed to a backup beside it and the new one renamed into its place. Backups
// stay until the last move has worked, so a failure at any point can put the earlier targets back.
void ModelBundleInstaller::Context::replaceAll(const std::vector<Move>& moves) const {
    struct Replaced {
        fs::path target;
        std::optional<fs::path> backup;
    };
    std::vector<Replaced> replaced;
    std::vector<fs::path> copies;
    try {
        for (const auto& move : moves) {
            // Asked before the target is touched, so a missing source needs no undoing for this
            // move.
            if (!pathExists(move.source)) {
                throw ModelBundleError(Case::noSuchFile, "an unpacked model is missing");
            }
            const fs::path parent = move.target.parent_path();
            // Made first, because the file system of the parent is read next and the renames need
            // it to exist.
            platform::files::createOwnerOnlyDirectories(parent);
            fs::path source = move.source;
            if (deviceOf(parent) != deviceOf(source)) {
                // A rename cannot cross file systems; the copy beside the
                // target can then be renamed into place.
                copies.push_back(parent / newName(".new-"));
                // The name is already in `copies`, so a copy that fails partway is cleaned up as
                // well.
                fs::copy(source, copies.back(),
                         fs::copy_options::recursive | fs::copy_options::copy_symlinks);
                source = copies.back();
            }
            std::optional<fs::path> backup;
            if (pathExists(move.target)) {
                // In the same folder as the target, so moving it aside and back are plain renames.
                backup = parent / newName(".old-");
                options.rename(move.target, *backup);
            }
            // This move is not in `replaced` yet, so the outer handler would not know of its
            // backup; it is put back here.
            try {
                options.rename(source, move.target);
            } catch (...) {
                if (backup) {
                    try {
                        options.rename(*backup, move.target);
                    } catch (const std::exception& error) {
                        // Logged and not thrown, so that the error that stopped the install is the
                        // one passed on.
                        logger().error("a replaced model could not be put back: {}",
                                       platform::pub(describe(error)));
                    }
                }
                throw;
            }
            replaced.push_back({move.target, backup});
        }
    } catch (...) {
        // Undone from the last to the first. If the third of three moves fails, its own backup is
        // already back, and then the second and the first follow.
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            // The new target has to go first: a rename cannot replace a folder that has something
            // in it.
            removeQuietly(it->target);
            if (!it->backup) continue;
            try {
                options.rename(*it->backup, it->target);
            } catch (const std::exception& error) {
                logger().error("a replaced model could not be put back: {}",
                               platform::pub(describe(error)));
            }
        }
        // A copy that was renamed into place no longer has this name, so there is nothing to
        // remove for it.
        for (const auto& copy : copies) removeQuietly(copy);
        throw;
    }
    // All targets are in place, so the old models can go. One that cannot be removed does not fail
    // the install.
    for (const auto& done : replaced) {
        if (done.backup) removeQuietly(*done.backup);
    }
}

// MARK: - The install

ModelBundleInstaller::ModelBundleInstaller(std::shared_ptr<OrvoBackend::API::OrvoAPIClient> client,
                                           std::shared_ptr<OrvoUI::Model::Settings> defaults,
                                           fs::path modelRoot, fs::path bundleRoot,
                                           OrvoRuntime::MainExecutor& executor, Options options) {
    // Every option is filled here, so the context's methods use them without asking. The
    // environment comes before speechTarget, which needs it.
    if (!options.environment) options.environment = processEnvironment();
    if (!options.builtInPublicKey) options.builtInPublicKey = compiledPublicKey();
    if (options.temporaryFolder.empty()) options.temporaryFolder = fs::temp_directory_path();
    if (!options.downloader) {
        options.downloader = [](const platform::http::Request& request,
                                const platform::http::StreamHandler& handler,
                                std::stop_token stop) {
            return platform::http::Client().send(request, handler, std::move(stop));
        };
    }
    if (!options.rename) {
        options.rename = [](const fs::path& from, const fs::path& to) { fs::rename(from, to); };
    }
    // Worked out before `options` is moved into the context.
    const fs::path speech = speechTarget(*options.environment);
    context_ = std::make_shared<const Context>(Context{std::move(client), std::move(defaults),
                                                       std::move(modelRoot), std::move(bundleRoot),
                                                       speech, executor, std::move(options)});
}

QCoro::Task<std::optional<bool>> ModelBundleInstaller::ensureInstalled(std::string bundleID,
                                                                       std::int64_t appBuild,
                                                                       std::stop_token stop) {
    // True means installed and false failed; no value means that nothing was installed and nothing
    // broke: the bundle is current or incompatible, sign-in is needed, or the run was cancelled.
    // All that run needs is passed by value, so the task does not reach back into this object.
    return run(context_, onProgress_, std::move(bundleID), appBuild, std::move(stop));
}

namespace {

void reportTo(const ModelBundleInstaller::ProgressHandler& progress, const ModelSetup& setup) {
    if (progress) progress(setup);
}

}  // namespace

// The jobs are built outside the coroutine: GCC 12 destroys lambdas with
// captures, temporaries and const locals of a co_await expression twice.
std::function<bool()> ModelBundleInstaller::presenceCheck(std::shared_ptr<const Context> context,
                                                          bool translation) {
    // Goes to the background because it reads the disk. For speech, the models are present when
    // the list of missing ones is empty.
    return [context, translation] {
        if (translation) return translationInstalled(context->modelRoot);
        using namespace OrvoCapture::SpeechModels;
        return missing(capture(OrvoUI::Model::SpeakerEngine::unified,
                               OrvoCapture::DiarizerMode::hybrid),
                       context->speechTarget.parent_path())
            .empty();
    };
}

std::function<void(std::stop_token)> ModelBundleInstaller::installJob(
    std::shared_ptr<const Context> context, ModelBundleManifest manifest,
    ProgressHandler progress) {
    // Captures copies, as the job runs on another thread. The progress handler is called from that
    // thread too and has to allow for it.
    return [context, manifest, progress](std::stop_token stop) {
        // download does not need this folder, but the archive is moved into it later; a failure to
        // make it shows before anything is fetched.
        platform::files::createOwnerOnlyDirectories(context->bundleRoot / "versions");
        reportTo(progress, ModelSetup::downloading({0.0, 0, manifest.sizeBytes}));
        const fs::path downloaded = context->download(manifest, progress, stop);
        reportTo(progress, ModelSetup::finishing());
        context->installDownloaded(manifest, downloaded, stop);
    };
}

// Every value of this coroutine is a named, non-const local (see above).
QCoro::Task<std::optional<bool>> ModelBundleInstaller::run(std::shared_ptr<const Context> context,
                                                           ProgressHandler progress,
                                                           std::string bundleID,
                                                           std::int64_t appBuild,
                                                           std::stop_token stop) {
    // The settings are used directly below, so the coroutine has to be started on the main thread.
    context->executor.assertMainThread();
    OrvoUI::Model::Settings& defaults = *context->defaults;
    Keys keys(bundleID);
    // The handlers below only note how the run ended; the settings are then written in one place.
    enum class Ending { installed, failed, needsSignIn, cancelled };
    Ending ending = Ending::failed;
    std::string failure;
    try {
        std::function<bool()> check = presenceCheck(context, bundleID == translationBundleID);
        bool present = co_await context->executor.runInBackground(std::move(check), stop);
        // With the stored ETag the server could answer that nothing has changed, and the missing
        // models would stay missing.
        if (!present) forget(bundleID, defaults);
        defaults.setString(keys.status, "checking");
        reportTo(progress, ModelSetup::starting());

        std::optional<std::string> etag = defaults.string(keys.etag);
        if (etag) etag = strongETag(*etag);
        std::string platform(platformName);
        OrvoBackend::API::OrvoAPIClient::ModelBundleFetch fetch =
            co_await context->client->modelBundle(bundleID, std::move(platform), std::move(etag),
                                                  stop);
        // The models were found present or the ETag was forgotten, so this answer means that what
        // is installed is up to date.
        if (fetch.notModified) {
            defaults.setString(keys.status, "current");
            co_return std::nullopt;
        }
        // An app of build 41 does not take a bundle whose minimum is 42. No manifest at all ends
        // the same way.
        if (!fetch.manifest || appBuild < fetch.manifest->minimumAppBuild) {
            defaults.setString(keys.status, "incompatible");
            co_return std::nullopt;
        }
        ModelBundleManifest manifest = *fetch.manifest;
        // The signature covers the archive only; an archive signed for one
        // bundle must not install as another.
        if (manifest.bundleID != bundleID) {
            throw ModelBundleError(Case::badServerResponse, "the manifest is of another bundle");
        }
        // Before the download, because the version becomes part of a path in the job.
        checkVersionName(manifest.version);

        defaults.setString(keys.status, "downloading");
        reportTo(progress, ModelSetup::downloading({}));
        std::function<void(std::stop_token)> job = installJob(context, manifest, progress);
        co_await context->executor.runInBackground(std::move(job), stop);

        // Written after the job has succeeded: stored earlier, it would make the next run take a
        // failed install for a current one.
        if (fetch.etag) defaults.setString(keys.etag, strongETag(*fetch.etag));
        defaults.setString(keys.installedVersion, manifest.version);
        ending = Ending::installed;
    } catch (const OrvoAPIError& error) {
        using APICase = OrvoAPIError::Case;
        if (error.errorCase() == APICase::unauthorized ||
            error.errorCase() == APICase::notSignedIn) {
            ending = Ending::needsSignIn;
        } else if (error.errorCase() == APICase::cancelled) {
            // A cancelled request arrives as the client's own error and a cancelled job as
            // CancellationError; both end the same way.
            ending = Ending::cancelled;
        } else {
            failure = error.what();
        }
    } catch (const platform::CancellationError&) {
        ending = Ending::cancelled;
    } catch (const std::exception& error) {
        failure = describe(error);
    }
    switch (ending) {
        case Ending::installed:
            defaults.setString(keys.status, "ready");
            co_return true;
        case Ending::needsSignIn:
            defaults.setString(keys.status, "needsSignIn");
            co_return std::nullopt;
        case Ending::cancelled:
            defaults.setString(keys.status, "idle");
            // Of the endings here, this one alone reports progress: the display goes back to rest,
            // while the others leave it to the caller to act on the answer.
            reportTo(progress, ModelSetup::idle());
            co_return std::nullopt;
        case Ending::failed:
            break;
    }
    defaults.setString(keys.status, "failed");
    logger().error("model bundle install failed: {}", platform::pub(failure));
    co_return false;
}

}  // namespace Orvo
