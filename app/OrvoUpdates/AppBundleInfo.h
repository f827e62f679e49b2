#pragma once
// What self-update knows of the running copy of the app: its version, build
// and update channel, whether it is an installed Orvo.app that may replace
// itself, and whether it carries the key updates are verified with; and the
// one sentence saying why it cannot install updates, if it cannot.

#include "OrvoUI/Model/Services/AppUpdater.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace OrvoUpdates {

// A copy of the app: the facts compiled into it, by key, and where it is
// installed (the folder above the executable's own).
struct AppBundle {
    using InfoValue = std::variant<bool, std::int64_t, double, std::string>;
    using Info = std::map<std::string, InfoValue, std::less<>>;

    Info info;
    std::filesystem::path url;

    // This process: the values the build was configured with and the parent
    // of the folder that holds /proc/self/exe.
    static AppBundle main();
    static Info compiledInfo();
    static std::filesystem::path installRoot();
};

struct AppBundleInfo {
    static constexpr std::string_view versionInfoKey = "CFBundleShortVersionString";
    static constexpr std::string_view buildInfoKey = "CFBundleVersion";
    static constexpr std::string_view channelInfoKey = "OrvoChannel";
    // Base64 of the 32-byte key update packages are verified with.
    static constexpr std::string_view publicKeyInfoKey = "OrvoUpdatesPublicKey";

    std::string version = "0.0.0";
    std::int64_t build = 0;
    // A build that names no channel, or an unknown one, follows release.
    OrvoUI::Model::UpdateChannel channel = OrvoUI::Model::UpdateChannel::release;
    bool isAppBundle = false;
    // Installed by the system's package manager (the package puts the app's
    // folder at <prefix>/libexec/orvo, earlier ones at <prefix>/lib/orvo),
    // which updates it with the other packages.
    bool isDistributionPackage = false;
    bool hasPublicKey = false;
    // The folder the copy runs from, without a trailing separator.
    std::filesystem::path folder;

    AppBundleInfo() = default;
    // version: a non-empty text, unchanged; build: a text of an optional
    // sign and digits once spaces and tabs are trimmed, else 0; the key: a
    // text that, trimmed of white space and line breaks, is strict Base64 of
    // exactly 32 bytes; an app bundle: a folder whose extension is exactly
    // "app"; a distribution package: a folder "orvo" in a folder "lib".
    AppBundleInfo(const AppBundle::Info& info, const std::filesystem::path& bundleURL);
    static AppBundleInfo current(const AppBundle& bundle);

    // A distribution package, not an Orvo.app, then no build number, then
    // no key: the first that
    // holds; none when this build can install updates.
    std::optional<std::string> installBlockedReason() const;

    bool operator==(const AppBundleInfo&) const = default;
};

}  // namespace OrvoUpdates
