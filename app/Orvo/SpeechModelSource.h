#pragma once
// Speech models for a build that has no signed bundle to bring them: which
// catalogue entries are wanted, where their repositories are (the hub and
// the account are settings, so that a mirror can stand in), and the download
// of each entry's files through the model downloader into the speech model
// cache. Only the files the catalogue names are fetched, so nothing that
// could be run or unpickled ever lands in a model folder. Blocking calls for
// a worker thread; reports may come from any thread.

#include "AudioCommon/DownloadContext.h"
#include "AudioCommon/RepoManifest.h"
#include "Orvo/SpeechModelConversion.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {
class Settings;
}

namespace Orvo::SpeechModelSource {

using OrvoCapture::SpeechModels::Model;

inline constexpr std::string_view hostKey = "OrvoSpeechModelHost";
inline constexpr std::string_view ownerKey = "OrvoSpeechModelOwner";
// The account every repository of the catalogue but the noise filter's
// weights and the models converted from their publishers' files lives under.
inline constexpr std::string_view catalogueOwner = "kestrova";

struct Repositories {
    std::string host;
    std::string owner;

    // The hub (HF_ENDPOINT when it is usable) and account of the catalogue.
    static Repositories defaults();
    // The stored host when it is an http or https URL with a host, the
    // stored owner when it is a valid repository component; each else its
    // default.
    static Repositories fromSettings(const OrvoUI::Model::Settings& settings);
    // Why values typed in Settings cannot be used, in one sentence; none
    // when they can: the host must be an https URL with a host, the owner
    // one repository path component.
    static std::optional<std::string> problem(const Repositories& typed);
    // The entry's repository here: the publisher's for a converted model;
    // else the catalogue's account becomes `owner`, another account stays.
    std::string repository(const Model& model) const;

    bool operator==(const Repositories&) const = default;
};

// The runnable entries a recording with this front end uses, those it needs
// first, then those of the chosen filters.
std::vector<Model> wanted(const OrvoUI::Model::CaptureFrontEnd& frontEnd);
// Every runnable entry of the catalogue.
std::vector<Model> catalogue();

// A regular file (not a link) the cache holds at exactly the listed size.
bool presentAtSize(const std::filesystem::path& path, std::int64_t size);

// One entry's item for the user, waiting.
OrvoUI::Model::SpeechModelItem itemFor(const Model& model);

struct Plan {
    struct Entry {
        Model model;
        std::string repository;
        // The catalogue's files as the repository lists them; for a model
        // converted here, its publisher's files.
        std::vector<AudioCommon::RepoFile> files;
        // The commit the files are fetched at: the pinned one, else the one
        // the hub named for main.
        std::optional<std::string> revision;
        // A model already complete in its folder (a converted one is not
        // listed then): nothing to fetch.
        bool installed = false;
        // Bytes of files already in the cache at their listed size.
        std::int64_t present = 0;
        // Why the entry cannot be fetched (its listing failed, a file is
        // not in the repository); none when it can.
        std::optional<std::string> problem;
        // The repository's page when the hub refused it for conditions the
        // user has not accepted (conditionsPage).
        std::string conditionsPage{};

        std::int64_t bytes() const;
    };
    std::vector<Entry> entries;
    // The hub the entries were listed on, which their files come from.
    std::string host;

    // The sizes of what can be fetched, and of what of that is in place.
    std::int64_t totalBytes() const;
    std::int64_t presentBytes() const;
    // Waiting items with their sizes; a failed one for each problem.
    OrvoUI::Model::SpeechModelSources sources() const;
};

// Lists each entry's repository on the context's hub (not a converted
// model already complete). A listing that disagrees with a source's pins is
// the entry's problem, before anything is written. Throws
// platform::CancellationError once stopped; every other failure is the
// entry's problem. Each listing is tried as the files are, with the same
// pauses (none given: defaultRetryDelaysSeconds), each pause told through
// `report` as the measuring rows with the item's "Retrying in …" line.
using Report = std::function<void(const OrvoUI::Model::SpeechModelSources&)>;
Plan plan(const std::vector<Model>& models, const Repositories& repositories,
          const std::filesystem::path& cache, const AudioCommon::DownloadContext& context,
          const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds = std::nullopt,
          const Report& report = {});

// Few tries, each pause shown in the item ("Retrying in 10 s… (2 of 3)").
inline constexpr std::array<std::int64_t, 2> defaultRetryDelaysSeconds{10, 30};

// Fetches every entry of the plan that has no problem into its cache
// folder, one after another, resuming what an earlier run left and
// checking each file's size and digest; an entry that fails does not stop
// the others. Nothing is fetched when the cache's file system has less
// room than the plan needs: each entry then shows "Not enough free space:
// …". While a try pauses before the next, its item says so. No delays
// given: defaultRetryDelaysSeconds. A model converted here has its
// publisher's files fetched into their own folder, at the plan's revision,
// then converted through `convert`; those files are kept when the
// conversion fails or is cancelled, so that a retry does not fetch them
// again, and removed once it succeeded. Reports the items and totals after
// each MiB and at every
// change of state, and answers the last state. Throws
// platform::CancellationError once stopped.
OrvoUI::Model::SpeechModelSources download(
    const Plan& plan, const std::filesystem::path& cache,
    const AudioCommon::DownloadContext& context, const Report& report,
    const std::optional<std::vector<std::int64_t>>& retryDelaysSeconds = std::nullopt,
    const SpeechModelConversion::Converter& convert = {});

// The list as the cache holds it now, for a change made outside a run (the
// settings' delete): an item shown installed whose model is no longer
// complete there waits again with nothing written, and the bytes written
// follow. A running list is the run's to tell and is answered as it is.
OrvoUI::Model::SpeechModelSources onDisk(OrvoUI::Model::SpeechModelSources shown,
                                         const std::filesystem::path& cache);

// The one line of an entry whose download failed, naming the file.
std::string failureText(const std::string& file, const std::exception& error);

// A publisher's repository the hub answered 401 or 403 for: its page
// ("https://<hub>/<repository>"), where the user accepts its conditions;
// none for another failure.
std::optional<std::string> conditionsPage(const std::exception& error, const std::string& host,
                                          const std::string& repository);
// "<repository> needs you to accept its conditions on the hub".
std::string conditionsText(const std::string& repository);

}  // namespace Orvo::SpeechModelSource
