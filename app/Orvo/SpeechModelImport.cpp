#include "Orvo/SpeechModelImport.h"

#include "AudioCommon/ConversionManifest.h"
#include "AudioCommon/DownloadError.h"
#include "AudioCommon/RepoManifest.h"
#include "Crypto/Crypto.h"
#include "Error/Error.h"
#include "Files/FileCopy.h"
#include "Files/Files.h"
#include "Files/FreeSpace.h"
#include "Log/Log.h"
#include "MLXCommon/SafeTensorsHeader.h"
#include "Orvo/SpeechModelSource.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <system_error>

namespace Orvo::SpeechModelImport {

namespace fs = std::filesystem;
namespace SpeechModels = OrvoCapture::SpeechModels;
using OrvoUI::Model::SpeechModelItem;

namespace {

const platform::Logger& importLog() {
    static const platform::Logger& logger = platform::appLogger("models");
    return logger;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

bool isDirectory(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The path with links resolved when it stays inside `folder` (itself
// resolved); none when it leads out of it or cannot be resolved. A link
// the user keeps inside the chosen folder is fine; one out of it would
// bring in whatever it points at.
std::optional<fs::path> within(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error) return std::nullopt;
    const fs::path resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    const auto [end, ignored] =
        std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    if (end != base.end()) return std::nullopt;
    return resolved;
}

// The regular file a path names inside the chosen folder, links followed
// only as far as they stay in it; none otherwise.
std::optional<fs::path> regularFile(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::status(path, error))) return std::nullopt;
    return within(folder, path);
}

// A file that is there, reached through a link that leaves the folder.
bool leadsOut(const fs::path& folder, const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(fs::status(path, error)) && !within(folder, path);
}

std::int64_t sizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The length a safetensors file declares: its 8-byte header length, the
// header, and the end of the furthest tensor; none when unreadable.
std::optional<std::int64_t> declaredSafetensorsLength(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char lengthBytes[8];
    if (!in.read(reinterpret_cast<char*>(lengthBytes), 8)) return std::nullopt;
    std::uint64_t length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | lengthBytes[i];
    if (length < 2 || length > (1ull << 27)) return std::nullopt;
    std::string header(length, '\0');
    if (!in.read(header.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    const auto object = nlohmann::json::parse(header, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    std::uint64_t end = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == "__metadata__") continue;
        const auto offsets = it.value().find("data_offsets");
        if (!it.value().is_object() || offsets == it.value().end() || !offsets->is_array() ||
            offsets->size() != 2 || !(*offsets)[1].is_number_unsigned())
            return std::nullopt;
        end = std::max(end, (*offsets)[1].get<std::uint64_t>());
    }
    if (end > (1ull << 62)) return std::nullopt;
    return static_cast<std::int64_t>(8 + length + end);
}

// Files of this entry that no other entry names: a flat folder counts as
// holding the entry only when one of them is there.
std::vector<std::string> distinctive(const Entry& entry, const std::vector<Entry>& all) {
    std::vector<std::string> own;
    for (const ExpectedFile& file : entry.files) {
        const bool shared = std::any_of(all.begin(), all.end(), [&](const Entry& other) {
            return other.model.id != entry.model.id &&
                   std::any_of(other.files.begin(), other.files.end(),
                               [&](const ExpectedFile& f) { return f.path == file.path; });
        });
        if (!shared) own.push_back(file.path);
    }
    if (own.empty())
        for (const ExpectedFile& file : entry.files) own.push_back(file.path);
    return own;
}

// The model's own folder in the chosen one when it is a link out of it,
// as a model moved to another disk and linked back is: its name.
std::optional<std::string> linkedOutFolder(const fs::path& folder, const Entry& entry) {
    const std::string& id = entry.model.id;
    for (const std::string& name : {id, id.substr(id.find('/') + 1)})
        if (isDirectory(folder / name) && !within(folder, folder / name)) return name;
    return std::nullopt;
}

std::optional<fs::path> locate(const fs::path& folder, const Entry& entry,
                               const std::vector<Entry>& all) {
    const std::string& id = entry.model.id;
    const auto slash = id.find('/');
    const std::string name = id.substr(slash + 1);
    for (const fs::path& candidate : {folder / id, folder / name})
        if (isDirectory(candidate) && within(folder, candidate)) return candidate;
    for (const std::string& path : distinctive(entry, all))
        if (regularFile(folder, folder / path)) return folder;
    return std::nullopt;
}

// Removes the folder it holds unless released.
class TemporaryTree {
  public:
    explicit TemporaryTree(fs::path path) : path_(std::move(path)) {}
    ~TemporaryTree() {
        if (path_.empty()) return;
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryTree(const TemporaryTree&) = delete;
    TemporaryTree& operator=(const TemporaryTree&) = delete;
    const fs::path& path() const { return path_; }
    void release() { path_.clear(); }

  private:
    fs::path path_;
};

struct Checked {
    fs::path source;
    const ExpectedFile* expected;
};

// Why the files of one entry cannot be taken, or none.
std::optional<std::string> check(const fs::path& folder, const fs::path& root, const Entry& entry,
                                 std::vector<Checked>& checked) {
    std::vector<std::string> missing;
    std::vector<std::string> leadingOut;
    std::vector<std::string> wrongSize;
    std::vector<std::string> damaged;
    for (const ExpectedFile& file : entry.files) {
        const auto source = regularFile(folder, root / file.path);
        if (!source) {
            (leadsOut(folder, root / file.path) ? leadingOut : missing).push_back(file.path);
            continue;
        }
        const std::int64_t size = sizeOf(*source);
        if (size < 1 || (file.size && size != *file.size)) {
            wrongSize.push_back(file.path);
            continue;
        }
        if (endsWith(file.path, ".safetensors")) {
            const auto declared = declaredSafetensorsLength(*source);
            if (!declared) {
                damaged.push_back(file.path);
                continue;
            }
            if (*declared != size) {
                wrongSize.push_back(file.path);
                continue;
            }
        }
        checked.push_back({*source, &file});
    }
    if (!missing.empty()) return "missing files: " + joined(missing);
    if (!leadingOut.empty()) return "links out of the folder: " + joined(leadingOut);
    if (!wrongSize.empty()) return "wrong size: " + joined(wrongSize);
    if (!damaged.empty()) return "damaged: " + joined(damaged);
    return std::nullopt;
}

// A hard link shares the file with every other name it has, which may lie
// outside the chosen folder and change after the check: only a file with
// no other name is linked, anything else is copied.
void placeFile(const fs::path& source, const fs::path& target, const std::stop_token& stop,
               const std::function<void(std::uint64_t)>& copied) {
    struct ::stat info {};
    if (::stat(source.c_str(), &info) == 0 && info.st_nlink == 1) {
        std::error_code linked;
        fs::create_hard_link(source, target, linked);
        if (!linked) return;
    }
    platform::files::copyFile(source, target, stop, copied);
}

// The bytes the copies of `checked` need in `staging`: a file with one
// name on the same file system is linked and needs none.
std::uint64_t bytesToCopy(const fs::path& staging, const std::vector<Checked>& checked) {
    struct ::stat there {};
    const bool known = ::stat(staging.c_str(), &there) == 0;
    std::uint64_t bytes = 0;
    for (const Checked& file : checked) {
        struct ::stat info {};
        if (::stat(file.source.c_str(), &info) != 0) continue;
        if (known && info.st_dev == there.st_dev && info.st_nlink == 1) continue;
        bytes += static_cast<std::uint64_t>(info.st_size);
    }
    return bytes;
}

// Whether the loader would take the weights file: its header within
// bounds, every data type one it reads, each tensor's bytes its shape's,
// no two tensors sharing bytes.
bool loadsAsSafetensors(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct ::stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 8) {
        ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) return false;
    bool loads = true;
    try {
        (void)MLXCommon::parseSafeTensorsHeader(
            std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(mapped), size), path);
    } catch (const MLXCommon::SafeTensorsError&) {
        loads = false;
    }
    ::munmap(mapped, size);
    return loads;
}

// The loaders read their settings and vocabularies as JSON; a file that
// is not would fail them on the first recording.
bool parsesAsJSON(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    return nlohmann::json::accept(in);
}

// Links or copies the checked files into `staging`, then checks the copies'
// sizes and digests, which are what will be used. `placed` hears the bytes
// in place so far, of every file.
std::optional<std::string> copyInto(const fs::path& staging, const std::vector<Checked>& checked,
                                    const std::stop_token& stop,
                                    const std::function<void(std::int64_t)>& placed) {
    std::int64_t before = 0;
    std::vector<std::string> wrongSize;
    std::vector<std::string> wrongHash;
    std::vector<std::string> damaged;
    for (const Checked& file : checked) {
        if (stop.stop_requested()) throw platform::CancellationError();
        const fs::path target = staging / file.expected->path;
        platform::files::createOwnerOnlyDirectories(target.parent_path());
        const std::int64_t size = sizeOf(file.source);
        placeFile(file.source, target, stop, [&](std::uint64_t copied) {
            placed(before + static_cast<std::int64_t>(copied));
        });
        before += std::max<std::int64_t>(size, 0);
        placed(before);
        if (sizeOf(target) != size || (file.expected->size && size != *file.expected->size)) {
            wrongSize.push_back(file.expected->path);
            continue;
        }
        if ((endsWith(file.expected->path, ".safetensors") && !loadsAsSafetensors(target)) ||
            (endsWith(file.expected->path, ".json") && !parsesAsJSON(target))) {
            damaged.push_back(file.expected->path);
            continue;
        }
        if (file.expected->sha256) {
            const auto digest = AudioCommon::HuggingFaceDownloader::fileSHA256(target);
            if (!digest || *digest != *file.expected->sha256)
                wrongHash.push_back(file.expected->path);
        }
    }
    if (!wrongSize.empty()) return "wrong size: " + joined(wrongSize);
    if (!damaged.empty()) return "damaged: " + joined(damaged);
    if (!wrongHash.empty()) return "wrong hash: " + joined(wrongHash);
    return std::nullopt;
}

// What the item says of a copy the file system refused: our words for a
// drive that is gone, full or read-only, the system's text for the log.
std::string copyFailure(const std::exception& error) {
    importLog().error("a model folder could not be copied: {}",
                      platform::pub(platform::files::logDescription(error).value_or("")));
    const auto reason = platform::files::failureReason(error);
    return reason ? "couldn\u2019t copy: " + *reason : std::string("couldn\u2019t copy");
}

// Puts the staged folder in the model's place; an older folder there is
// moved aside first and put back when the move fails.
void swapIn(const fs::path& staging, const fs::path& target) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(target, error))) {
        fs::rename(staging, target);
        return;
    }
    const fs::path aside = target.parent_path() / ("." + target.filename().string() + ".replaced-" +
                                                   platform::crypto::randomUUID());
    fs::rename(target, aside);
    try {
        fs::rename(staging, target);
    } catch (...) {
        std::error_code ignored;
        fs::rename(aside, target, ignored);
        throw;
    }
    fs::remove_all(aside, error);
}

