#include "OrvoCapture/SpeechModels.h"

#include "AudioCommon/ConversionManifest.h"
#include "AudioCommon/ModelCache.h"
#include "AudioCommon/RangedDownload.h"
#include "OrvoCapture/FileListing.h"
#include "OrvoCapture/SpeechSetupHold.h"
#include "OrvoPipeline/RNNoiseModel.h"
#include "Text/Text.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

namespace OrvoCapture::SpeechModels {
namespace fs = std::filesystem;
namespace {

// The catalogue is read without the speech engine, which lives in a module
// loaded only for a model; each list is the one its loader reads, which the
// catalogue's tests check against the loaders themselves.
constexpr const char* asrId = "kestrova/Qwen3-ASR-0.6B-MLX-8bit";
constexpr const char* vadId = "kestrova/Silero-VAD-v6.2.1-MLX";
constexpr const char* sortformerId = "kestrova/Sortformer-Diarization-CoreML";
constexpr const char* community1Id = "kestrova/Pyannote-Community-1-CoreML";
// Downloaded by earlier versions; echo removal now reads no files, and the
// folder is only removed.
constexpr const char* echoCancellerId = "kestrova/Ambrel-v1.4-AEC-200K-CoreML";
constexpr const char* denoiserId = "kestrova/DeepFilterNet3-MLX";
constexpr const char* rnnoiseId = "xiph/RNNoise-v0.2";
constexpr const char* largeAsrId = "kestrova/Qwen3-ASR-1.7B-MLX-8bit";
constexpr const char* alignerId = "kestrova/Qwen3-ForcedAligner-0.6B-8bit";
constexpr const char* translatorId = "kestrova/M2M100-418M";

// What the recognizer's and the aligner's loaders read, as the converter
// writes it, with the conversion's manifest.
const std::vector<std::string>& convertedQwenFiles() {
    static const std::vector<std::string> files{
        "config.json",       "conversion.json",       "merges.txt",
        "model.safetensors", "tokenizer_config.json", "vocab.json"};
    return files;
}

// No revision or hash is pinned yet: the hub's main and its listing decide,
// and the manifest records what was converted.
PublisherSource publisher(std::string repository, AudioCommon::CheckpointKind kind, int bits,
                          std::string label) {
    return {std::move(repository), std::nullopt, {}, kind, bits, std::move(label)};
}

std::optional<std::string> environmentValue(const std::map<std::string, std::string>& environment,
                                            const std::string& key) {
    auto found = environment.find(key);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

// A model file: a regular file of its own (not a link to one) with content.
bool presentFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status)) return false;
    const auto size = fs::file_size(path, error);
    return !error && size > 0;
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

const std::vector<Model>& removable() {
    static const std::vector<Model> models = [] {
        std::vector<Model> list{Model{echoCancellerId, {}}, denoiser(), rnnoise()};
        list.insert(list.end(), all().begin(), all().end());
        list.insert(list.end(), {largeAsr(), forcedAligner()});
        return list;
    }();
    return models;
}

}  // namespace

std::string Model::displayName() const {
    if (id == asr().id) return "Speech recognition";
    if (id == vad().id) return "Voice detection";
    if (id == diarizer().id || id == finalDiarizer().id) return "Speaker detection";
    if (id == largeAsr().id) return "Speech recognition";
    if (id == forcedAligner().id) return "Word timing";
    if (id == translator().id) return "Translation";
    if (id == denoiser().id || id == rnnoise().id) return "Noise filter";
    return "Speech component";
}

const Model& asr() {
    static const Model model{
        asrId, convertedQwenFiles(),
        publisher("Qwen/Qwen3-ASR-0.6B", AudioCommon::CheckpointKind::recognizer, 8,
                  "Qwen3-ASR 0.6B")};
    return model;
}

const Model& largeAsr() {
    static const Model model{
        largeAsrId, convertedQwenFiles(),
        publisher("Qwen/Qwen3-ASR-1.7B", AudioCommon::CheckpointKind::recognizer, 8,
                  "Qwen3-ASR 1.7B")};
    return model;
}

const Model& forcedAligner() {
    static const Model model{
        alignerId,
        [] {
            std::vector<std::string> files = convertedQwenFiles();
            files.push_back("quantize_config.json");
            return files;
        }(),
        publisher("Qwen/Qwen3-ForcedAligner-0.6B", AudioCommon::CheckpointKind::forcedAligner, 8,
                  "Qwen3-ForcedAligner 0.6B")};
    return model;
}

