#pragma once
// The configuration the app runs with: the deployment values installed with
// the app ("share/orvo/Info.json"), replaced from the environment in the
// real end-to-end mode, `unconfigured` when a required value is missing, and
// otherwise moved to the stored region choice.

#include "OrvoBackend/Configuration/BackendConfiguration.h"
#include "OrvoBackend/Configuration/RegionStore.h"
#include "OrvoUI/Model/Settings.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoBackend::Configuration {

class BackendSettings {
  public:
    using Environment = std::map<std::string, std::string, std::less<>>;

    // The fixed port of the hosted sign-in listener, as decimal text, for
    // providers that match redirect ports exactly.
    static constexpr const char* redirectPortKey = "OrvoSignInRedirectPort";

    // Where the values come from; each has the app's own as its default.
    struct Sources {
        Environment environment;
        // The deployment values file.
        std::filesystem::path valuesFile;
        // Where the region values live.
        std::shared_ptr<OrvoUI::Model::Settings> settings;
        // Whether sign-in tokens are stored for a configuration.
        RegionStore::SessionTest hasSession;
        std::string allowedSuffix = std::string(serviceDomainSuffix());
    };

    // The process environment, the installed values file, the user's
    // settings file and the keyring.
    static Sources appSources();

    explicit BackendSettings(Sources sources);

    // Computed on every read; never fails. Blocks on the keyring for the
    // stored-session test of each region (at most eight reads).
    BackendConfiguration configuration() const;
    // Whether the sources name a service: an edge URL, a region and a client
    // id, from the deployment values or, in the real end-to-end mode, the
    // environment. False exactly when configuration() is `unconfigured`
    // for want of a value; reads no keyring.
    bool isConfigured() const;
    RegionStore regions() const;
    // A text deployment value; a missing file or key, a value that is not a
    // text, or a "__" placeholder reads as absent.
    std::optional<std::string> baked(std::string_view key) const;
    // The stored listener port, 1024 to 65535; 0 (any free port) when none is
    // stored or the stored value is not such a port, which is logged once.
    std::uint16_t redirectPort() const;

    // The service URL with spaces and tabs trimmed and trailing slashes of
    // its path removed; absent unless it is https with a host, or http to a
    // loopback host (a token never goes out in clear text).
    static std::optional<std::string> httpURL(const std::optional<std::string>& text);

    // "<prefix>/share/orvo/Info.json" for a program in "<prefix>/bin",
    // found from /proc/self/exe.
    static std::filesystem::path installedValuesFile();
    // True when the keyring holds a token set for the configuration; a
    // keyring that cannot be read counts as none.
    static bool hasStoredSession(const BackendConfiguration& configuration);

  private:
    std::optional<std::string> environment(std::string_view name) const;
    // The configuration the sources name before any region choice; none
    // when a required value is missing.
    std::optional<BackendConfiguration> builtIn() const;

    Sources sources_;
    // Shared by copies, so a bad stored port is reported once.
    std::shared_ptr<std::atomic<bool>> badPortLogged_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace OrvoBackend::Configuration