bool isPublisherWeights(const std::string& name) {
    return name == "model.safetensors" ||
           (name.starts_with("model-") && endsWith(name, ".safetensors"));
}

// The publisher's files in a candidate folder: the voice detector's one
// file, the files the source names when it names them (a release's own
// layout), else the companions and the weights; each a regular file whose
// real place is inside `chosen`.
std::optional<std::vector<AudioCommon::CheckpointConversion::SourceFile>> publisherFiles(
    const fs::path& candidate, const fs::path& chosen,
    const SpeechModels::PublisherSource& source) {
    if (!isDirectory(candidate)) return std::nullopt;
    std::error_code error;
    auto confined = [&](const fs::path& path) { return regularFile(chosen, path).has_value(); };
    std::vector<AudioCommon::CheckpointConversion::SourceFile> files;
    if (source.kind == AudioCommon::CheckpointKind::voiceActivity) {
        const std::string& name = SpeechModelConversion::voiceActivityFile();
        if (!confined(candidate / name)) return std::nullopt;
        files.push_back({name, std::nullopt, std::nullopt});
        return files;
    }
    // A source that names its files takes those, with what it pins of them.
    if (!source.files.empty()) {
        for (const auto& pinned : source.files) {
            if (!confined(candidate / pinned.path)) return std::nullopt;
            files.push_back({pinned.path, pinned.size, pinned.sha256});
        }
        return files;
    }
    for (const std::string& name : SpeechModelConversion::companionFiles()) {
        if (!confined(candidate / name)) return std::nullopt;
        files.push_back({name, std::nullopt, std::nullopt});
    }
    std::vector<std::string> weights;
    for (const auto& item : fs::directory_iterator(candidate, error)) {
        const std::string name = item.path().filename().string();
        if (!isPublisherWeights(name)) continue;
        // A weights file that leaves the folder makes the set unusable.
        if (!confined(item.path())) return std::nullopt;
        weights.push_back(name);
    }
    if (weights.empty()) return std::nullopt;
    // Shards with their index, as the download keeps them, else one whole
    // file; never both, which would hold every tensor twice.
    const bool whole =
        std::find(weights.begin(), weights.end(), "model.safetensors") != weights.end();
    const bool indexed = confined(candidate / "model.safetensors.index.json");
    const bool shards = weights.size() > (whole ? 1u : 0u);
    if (shards && (indexed || !whole)) {
        std::erase(weights, std::string("model.safetensors"));
        if (indexed) weights.push_back("model.safetensors.index.json");
    } else {
        weights = {"model.safetensors"};
    }
    std::sort(weights.begin(), weights.end());
    for (const std::string& name : weights) files.push_back({name, std::nullopt, std::nullopt});
    return files;
}

