#pragma once
// The fixed catalogue of the on-device speech models: for each the hub
// repository and the files that must lie in its cache folder before a
// recording may use it; which models a recording needs, which are missing or
// cannot run in this build, their names for the user, and removal of the
// downloaded ones. Stateless; every function reads the file system and is
// safe from any thread.

#include "AudioCommon/CheckpointConversion.h"
#include "OrvoCapture/DiarizerMode.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvoCapture::SpeechModels {

// Where a model that is converted on this computer comes from: its
// publisher's repository, and what of it may be pinned. A pinned revision
// or file refuses a listing or a body that disagrees; where nothing is
// pinned, the revision the hub names for main and the sizes and hashes of
// its listing are taken, and the conversion's manifest records them.
struct PublisherSource {
    struct File {
        std::string path;
        std::optional<std::int64_t> size;
        std::optional<std::string> sha256;  // 64 lower-case hex characters

        bool operator==(const File&) const = default;
    };

    std::string repository;  // "publisher/repository"
    // The commit id, when pinned.
    std::optional<std::string> revision;
    // Every file to fetch, when pinned; otherwise the weights (one file or
    // the shards with their index) and the configuration and tokenizer
    // files are taken from the listing.
    std::vector<File> files;
    AudioCommon::CheckpointKind kind = AudioCommon::CheckpointKind::recognizer;
    // The decoder's width in the converted model, as its id names it.
    int bits = 8;
    // For the user: "Qwen3-ASR 0.6B".
    std::string label;

    // A release the publisher puts on a package index, pinned, which the
    // model is fetched from instead of the hub: the archive (its address,
    // size and SHA-256 as the index reports them) and the one member taken
    // out of it and converted, with that member's own size and SHA-256.
    struct Package {
        std::string url;
        std::int64_t size = 0;
        std::string sha256;
        std::string member;  // the path inside the archive
        std::int64_t memberSize = 0;
        std::string memberSha256;

        bool operator==(const Package&) const = default;
    };
    std::optional<Package> package{};

    bool operator==(const PublisherSource&) const = default;
};

struct Model {
    std::string id;                  // "account/repository"
    std::vector<std::string> files;  // relative to the model's folder
    // Models converted from their publisher's files; the folder then holds
    // the conversion's manifest too.
    std::optional<PublisherSource> source{};

    std::string displayName() const;

    bool operator==(const Model&) const = default;
};

// The file lists come from the loaders that read them.
const Model& asr();
const Model& vad();
const Model& diarizer();
const Model& finalDiarizer();
const Model& denoiser();
const Model& rnnoise();
// asr, vad, diarizer, finalDiarizer.
const std::vector<Model>& all();
// Publishers' models the app does not load itself: the large recognizer,
// the forced aligner and the translation model.
const Model& largeAsr();
const Model& forcedAligner();
const Model& translator();

// The publisher's files of a converted model, downloaded or found, before
// the conversion: the source repository's own folder in the cache.
std::filesystem::path sourceFolder(const PublisherSource& source,
                                   const std::filesystem::path& cache);

// The folder holding one folder per repository: the speech cache base (the
// first of QWEN3_CACHE_DIR and QWEN3_ASR_CACHE_DIR that is not blank, else
// the user's cache folder) followed by "tamrix-speech/models".
std::filesystem::path cacheDirectory(const std::map<std::string, std::string>& environment);
std::filesystem::path folder(const Model& model, const std::filesystem::path& cache);

// The speaker engine a recording runs for the one chosen: the compatibility
// engine's live speakers come from the streaming network, which this build
// cannot run (`runnable`), so a recording with that choice runs the standard
// engine instead of asking for a model no download can bring.
OrvoUI::Model::SpeakerEngine runnableEngine(OrvoUI::Model::SpeakerEngine engine);
// The models a recording with that engine needs (of the engine it runs).
std::vector<Model> capture(OrvoUI::Model::SpeakerEngine engine, DiarizerMode diarizer);
// Noise filter and background-voice diarizer, as chosen. Echo removal is
// the adaptive filter alone, which needs no model files.
std::vector<Model> frontEnd(const OrvoUI::Model::CaptureFrontEnd& frontEnd);

// Whether this build has a backend that runs the model at all.
bool runnable(const Model& model);
// The ids of the models that are not complete on disk or that this build
// cannot run, in the order given. A file counts only as a regular file
// (never a symbolic link) with a size above 0; a converted model counts
// only with its conversion's manifest complete, written by the current
// converter.
std::vector<std::string> missing(const std::vector<Model>& models,
                                 const std::filesystem::path& cache);
// The ids of the models this build cannot run, whatever is on disk.
std::vector<std::string> unavailable(const std::vector<Model>& models);
bool rnnoiseInstalled(const std::filesystem::path& cache);

// One name per distinct display name, in order of first appearance.
std::vector<std::string> displayNames(const std::vector<std::string>& ids);

// Whether the array library needs a GPU kernel library file here; the CPU
// build has none to look for.
bool kernelLibraryRequired();
// ORVO_METALLIB_PATH naming an existing file, else "mlx.metallib",
// "Resources/mlx.metallib" or "Resources/default.metallib" beside the
// executable (links resolved).
bool metallibPresent(const std::optional<std::filesystem::path>& executable,
                     const std::map<std::string, std::string>& environment);

// Deletes every catalogue model's folder and the publishers' files kept for
// a conversion, then account folders left empty,
// and answers the bytes of the regular files removed. Links are neither
// followed nor counted: a link is removed, never what it points to.
std::int64_t removeDownloaded(const std::filesystem::path& cache);

// Deletes what an import or a replacement cut short (the app killed or the
// computer off mid-copy) left beside the catalogue models' folders: hidden
// ".<folder>.import-…" and ".<folder>.replaced-…" folders in which nothing
// has changed for `quiet` (a copy under way changes its file all along).
// Answers the bytes of the regular files removed.
std::int64_t removeImportLeftovers(const std::filesystem::path& cache, std::chrono::seconds quiet);

// What a setup leaves in the cache until its model is in place: the
// partial downloads in each catalogue model's ".incomplete", the
// publishers' files fetched for a conversion not yet done, and what an
// import cut short left beside the models' folders. Their bytes, links
// neither followed nor counted.
std::int64_t setupFileBytes(const std::filesystem::path& cache);

// Deletes the partial downloads and the publishers' files, folder by
// folder, except where a setup or a file transfer of any process holds its
// lock (SpeechSetupHold); the models in place stay, and so do the import
// leftovers, which removeImportLeftovers takes once quiet. A folder found
// free stays locked until it is gone, so a setup that starts meanwhile
// waits and keeps what it writes; `removing` is told each one just before
// it goes. Answers the bytes of the regular files removed.
std::int64_t removeSetupFiles(
    const std::filesystem::path& cache,
    const std::function<void(const std::filesystem::path&)>& removing = {});

}  // namespace OrvoCapture::SpeechModels
