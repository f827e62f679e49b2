#pragma once
// The speech models that come from their publishers and are converted on
// this computer: which of the publisher's files to fetch, checked against
// what the catalogue pins, and the conversion of those files into the
// model's folder with its progress and outcome on the model's item.
// Blocking calls for a worker thread.

#include "AudioCommon/CheckpointConversion.h"
#include "AudioCommon/RepoManifest.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace Orvo::SpeechModelConversion {

// Runs one conversion (the speech engine's); throws what the converter
// throws, platform::CancellationError once stopped.
using Converter =
    std::function<void(const AudioCommon::CheckpointConversion& request,
                       const AudioCommon::ConversionProgress& progress, std::stop_token stop)>;

// The configuration and tokenizer files every converted model needs from
// its publisher beside the weights.
const std::vector<std::string>& companionFiles();

// The archive to fetch for a source pinned to a package release: one file
// named as the address ends, with the pinned size and hash and the address
// itself. Why it cannot be fetched, or none: an address that is not https
// (plain http only to this machine) or does not end in a file name, a
// member without a file name.
std::optional<std::string> packageFiles(
    const OrvoCapture::SpeechModels::PublisherSource::Package& package,
    std::vector<AudioCommon::RepoFile>& files);

// The voice activity detector's model as its publisher's package holds it.
const std::string& voiceActivityFile();

// The files to fetch from the publisher's listing: the pinned ones when the
// source pins them, else the weights (the numbered shards with their index
// when it lists them, else one "model.safetensors") and the companion files. Why the
// listing cannot be used in a few words, or none: another revision than
// the pinned one, a file missing from it, or listed with another size or
// hash than pinned.
std::optional<std::string> selectFiles(const OrvoCapture::SpeechModels::PublisherSource& source,
                                       const AudioCommon::RepoManifest& listing,
                                       std::vector<AudioCommon::RepoFile>& files);

// The publisher's files of a converted model lying in `folder`, with the
// sizes and hashes known of them, turned into the request for its folder
// in the cache.
AudioCommon::CheckpointConversion request(
    const OrvoCapture::SpeechModels::Model& model, const std::filesystem::path& folder,
    const std::vector<AudioCommon::CheckpointConversion::SourceFile>& files,
    const std::optional<std::string>& revision, const std::filesystem::path& cache);

// The item's name for the user: "Speech recognizer · Qwen3-ASR 0.6B · 8-bit",
// "Voice detection · Silero VAD 6.3".
std::string itemName(const OrvoCapture::SpeechModels::Model& model);
// What the headline says is converted: "the speech recognizer"; empty for a
// model that is not converted here.
std::string convertedWhat(const OrvoCapture::SpeechModels::Model& model);

// Converts, the item working with its fraction while it runs (each change
// told through `changed`), then installed or failed with the cause in
// words. Throws platform::CancellationError once stopped, with nothing of
// the conversion left.
void convert(const Converter& converter, const AudioCommon::CheckpointConversion& request,
             OrvoUI::Model::SpeechModelItem& item, const std::function<void()>& changed,
             std::stop_token stop);

}  // namespace Orvo::SpeechModelConversion