// Where a publisher's files for the source may lie under the chosen folder.
std::vector<fs::path> publisherCandidates(const fs::path& folder,
                                          const SpeechModels::PublisherSource& source) {
    const std::string& repository = source.repository;
    const std::string publisher = repository.substr(0, repository.find('/'));
    const std::string name = repository.substr(repository.find('/') + 1);
    std::vector<fs::path> candidates{folder / repository, folder / name, folder};
    // The voice activity model's data folder in the publisher's unpacked
    // package and in a copy of its repository.
    if (source.kind == AudioCommon::CheckpointKind::voiceActivity)
        for (const fs::path& root : {folder, folder / name})
            for (const char* data : {"silero_vad/data", "src/silero_vad/data"})
                candidates.push_back(root / data);
    // The hub's own cache: models--<publisher>--<name>/snapshots/<revision>.
    std::error_code error;
    const fs::path snapshots = folder / ("models--" + publisher + "--" + name) / "snapshots";
    for (const auto& entry : fs::directory_iterator(snapshots, error))
        if (entry.is_directory(error)) candidates.push_back(entry.path());
    return candidates;
}

SpeechModelItem convertEntry(const fs::path& folder, const Entry& entry, const fs::path& cache,
                             const SpeechModelConversion::Converter& convert,
                             const std::function<void(const SpeechModelItem&)>& changed,
                             const std::stop_token& stop, SpeechModelItem item) {
    for (const fs::path& candidate : publisherCandidates(folder, *entry.model.source)) {
        const auto files = publisherFiles(candidate, folder, *entry.model.source);
        if (!files) continue;
        const auto request =
            SpeechModelConversion::request(entry.model, candidate, *files, std::nullopt, cache);
        SpeechModelConversion::convert(
            convert, request, item,
            [&] {
                if (changed) changed(item);
            },
            stop);
        return item;
    }
    item.state = SpeechModelItem::State::absent;
    item.result = "not in this folder";
    return item;
}

