/*
 * Gathers the values compiled into the build and the place it runs from, then turns them into
 * typed facts that decide whether it can update itself. The constructor does all the parsing, and
 * a value that is absent or malformed leaves a default or a false flag instead of raising an
 * error. The blocked reason is worked out from those fields alone.
 */
#include "OrvoUpdates/AppBundleInfo.h"

#include "OrvoUpdates/DecimalInteger.h"

#include "Crypto/Crypto.h"
#include "Text/Text.h"

#include <system_error>

#ifndef ORVO_UPDATES_VERSION
// The guards let a definition given by the build win, while the file still compiles without one.
#define ORVO_UPDATES_VERSION ""
#endif
#ifndef ORVO_UPDATES_BUILD
#define ORVO_UPDATES_BUILD ""
#endif
#ifndef ORVO_UPDATES_CHANNEL
#define ORVO_UPDATES_CHANNEL ""
#endif
#ifndef ORVO_UPDATES_PUBLIC_KEY
#define ORVO_UPDATES_PUBLIC_KEY ""
#endif

namespace OrvoUpdates {

namespace {

// Null means either no such key or a value of another type. The pointer refers into the map, so it
// must not outlive the entry.
const std::string* text(const AppBundle::Info& info, std::string_view key) {
    auto found = info.find(key);
    if (found == info.end()) return nullptr;
    return std::get_if<std::string>(&found->second);
}

}  // namespace

AppBundle AppBundle::main() {
    return AppBundle{compiledInfo(), installRoot()};
}

// Every value is stored as text, the build number included, because the constructor reads text
// only.
AppBundle::Info AppBundle::compiledInfo() {
    return {
        {std::string(AppBundleInfo::versionInfoKey), std::string(ORVO_UPDATES_VERSION)},
        {std::string(AppBundleInfo::buildInfoKey), std::string(ORVO_UPDATES_BUILD)},
        {std::string(AppBundleInfo::channelInfoKey), std::string(ORVO_UPDATES_CHANNEL)},
        {std::string(AppBundleInfo::publicKeyInfoKey), std::string(ORVO_UPDATES_PUBLIC_KEY)},
    };
}

std::filesystem::path AppBundle::installRoot() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    // The first step drops the executable's name and the second its folder: /x/Orvo.app/bin/orvo
    // gives /x/Orvo.app.
    return executable.parent_path().parent_path();
}

AppBundleInfo::AppBundleInfo(const AppBundle::Info& info, const std::filesystem::path& bundleURL) {
    if (const auto* value = text(info, versionInfoKey); value && !value->empty()) {
        version = *value;
    }
    if (const auto* value = text(info, buildInfoKey)) {
        // The whole trimmed text must be a number: " 42 " gives 42, while "1.2" gives 0, which
        // later blocks installing.
        build = decimalInteger(platform::text::trimmedHorizontalSpace(*value)).value_or(0);
    }
    const auto* channelValue = text(info, channelInfoKey);
    channel = OrvoUI::Model::updateChannel(
        channelValue ? std::optional<std::string_view>(*channelValue) : std::nullopt);

    // "Orvo.app/" names the same folder as "Orvo.app".
    folder = bundleURL;
    while (folder.has_relative_path() && folder.filename().empty()) folder = folder.parent_path();
    // The match is case-sensitive, and a folder named just ".app" has no extension, so it does not
    // count.
    isAppBundle = folder.extension() == ".app";
    // The package's folder is libexec/orvo; packages before it used lib/orvo.
    const auto parent = folder.parent_path().filename();
    // /usr/lib/orvo matches, but ~/.local/lib/orvo/Orvo.app does not, since its last part is
    // Orvo.app.
    isDistributionPackage = folder.filename() == "orvo" && (parent == "libexec" || parent == "lib");

    if (const auto* value = text(info, publicKeyInfoKey)) {
        const auto key = platform::crypto::fromBase64(platform::text::trimmedWhiteSpace(*value));
        hasPublicKey = key && key->size() == 32;
    }
}

AppBundleInfo AppBundleInfo::current(const AppBundle& bundle) {
    return AppBundleInfo(bundle.info, bundle.url);
}

std::optional<std::string> AppBundleInfo::installBlockedReason() const {
    // Tested first because a packaged copy such as /usr/lib/orvo is not an .app folder either, and
    // would otherwise be given the wrong explanation.
    if (isDistributionPackage) {
        return "Orvo was installed by the system\u2019s package manager, which updates it.";
    }
    if (!isAppBundle) {
        // The folder this copy runs from, as the file manager names it.
        std::string reason =
            "Updates install only in an Orvo.app folder, which the installer puts in "
            "~/.local/lib/orvo";
        // The folder is empty when the executable's link could not be read; the sentence then ends
        // without a location.
        if (!folder.empty()) reason += "; this copy runs from " + folder.string();
        return reason + ".";
    }
    if (build <= 0) return "This build has no build number, so it can\u2019t be updated.";
    if (!hasPublicKey) {
        return "This build has no update signing key, so it can\u2019t install updates.";
    }
    return std::nullopt;
}

}  // namespace OrvoUpdates
