#pragma once
// The fixed catalogue of the on-device speech models: for each the hub
// repository and the files that must lie in its cache folder before a
// recording may use it; which models a recording needs, which are missing or
// cannot run in this build, their names for the user, and removal of the
// downloaded ones. Stateless; every function reads the file system and is
// safe from any thread.

#include "OrvoCapture/DiarizerMode.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvoCapture::SpeechModels {

struct Model {
    std::string id;                  // "account/repository"
    std::vector<std::string> files;  // relative to the model's folder

    std::string displayName() const;

    bool operator==(const Model&) const = default;
};

// The file lists come from the loaders that read them.
const Model& asr();
const Model& vad();
const Model& diarizer();
const Model& finalDiarizer();
const Model& echoCanceller();
const Model& denoiser();
const Model& rnnoise();
// asr, vad, diarizer, finalDiarizer.
const std::vector<Model>& all();

// The folder holding one folder per repository: the speech cache base (the
// first of QWEN3_CACHE_DIR and QWEN3_ASR_CACHE_DIR that is not blank, else
// the user's cache folder) followed by "tamrix-speech/models".
std::filesystem::path cacheDirectory(const std::map<std::string, std::string>& environment);
std::filesystem::path folder(const Model& model, const std::filesystem::path& cache);

std::vector<Model> capture(OrvoUI::Model::SpeakerEngine engine, DiarizerMode diarizer);
// Echo canceller, noise filter, background-voice diarizer, as chosen.
std::vector<Model> frontEnd(const OrvoUI::Model::CaptureFrontEnd& frontEnd);

// Whether this build has a backend that runs the model at all.
bool runnable(const Model& model);
// The ids of the models that are not complete on disk or that this build
// cannot run, in the order given. A file counts only as a regular file
// (never a symbolic link) with a size above 0.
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

// Deletes every catalogue model's folder, then account folders left empty,
// and answers the bytes of the regular files removed. Links are neither
// followed nor counted: a link is removed, never what it points to.
std::int64_t removeDownloaded(const std::filesystem::path& cache);

}  // namespace OrvoCapture::SpeechModels