// A converted folder this app loads as it is: its manifest names this
// model's publisher and this converter, and every file it lists is there at
// its size. A flat folder matches any model whose file names are all shared
// (the voice detector's are), so another model's folder, or one an older
// converter made, must not be taken for this one and put in its place.
bool usableConversion(const fs::path& root, const SpeechModels::Model& model) {
    const auto manifest = AudioCommon::readConversionManifest(root);
    return manifest && manifest->sourceRepository == model.source->repository &&
           AudioCommon::isCompleteConversion(root,
                                             AudioCommon::converterVersion(model.source->kind));
}

SpeechModelItem placeEntry(const fs::path& folder, const Entry& entry,
                           const std::vector<Entry>& all, const fs::path& cache,
                           const std::stop_token& stop,
                           const SpeechModelConversion::Converter& convert,
                           const std::function<void(const SpeechModelItem&)>& changed);

// Nothing is taken through a link out of the chosen folder; one that leads
// to the model's own folder is named, so that the user can choose the
// folder it leads to instead.
SpeechModelItem importEntry(const fs::path& folder, const Entry& entry,
                            const std::vector<Entry>& all, const fs::path& cache,
                            const std::stop_token& stop,
                            const SpeechModelConversion::Converter& convert,
                            const std::function<void(const SpeechModelItem&)>& changed) {
    SpeechModelItem item = placeEntry(folder, entry, all, cache, stop, convert, changed);
    if (item.state != SpeechModelItem::State::absent) return item;
    if (const auto linked = linkedOutFolder(folder, entry)) {
        item.state = SpeechModelItem::State::failed;
        item.result =
            "links out of the folder: " + *linked + "; choose the folder it leads to instead";
    }
    return item;
}