const Model& translator() {
    // Its converter is the translator's own; the entry names its source.
    static const Model model{translatorId,
                             {},
                             publisher("facebook/m2m100_418M",
                                       AudioCommon::CheckpointKind::translator, 8, "M2M100 418M")};
    return model;
}

fs::path sourceFolder(const PublisherSource& source, const fs::path& cache) {
    return cache / source.repository;
}

const Model& vad() {
    // Converted from the ONNX model in the publisher's own release on the
    // package index, pinned as the index lists the wheel; its float
    // weights stay float.
    static const Model model{
        vadId, {"conversion.json", "model.safetensors"}, [] {
            constexpr auto kind = AudioCommon::CheckpointKind::voiceActivity;
            PublisherSource source = publisher("snakers4/silero-vad", kind, 0, "Silero VAD 6.3");
            source.package = PublisherSource::Package{
                "https://files.pythonhosted.org/packages/45/e4/"
                "5b8e7edbd7dd64c56a5f2b6794cef3479a9cf6953cd369386a94e5a45f21/"
                "silero_vad-6.3-py3-none-any.whl",
                7169709,
                "4ac390372ab796e13051684f3f61bb87e2ee49ed947626285f4d55a19e6a3b90",
                "silero_vad/data/silero_vad.onnx",
                2204103,
                "f6f4407b41e05e277e7f5cfd9b9ae957b1dfe763c6076a934734c0b448e09b31"};
            return source;
        }()};
    return model;
}

const Model& diarizer() {
    static const Model model{sortformerId,
                             {"config.json", "Sortformer_streaming.mlmodelc/coremldata.bin",
                              "Sortformer_streaming.mlmodelc/model0/model.mil",
                              "Sortformer_streaming.mlmodelc/model0/weights/0-weight.bin",
                              "Sortformer_streaming.mlmodelc/model1/model.mil",
                              "Sortformer_streaming.mlmodelc/model1/weights/1-weight.bin"}};
    return model;
}

const Model& finalDiarizer() {
    // The segmentation and embedding networks with their PLDA, converted
    // from the publisher's repository; its files are named, their revision
    // and hashes taken from the hub's listing as for the recognizer.
    static const Model model{
        community1Id,
        {"config.json", "conversion.json", "plda.safetensors",
         "segmentation.mlmodelc/model.safetensors", "embedding.mlmodelc/model.safetensors"},
        PublisherSource{"pyannote/speaker-diarization-community-1",
                        std::nullopt,
                        {{"segmentation/pytorch_model.bin", std::nullopt, std::nullopt},
                         {"embedding/pytorch_model.bin", std::nullopt, std::nullopt},
                         {"plda/xvec_transform.npz", std::nullopt, std::nullopt},
                         {"plda/plda.npz", std::nullopt, std::nullopt}},
                        AudioCommon::CheckpointKind::speakers,
                        0,
                        "pyannote community-1"}};
    return model;
}

const Model& denoiser() {
    // The publisher's release: its settings and its best checkpoint, by
    // path only; their sizes and hashes come from the listing.
    static const Model model = [] {
        PublisherSource source =
            publisher("DeepFilterNet/DeepFilterNet3", AudioCommon::CheckpointKind::denoiser, 0,
                      "DeepFilterNet3");
        source.files = {{"config.ini", std::nullopt, std::nullopt},
                        {"checkpoints/model_120.ckpt.best", std::nullopt, std::nullopt}};
        // The manifest is listed like the other converted models' own: a
        // folder brought without it would be copied and then never loaded.
        return Model{denoiserId,
                     {"conversion.json", "model.safetensors", "auxiliary.npz"},
                     std::move(source)};
    }();
    return model;
}

const Model& rnnoise() {
    static const Model model{rnnoiseId, {std::string(OrvoPipeline::RNNoiseModel::fileName)}};
    return model;
}

const std::vector<Model>& all() {
    static const std::vector<Model> models{asr(), vad(), diarizer(), finalDiarizer()};
    return models;
}

fs::path cacheDirectory(const std::map<std::string, std::string>& environment) {
    return AudioCommon::HuggingFaceDownloader::cacheRoot(environment) / "models";
}

// Where the downloader writes and its loaders read (the cache folder is
// the root's "models"), so a model counts as installed exactly when they
// would find it.
fs::path folder(const Model& model, const fs::path& cache) {
    if (auto legacy =
            AudioCommon::HuggingFaceDownloader::legacyModelFolder(model.id, cache.parent_path()))
        return *legacy;
    return cache / model.id;
}

OrvoUI::Model::SpeakerEngine runnableEngine(OrvoUI::Model::SpeakerEngine engine) {
    if (engine == OrvoUI::Model::SpeakerEngine::hybrid && !runnable(diarizer()))
        return OrvoUI::Model::SpeakerEngine::unified;
    return engine;
}

