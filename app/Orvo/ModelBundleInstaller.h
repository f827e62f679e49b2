#pragma once
// Installs one signed model bundle of the Orvo service per call: asks for
// the bundle's manifest with the ETag of the last install, streams the
// archive to a temporary file, checks its size, digest and signature,
// unpacks only the files its own list names into a staging folder, and
// moves the new speech and translation models into place, putting every
// replaced one back when any move fails. Per bundle it keeps a status word,
// the ETag and the installed version in the settings.

#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/ModelSetup.h"

#include "Http/Client.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoBackend::API {
class OrvoAPIClient;
}
namespace OrvoUI::Model {
class Settings;
}

namespace Orvo {

class ModelBundleInstaller {
  public:
    static constexpr std::string_view speechBundleID = "orvo-linux-default-models";
    static constexpr std::string_view translationBundleID = "orvo-macos-translation-models";
    // The name the service files both bundles under.
    static constexpr std::string_view platformName = "macos";
    static constexpr std::string_view publicKeyVariable = "ORVO_MODEL_BUNDLE_PUBLIC_KEY";
    // Longest a whole archive download may take.
    static constexpr double downloadSeconds = 1800;

    // The three settings keys of one bundle; the speech bundle's carry no
    // suffix, every other's "." and the bundle id.
    struct Keys {
        explicit Keys(std::string_view bundleID);
        std::string status;
        std::string etag;
        std::string installedVersion;
    };

    // Called on the main thread and on workers; the handler moves what it
    // needs to the main thread itself.
    using ProgressHandler = std::function<void(const OrvoUI::Model::ModelSetup&)>;
    using Downloader = std::function<platform::http::Response(
        const platform::http::Request&, const platform::http::StreamHandler&, std::stop_token)>;
    using Rename =
        std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;

    struct Options {
        // Where the speech model cache folder and, without a built-in key,
        // the public key are read from; the process environment when absent.
        std::optional<std::map<std::string, std::string>> environment;
        // The base64 Ed25519 public key the build was made with when absent;
        // empty when there is none to use.
        std::optional<std::string> builtInPublicKey;
        // The system's temporary folder when empty.
        std::filesystem::path temporaryFolder;
        // The platform HTTP client when empty.
        Downloader downloader;
        // std::filesystem::rename when empty; every move of a target and of
        // its backup goes through it.
        Rename rename;
    };

    ModelBundleInstaller(std::shared_ptr<OrvoBackend::API::OrvoAPIClient> client,
                         std::shared_ptr<OrvoUI::Model::Settings> defaults,
                         std::filesystem::path modelRoot, std::filesystem::path bundleRoot,
                         OrvoRuntime::MainExecutor& executor, Options options = {});

    // Set before ensureInstalled; a call already running keeps the handler
    // it started with.
    void setOnProgress(ProgressHandler handler) { onProgress_ = std::move(handler); }

    // On the main thread. True when this call installed a new version, false
    // when the install failed, none when nothing was installed and nothing
    // failed (not modified, incompatible, sign-in needed, cancelled through
    // `stop`). Never throws. The installer may go away while a call runs.
    QCoro::Task<std::optional<bool>> ensureInstalled(std::string bundleID, std::int64_t appBuild,
                                                     std::stop_token stop = {});

    // $XDG_DATA_HOME, else ~/.local/share, followed by "Orvo/ModelBundles"
    // and "Orvo/Models/M2M100-418M-MLX-FP16"; none without an absolute
    // folder to start from.
    static std::optional<std::filesystem::path> defaultBundleRoot(
        const std::map<std::string, std::string>& environment);
    static std::optional<std::filesystem::path> defaultModelRoot(
        const std::map<std::string, std::string>& environment);
    // The speech bundle's target: the speech model cache's "kestrova".
    static std::filesystem::path speechTarget(
        const std::map<std::string, std::string>& environment);

    // The build number this app was made with, by the rule of the text
    // form below.
    static std::int64_t appBuild();
    // An integer with an optional leading sign; 1 when absent, empty or
    // anything else ("1.2" is 1).
    static std::int64_t appBuild(const std::optional<std::string_view>& text);
    // False when `key` holds `build`; otherwise stores it and answers true.
    static bool isFirstLaunchOfThisBuild(std::string_view build, OrvoUI::Model::Settings& defaults,
                                         std::string_view key);
    // All five files of the translation model are in the folder.
    static bool translationInstalled(const std::filesystem::path& folder);
    // Drops the bundle's status, ETag and installed version.
    static void forget(std::string_view bundleID, OrvoUI::Model::Settings& defaults);
    // Deletes the archives in folder/"versions" except `keeping` and answers
    // the bytes deleted. Waits while an install is moving files, so it
    // belongs on a worker.
    static std::int64_t removeDownloads(const std::filesystem::path& folder,
                                        const std::optional<std::string>& keeping);
    // Trimmed, without a leading "W/".
    static std::string strongETag(std::string_view etag);

    // The checks of a downloaded archive, made on the file without reading
    // it into memory: its length, its SHA-256, then its Ed25519 signature by
    // `publicKey` (base64 of the raw 32 bytes). Throws ModelBundleError.
    static void verify(const std::filesystem::path& archive,
                       const OrvoBackend::API::ModelBundleManifest& manifest,
                       const std::optional<std::string>& publicKey);

    // Which download progress is worth reporting: the first after about
    // 1 MiB, then one per MiB, and the last.
    class ProgressThrottle {
      public:
        static constexpr std::int64_t step = 1 << 20;
        explicit ProgressThrottle(std::int64_t expected) : expected_(expected) {}
        // `announced` is the answer's length, below 1 when it has none.
        std::optional<OrvoUI::Model::DownloadProgress> written(std::int64_t bytes,
                                                               std::int64_t announced);

      private:
        std::int64_t expected_;
        std::int64_t lastReported_ = -1;
    };

    static std::map<std::string, std::string> processEnvironment();
    static std::string compiledPublicKey();
    // Whether these options give a key to check bundles with (the given one,
    // the build's, or the environment's); without one a signed bundle can
    // never be installed, and the speech models come from their
    // repositories instead.
    static bool canVerifyBundles(const Options& options);

  private:
    struct Context;

    static std::function<bool()> presenceCheck(std::shared_ptr<const Context> context,
                                               bool translation);
    static std::function<void(std::stop_token)> installJob(
        std::shared_ptr<const Context> context, OrvoBackend::API::ModelBundleManifest manifest,
        ProgressHandler progress);
    static QCoro::Task<std::optional<bool>> run(std::shared_ptr<const Context> context,
                                                ProgressHandler progress, std::string bundleID,
                                                std::int64_t appBuild, std::stop_token stop);

    std::shared_ptr<const Context> context_;
    ProgressHandler onProgress_;
};

}  // namespace Orvo