SpeechModelItem placeEntry(const fs::path& folder, const Entry& entry,
                           const std::vector<Entry>& all, const fs::path& cache,
                           const std::stop_token& stop,
                           const SpeechModelConversion::Converter& convert,
                           const std::function<void(const SpeechModelItem&)>& changed) {
    SpeechModelItem item = SpeechModelSource::itemFor(entry.model);
    auto root = locate(folder, entry, all);
    // A converted model is copied as it is; the publisher's files are converted.
    if (entry.model.source && (!root || !usableConversion(*root, entry.model)))
        return convertEntry(folder, entry, cache, convert, changed, stop, std::move(item));
    if (!root) {
        item.state = SpeechModelItem::State::absent;
        item.result = "not in this folder";
        return item;
    }
    item.state = SpeechModelItem::State::failed;
    std::vector<Checked> checked;
    if (auto problem = check(folder, *root, entry, checked)) {
        item.result = std::move(*problem);
        return item;
    }
    std::int64_t bytes = 0;
    for (const Checked& file : checked) bytes += std::max<std::int64_t>(sizeOf(file.source), 0);
    const fs::path target = SpeechModels::folder(entry.model, cache);
    try {
        platform::files::createOwnerOnlyDirectories(target.parent_path());
        TemporaryTree staging(target.parent_path() / ("." + target.filename().string() +
                                                      ".import-" + platform::crypto::randomUUID()));
        platform::files::createOwnerOnlyDirectories(staging.path());
        // A copy that cannot fit would fill the disk for nothing.
        const std::uint64_t needed = bytesToCopy(staging.path(), checked);
        if (const auto available =
                platform::files::SystemFreeSpace().availableBytes(staging.path());
            available && needed > *available) {
            item.result =
                "Not enough free space: " +
                AudioCommon::spaceText(static_cast<std::int64_t>(needed), true) + " needed, " +
                AudioCommon::spaceText(static_cast<std::int64_t>(*available), false) + " free";
            return item;
        }
        // The copy shows its bytes as a download does.
        SpeechModelItem copying = item;
        copying.state = SpeechModelItem::State::working;
        copying.totalBytes = bytes;
        if (changed) changed(copying);
        const auto placed = [&](std::int64_t bytes) {
            copying.bytesWritten = bytes;
            if (changed) changed(copying);
        };
        if (auto problem = copyInto(staging.path(), checked, stop, placed)) {
            item.result = std::move(*problem);
            return item;
        }
        if (stop.stop_requested()) throw platform::CancellationError();
        swapIn(staging.path(), target);
        staging.release();
    } catch (const fs::filesystem_error& error) {
        item.result = copyFailure(error);
        return item;
    } catch (const platform::files::FileError& error) {
        item.result = copyFailure(error);
        return item;
    }
    item.state = SpeechModelItem::State::installed;
    item.result = "installed";
    item.totalBytes = bytes;
    item.bytesWritten = bytes;
    return item;
}

}  // namespace

std::vector<Entry> entries(const std::vector<SpeechModels::Model>& models) {
    std::vector<Entry> list;
    for (const SpeechModels::Model& model : models) {
        Entry entry{model, {}};
        for (const std::string& path : model.files) entry.files.push_back({path, {}, {}});
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<SpeechModelItem> importFolder(const fs::path& folder, const std::vector<Entry>& all,
                                          const fs::path& cache, std::stop_token stop,
                                          const SpeechModelConversion::Converter& convert,
                                          const ItemReport& report) {
    std::vector<SpeechModelItem> items;
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (stop.stop_requested()) throw platform::CancellationError();
        items.push_back(importEntry(folder, all[index], all, cache, stop, convert,
                                    [&](const SpeechModelItem& item) {
                                        if (report) report(index, item);
                                    }));
        // What is done stays known if the rest is stopped.
        if (report) report(index, items.back());
    }
    return items;
}

}  // namespace Orvo::SpeechModelImport