std::vector<Model> capture(OrvoUI::Model::SpeakerEngine engine, DiarizerMode mode) {
    if (runnableEngine(engine) == OrvoUI::Model::SpeakerEngine::unified)
        return {asr(), vad(), finalDiarizer()};
    if (mode == DiarizerMode::hybrid) return all();
    std::vector<Model> models;
    for (const Model& model : all()) {
        if (!(model == finalDiarizer())) models.push_back(model);
    }
    return models;
}

std::vector<Model> frontEnd(const OrvoUI::Model::CaptureFrontEnd& choice) {
    using OrvoUI::Model::NoiseFilter;
    std::vector<Model> models;
    if (choice.noiseFilter == NoiseFilter::deepFilterNet) models.push_back(denoiser());
    if (choice.noiseFilter == NoiseFilter::rnnoise) models.push_back(rnnoise());
    if (choice.dropBackground && choice.speakerEngine == OrvoUI::Model::SpeakerEngine::hybrid) {
        models.push_back(finalDiarizer());
    }
    return models;
}

bool runnable(const Model& model) {
    // The streaming speaker network exists only compiled for another
    // platform's runner; no backend here runs it. The translation model's
    // conversion is not the speech engine's.
    return model.id != sortformerId && model.id != translatorId;
}

std::vector<std::string> missing(const std::vector<Model>& models, const fs::path& cache) {
    std::vector<std::string> ids;
    for (const Model& model : models) {
        const fs::path root = folder(model, cache);
        const bool converted =
            !model.source || AudioCommon::isCompleteConversion(
                                 root, AudioCommon::converterVersion(model.source->kind));
        const bool complete =
            runnable(model) && converted &&
            std::all_of(model.files.begin(), model.files.end(),
                        [&](const std::string& f) { return presentFile(root / f); });
        if (!complete) ids.push_back(model.id);
    }
    return ids;
}

std::vector<std::string> unavailable(const std::vector<Model>& models) {
    std::vector<std::string> ids;
    for (const Model& model : models) {
        if (!runnable(model)) ids.push_back(model.id);
    }
    return ids;
}

bool rnnoiseInstalled(const fs::path& cache) {
    return missing({rnnoise()}, cache).empty();
}

