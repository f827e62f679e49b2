/*
 * Chooses the files a speech model is made from, describes their conversion and runs it while
 * keeping a list item up to date. packageFiles handles a release archive and selectFiles a
 * repository listing; both fill `files` and return nothing on success, or the reason as text.
 * request joins the fetched files, their source and the target folder into one conversion, which
 * convert passes to the converter it is given. Fetching happens between these steps, outside this
 * code.
 */
#include "Orvo/SpeechModelConversion.h"

#include "Error/Error.h"
#include "Http/HttpError.h"
#include "Http/Url.h"

#include <algorithm>
#include <regex>

namespace Orvo::SpeechModelConversion {

namespace fs = std::filesystem;
namespace SpeechModels = OrvoCapture::SpeechModels;
using AudioCommon::RepoFile;
using OrvoUI::Model::SpeechModelItem;

namespace {

constexpr const char* singleWeights = "model.safetensors";
constexpr const char* shardIndex = "model.safetensors.index.json";

// regex_match needs the whole path to fit: "model-00001-of-00002.safetensors" does, while
// "model-1-of-2.safetensors" or a shard inside a subfolder does not.
bool isShard(const std::string& path) {
    static const std::regex shard("model-[0-9]{5}-of-[0-9]{5}\\.safetensors");
    return std::regex_match(path, shard);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

const std::vector<std::string>& companionFiles() {
    static const std::vector<std::string> files{"config.json", "merges.txt",
                                                "tokenizer_config.json", "vocab.json"};
    return files;
}

const std::string& voiceActivityFile() {
    static const std::string file = "silero_vad.onnx";
    return file;
}

std::optional<std::string> packageFiles(const SpeechModels::PublisherSource::Package& package,
                                        std::vector<RepoFile>& files) {
    files.clear();
    // The archive keeps the name the index gives it, which must be a plain
    // file name of the https address.
    const std::string name = package.url.substr(package.url.rfind('/') + 1);
    // An address that ends in "/a.tar?x=1" yields the name "a.tar?x=1" and is refused for its "?".
    // An address that ends in a slash yields an empty name.
    const bool plain = !name.empty() && name != "." && name != ".." &&
                       name.find_first_of("?#%\\") == std::string::npos;
    // https, or plain http only where the wire never leaves the machine.
    bool secure = false;
    // An address that originOf rejects leaves `secure` false and so ends in the same refusal as a
    // plain http one.
    try {
        const platform::http::Origin origin = platform::http::originOf(package.url);
        secure = origin.scheme == "https" ||
                 (origin.scheme == "http" && platform::http::isLoopbackHost(origin.host));
    } catch (const platform::http::HttpError&) {
    }
    if (!secure || !plain) return "the release\u2019s address is not a file to fetch";
    // A member such as "models/" ends in a slash and has an empty file name.
    if (fs::path(package.member).filename().empty()) return "the release names no file inside it";
    files.push_back({name, package.size, package.sha256, package.url});
    return std::nullopt;
}

// When a reason is returned, `files` may already hold part of the selection, so it is to be used
// only when the result is empty.
std::optional<std::string> selectFiles(const SpeechModels::PublisherSource& source,
                                       const AudioCommon::RepoManifest& listing,
                                       std::vector<RepoFile>& files) {
    files.clear();
    // Without a pinned revision whatever commit is listed passes.
    if (source.revision && listing.commit != source.revision)
        return "the hub lists another revision than " + *source.revision;
    std::vector<std::string> absent;
    std::vector<std::string> wrongSize;
    std::vector<std::string> wrongHash;
    // Pinned files are the complete selection; the companion files and the search for weights
    // apply only to a source that pins none.
    if (!source.files.empty()) {
        for (const auto& pinned : source.files) {
            const auto listed = listing.file(pinned.path);
            if (!listed) {
                absent.push_back(pinned.path);
                continue;
            }
            // A pin without a size or a hash skips that comparison. Mismatches are collected and
            // not returned at once, so the message can name all files concerned.
            if (pinned.size && listed->size != *pinned.size) wrongSize.push_back(pinned.path);
            if (pinned.sha256 && listed->sha256 != pinned.sha256) wrongHash.push_back(pinned.path);
            RepoFile file = *listed;
            // The pins are what the body is checked against.
            if (pinned.sha256) file.sha256 = pinned.sha256;
            files.push_back(std::move(file));
        }
    } else {
        for (const std::string& path : companionFiles()) {
            if (const auto listed = listing.file(path))
                files.push_back(*listed);
            else
                absent.push_back(path);
        }
        // Shards with their index, as the downloader keeps them, else the
        // one whole file.
        std::vector<RepoFile> shards;
        for (const RepoFile& file : listing.files)
            if (isShard(file.path)) shards.push_back(file);
        const auto index = listing.file(shardIndex);
        const auto single = listing.file(singleWeights);
        // Both parts are needed: shards without their index, or an index without shards, fall
        // through to the single file.
        if (index && !shards.empty()) {
            files.insert(files.end(), shards.begin(), shards.end());
            files.push_back(*index);
        } else if (single) {
            files.push_back(*single);
        } else {
            // Neither form was found; the single file's name stands for the weights in the
            // message.
            absent.push_back(singleWeights);
        }
    }
    // Only one kind of problem is reported, in this order: missing files, then sizes, then hashes.
    if (!absent.empty()) return "not in " + source.repository + ": " + joined(absent);
    if (!wrongSize.empty()) return "the hub lists another size: " + joined(wrongSize);
    if (!wrongHash.empty()) return "the hub lists another hash: " + joined(wrongHash);
    return std::nullopt;
}

// model.source must be set, as it is read here without a test.
AudioCommon::CheckpointConversion request(
    const SpeechModels::Model& model, const fs::path& folder,
    const std::vector<AudioCommon::CheckpointConversion::SourceFile>& files,
    const std::optional<std::string>& revision, const fs::path& cache) {
    AudioCommon::CheckpointConversion conversion;
    conversion.kind = model.source->kind;
    conversion.source = folder;
    conversion.files = files;
    conversion.sourceRepository = model.source->repository;
    // The revision passed in goes before the one the source names; with neither, it stays empty.
    conversion.revision = revision ? revision : model.source->revision;
    conversion.bits = model.source->bits;
    conversion.target = SpeechModels::folder(model, cache);
    return conversion;
}

// Needs model.source to be set. With the label "X", a recognizer of 0 bits becomes "Speech
// recognizer · X · 16-bit" and a forced aligner of 8 bits "Word timing · X · 8-bit".
std::string itemName(const SpeechModels::Model& model) {
    const auto& source = *model.source;
    // Its networks stay in their float type: no width to name.
    if (source.kind == AudioCommon::CheckpointKind::speakers)
        return "Speaker detection \u00b7 " + source.label;
    std::string role = "Speech recognizer";
    if (source.kind == AudioCommon::CheckpointKind::forcedAligner) role = "Word timing";
    if (source.kind == AudioCommon::CheckpointKind::translator) role = "Translation";
    // Its one width is the publisher's own, so none is named.
    if (source.kind == AudioCommon::CheckpointKind::voiceActivity)
        return "Voice detection \u00b7 " + source.label;
    // A network kept at its own precision has no width to name.
    if (source.kind == AudioCommon::CheckpointKind::denoiser)
        return "Noise filter \u00b7 " + source.label;
    return role + " \u00b7 " + source.label + " \u00b7 " +
           (source.bits == 0 ? std::string("16-bit") : std::to_string(source.bits) + "-bit");
}

std::string convertedWhat(const SpeechModels::Model& model) {
    // Unlike itemName and request, this accepts a model without a source and gives an empty text.
    if (!model.source) return {};
    switch (model.source->kind) {
        case AudioCommon::CheckpointKind::recognizer:
            return "the speech recognizer";
        case AudioCommon::CheckpointKind::forcedAligner:
            return "the word timing model";
        case AudioCommon::CheckpointKind::translator:
            return "the translation model";
        case AudioCommon::CheckpointKind::voiceActivity:
            return "the voice detector";
        case AudioCommon::CheckpointKind::speakers:
            return "the speaker detection models";
        case AudioCommon::CheckpointKind::denoiser:
            return "the noise filter";
    }
    return {};
}

// Moves the item from working to installed or failed and calls `changed` after each step. Failures
// end up in the item's result, but a cancellation is thrown on: the item then still says working,
// and the caller has to settle it.
void convert(const Converter& converter, const AudioCommon::CheckpointConversion& conversion,
             SpeechModelItem& item, const std::function<void()>& changed, std::stop_token stop) {
    item.state = SpeechModelItem::State::working;
    item.converted = 0.0;
    if (changed) changed();
    try {
        if (!converter) throw platform::Error("no converter", "this build can\u2019t convert it");
        converter(
            conversion,
            [&](double fraction) {
                // A fraction outside the range is held at its edge, so 1.2 shows as 1.0.
                item.converted = std::clamp(fraction, 0.0, 1.0);
                if (changed) changed();
            },
            stop);
        item.state = SpeechModelItem::State::installed;
        item.result = "installed";
    } catch (const platform::CancellationError&) {
        item.converted.reset();
        throw;
    } catch (const std::exception& error) {
        // Once a stop was requested, whatever error the converter ends with counts as the
        // cancellation and not as a failed conversion.
        if (stop.stop_requested()) throw platform::CancellationError();
        item.state = SpeechModelItem::State::failed;
        const auto* known = dynamic_cast<const platform::Error*>(&error);
        item.result =
            "couldn\u2019t convert: " +
            (known ? known->userDescription() : std::string("the files could not be read"));
    }
    // Reached after success and failure alike, so no progress value remains beside a final state.
    item.converted.reset();
    if (changed) changed();
}

}  // namespace Orvo::SpeechModelConversion
