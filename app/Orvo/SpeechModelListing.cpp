/*
 * Turns a download plan into JSON text and, in a later run, turns that text and a look at the
 * cache back into rows and totals. listingText writes the format that parse reads, so their keys
 * must change together. keptOnDisk checks the parsed entries against the wanted models, measures
 * each missing model's folder through keptBytes and sums the results with a Plan. It is all or
 * nothing: one missing model without a usable entry makes the whole answer none, so a total never
 * leaves out a model still to fetch.
 */
#include "Orvo/SpeechModelListing.h"

#include "AudioCommon/ConfinedFolder.h"
#include "AudioCommon/DownloadSettings.h"
#include "AudioCommon/RangedDownload.h"
#include "OrvoCapture/SpeechModels.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <map>

namespace Orvo::SpeechModelSource {

namespace fs = std::filesystem;
namespace SpeechModels = OrvoCapture::SpeechModels;
using AudioCommon::RepoFile;
using OrvoUI::Model::SpeechModelItem;
using OrvoUI::Model::SpeechModelSources;

namespace {

struct Listed {
    std::string repository;
    std::string revision;
    std::vector<RepoFile> files;
};

// The files the model may hold: the catalogue's, or for a converted model
// its publisher's as listed, each a plain relative path.
bool belongs(const Model& model, const RepoFile& file) {
    // A size below 1 could add nothing to a total, so such a file rejects its model's listing.
    if (file.size < 1) return false;
    // The stored path is later joined to the cache folder, so one that validation would alter or
    // throws on is refused.
    try {
        if (AudioCommon::HuggingFaceDownloader::validatedRelativePath(file.path) != file.path)
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (model.source) return true;
    return std::find(model.files.begin(), model.files.end(), file.path) != model.files.end();
}

// The stored entries by model id, those of another hub left out.
std::optional<std::map<std::string, Listed>> parse(std::string_view text, const std::string& host) {
    // With exceptions turned off, malformed text yields a discarded value, which is no object and
    // so ends here as none.
    const nlohmann::json stored = nlohmann::json::parse(text, nullptr, false);
    if (!stored.is_object()) return std::nullopt;
    std::map<std::string, Listed> entries;
    try {
        // Another host gives an empty map, not none; keptOnDisk then finds no entry for a missing
        // model and gives none itself.
        if (stored.at("host").get<std::string>() != host) return entries;
        for (const auto& entry : stored.at("entries")) {
            Listed listed{entry.at("repository").get<std::string>(),
                          entry.at("revision").get<std::string>(),
                          {}};
            for (const auto& file : entry.at("files"))
                listed.files.push_back({file.at("path").get<std::string>(),
                                        file.at("size").get<std::int64_t>(), std::nullopt});
            // When an id is stored twice, the later entry wins.
            entries[entry.at("id").get<std::string>()] = std::move(listed);
        }
    } catch (const nlohmann::json::exception&) {
        // One malformed entry discards the whole text, the entries already read included.
        return std::nullopt;
    }
    return entries;
}

// What the folder keeps of the files: those in place, and the chunks kept
// of the others in its staging folder at the revision.
std::int64_t keptBytes(const fs::path& folder, const Plan::Entry& listed) {
    // Without a staging folder that opens, only files in place count.
    std::optional<AudioCommon::ConfinedFolder> staging;
    try {
        staging.emplace(AudioCommon::ConfinedFolder::open(
            folder / std::string(AudioCommon::HuggingFaceDownloader::stagingFolderName)));
    } catch (const std::exception&) {
    }
    std::int64_t kept = 0;
    for (const RepoFile& file : listed.files) {
        // A file in place counts in full and its chunks are not looked at, so no byte is counted
        // twice.
        if (presentAtSize(folder / file.path, file.size)) {
            kept += file.size;
        } else if (staging) {
            // A file whose chunks can't be measured counts as nothing and the others are still
            // summed.
            try {
                kept += AudioCommon::HuggingFaceDownloader::stagedRangedBytes(
                    *staging, file, listed.revision.value_or("main"));
            } catch (const std::exception&) {
            }
        }
    }
    return kept;
}

}  // namespace

std::string listingText(const Plan& plan) {
    nlohmann::json entries = nlohmann::json::array();
    for (const Plan::Entry& entry : plan.entries) {
        // A converted model that was already installed has no files in its plan and is left out
        // too.
        if (entry.problem || entry.files.empty()) continue;
        nlohmann::json files = nlohmann::json::array();
        for (const RepoFile& file : entry.files)
            files.push_back({{"path", file.path}, {"size", file.size}});
        entries.push_back({{"id", entry.model.id},
                           {"repository", entry.repository},
                           {"revision", entry.revision.value_or("main")},
                           {"files", std::move(files)}});
    }
    return nlohmann::json{{"host", plan.host}, {"entries", std::move(entries)}}.dump();
}

std::optional<SpeechModelSources> keptOnDisk(std::string_view listed,
                                             const std::vector<Model>& wanted,
                                             const Repositories& repositories,
                                             const fs::path& cache) {
    const auto entries = parse(listed, repositories.host);
    if (!entries) return std::nullopt;
    SpeechModelSources sources;
    // The missing models' entries, summed as a plan's are.
    Plan missing;
    for (const Model& model : wanted) {
        SpeechModelItem item = itemFor(model);
        if (SpeechModels::missing({model}, cache).empty()) {
            item.state = SpeechModelItem::State::installed;
            item.result = "installed";
            sources.items.push_back(std::move(item));
            continue;
        }
        // A listing of another repository (the owner changed since) says
        // nothing of what the next try fetches.
        const auto found = entries->find(model.id);
        if (found == entries->end() || found->second.repository != repositories.repository(model))
            return std::nullopt;
        const Listed& listed = found->second;
        if (listed.files.empty() ||
            !std::all_of(listed.files.begin(), listed.files.end(),
                         [&model](const RepoFile& file) { return belongs(model, file); }))
            return std::nullopt;
        Plan::Entry entry{model, listed.repository, listed.files, listed.revision, false,
                          0,     std::nullopt};
        // The same choice of folder as in plan and download; elsewhere the kept files and chunks
        // would not be found.
        const fs::path folder = model.source ? SpeechModels::sourceFolder(*model.source, cache)
                                             : SpeechModels::folder(model, cache);
        // Capped so that progress can't pass the total. With files of 700 and 500 bytes, the first
        // in place and 200 bytes of the second staged, this gives 900 of 1200.
        entry.present = std::min(entry.bytes(), keptBytes(folder, entry));
        item.totalBytes = entry.bytes();
        item.bytesWritten = entry.present;
        sources.items.push_back(std::move(item));
        missing.entries.push_back(std::move(entry));
    }
    // Also the way out when every wanted model is installed, as nothing was added to the sum.
    if (missing.presentBytes() < 1) return std::nullopt;
    sources.totalBytes = missing.totalBytes();
    sources.bytesWritten = missing.presentBytes();
    return sources;
}

}  // namespace Orvo::SpeechModelSource