std::vector<std::string> displayNames(const std::vector<std::string>& ids) {
    std::vector<std::string> names;
    for (const std::string& id : ids) {
        std::string name = "Speech component";
        const auto known = std::find_if(removable().begin(), removable().end(),
                                        [&](const Model& m) { return m.id == id; });
        if (known != removable().end()) {
            name = known->displayName();
        } else if (id.find("metallib") != std::string::npos) {
            name = "Speech engine files";
        }
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

bool kernelLibraryRequired() {
    return false;
}

bool metallibPresent(const std::optional<fs::path>& executable,
                     const std::map<std::string, std::string>& environment) {
    if (const auto path = environmentValue(environment, "ORVO_METALLIB_PATH")) {
        if (isFile(*path)) return true;
    }
    if (!executable) return false;
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(*executable, error);
    if (error) resolved = *executable;
    const fs::path base = resolved.parent_path();
    for (const char* candidate :
         {"mlx.metallib", "Resources/mlx.metallib", "Resources/default.metallib"}) {
        if (isFile(base / candidate)) return true;
    }
    return false;
}

// When anything in the tree last changed; now when it cannot be read.
fs::file_time_type lastChange(const fs::path& tree) {
    std::error_code error;
    fs::file_time_type newest = fs::last_write_time(tree, error);
    if (error) return fs::file_time_type::clock::now();
    for (fs::recursive_directory_iterator it(tree, error), end; !error && it != end;
         it.increment(error)) {
        const fs::file_time_type changed = fs::last_write_time(it->path(), error);
        if (error) return fs::file_time_type::clock::now();
        newest = std::max(newest, changed);
    }
    return error ? fs::file_time_type::clock::now() : newest;
}

namespace {

// Hidden ".<folder>.import-…" and ".<folder>.replaced-…" folders beside the
// catalogue models' folders.
std::vector<fs::path> importLeftovers(const fs::path& cache) {
    // The hidden names each account folder may hold, so that each folder is
    // listed once.
    std::map<fs::path, std::vector<std::string>> prefixes;
    for (const Model& model : removable()) {
        const fs::path target = folder(model, cache);
        const std::string name = "." + target.filename().string();
        auto& names = prefixes[target.parent_path()];
        names.push_back(name + ".import-");
        names.push_back(name + ".replaced-");
    }
    std::vector<fs::path> leftovers;
    for (const auto& [parent, names] : prefixes) {
        std::error_code error;
        for (fs::directory_iterator it(parent, error), end; !error && it != end;
             it.increment(error)) {
            const std::string entry = it->path().filename().string();
            std::error_code kind;
            if (std::any_of(names.begin(), names.end(),
                            [&](const std::string& prefix) { return entry.starts_with(prefix); }) &&
                it->is_directory(kind) && !it->is_symlink(kind))
                leftovers.push_back(it->path());
        }
    }
    return leftovers;
}

bool realFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

// The folders a download fills before its model is in place: each model
// folder's staging folder, and the publisher's files of a converted model.
// Only real folders: a link is not followed into what it names.
std::vector<fs::path> downloadSetupFolders(const fs::path& cache) {
    std::set<fs::path> folders;
    for (const Model& model : removable()) {
        folders.insert(folder(model, cache) /
                       std::string(AudioCommon::HuggingFaceDownloader::stagingFolderName));
        if (model.source) folders.insert(sourceFolder(*model.source, cache));
    }
    std::vector<fs::path> real;
    std::copy_if(folders.begin(), folders.end(), std::back_inserter(real), realFolder);
    return real;
}

bool changedWithin(const fs::path& tree, std::chrono::seconds quiet) {
    return fs::file_time_type::clock::now() - lastChange(tree) < quiet;
}

bool strictlyBelow(const fs::path& path, const fs::path& folder) {
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

// Removes the folder and then its parents left empty, up to the cache.
std::int64_t removeTree(const fs::path& tree, const fs::path& cache) {
    const std::int64_t bytes = regularFileBytes(tree);
    std::error_code error;
    fs::remove_all(tree, error);
    if (error) return 0;
    for (fs::path parent = tree.parent_path(); strictlyBelow(parent, cache);
         parent = parent.parent_path()) {
        if (!fs::is_empty(parent, error) || error || !fs::remove(parent, error)) break;
    }
    return bytes;
}

}  // namespace

std::int64_t removeImportLeftovers(const fs::path& cache, std::chrono::seconds quiet) {
    std::int64_t freed = 0;
    for (const fs::path& leftover : importLeftovers(cache)) {
        if (changedWithin(leftover, quiet)) continue;
        const std::int64_t bytes = regularFileBytes(leftover);
        std::error_code error;
        fs::remove_all(leftover, error);
        if (!error) freed += bytes;
    }
    return freed;
}

std::int64_t setupFileBytes(const fs::path& cache) {
    std::int64_t bytes = 0;
    for (const fs::path& tree : downloadSetupFolders(cache)) bytes += regularFileBytes(tree);
    for (const fs::path& leftover : importLeftovers(cache)) bytes += regularFileBytes(leftover);
    return bytes;
}

std::int64_t removeSetupFiles(const fs::path& cache,
                              const std::function<void(const fs::path&)>& removing) {
    std::int64_t freed = 0;
    for (const fs::path& tree : downloadSetupFolders(cache)) {
        // A model folder's staging folder is held by a setup of that model;
        // a publisher's files, by the conversion's setup, in their own.
        const fs::path setup =
            tree.filename() == AudioCommon::HuggingFaceDownloader::stagingFolderName
                ? tree.parent_path()
                : tree;
        SpeechSetupHold::whileFree(setup, tree, [&] {
            if (removing) removing(tree);
            freed += removeTree(tree, cache);
        });
    }
    return freed;
}

std::int64_t removeDownloaded(const fs::path& cache) {
    std::int64_t freed = removeImportLeftovers(cache, std::chrono::seconds(0));
    std::set<fs::path> parents;
    std::vector<fs::path> roots;
    for (const Model& model : removable()) {
        roots.push_back(folder(model, cache));
        if (model.source) roots.push_back(sourceFolder(*model.source, cache));
    }
    for (const fs::path& root : roots) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(root, error);
        if (error || !fs::exists(status)) continue;
        // A linked model folder is unlinked; what it points to stays.
        const std::int64_t bytes = fs::is_directory(status) ? regularFileBytes(root) : 0;
        fs::remove_all(root, error);
        if (!error) freed += bytes;
        parents.insert(root.parent_path());
    }
    for (const fs::path& parent : parents) {
        std::error_code error;
        if (fs::equivalent(parent, cache, error)) continue;
        if (fs::is_empty(parent, error) || error) {
            std::error_code ignored;
            fs::remove(parent, ignored);
        }
    }
    return freed;
}

}  // namespace OrvoCapture::SpeechModels
