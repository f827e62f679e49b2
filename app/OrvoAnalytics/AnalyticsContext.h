#pragma once
// The running installation (app version, build and channel, operating
// system, architecture, kind of machine, locale) in a closed, normalised
// vocabulary, worked out once per process and copied into every event.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoAnalytics {

struct AnalyticsContext {
    std::string appVersion;
    std::string appBuild;
    std::string channel;
    std::string osVersion;
    std::string arch;
    std::string deviceClass;
    std::string locale;

    // Normalises every argument; a value not in its accepted form falls back
    // ("0.0.0", "0", "dev", "0.0", "arm64", "unknown", "en"). Later writes
    // to the fields are stored as given.
    AnalyticsContext(std::string_view appVersion, std::string_view appBuild,
                     std::string_view channel, std::string_view osVersion, std::string_view arch,
                     std::string_view deviceClass, std::string_view locale);

    // This process and machine: the version, build and channel the build was
    // stamped with, the OS version from /etc/os-release (else the kernel
    // release), the architecture, the DMI chassis type and the environment's
    // locale. Never fails.
    static AnalyticsContext current();

    // 2 to 4 groups of 1 to 4 ASCII digits joined by "."; returned unchanged.
    static std::optional<std::string> version(std::string_view text);
    // "ll" or "lll", optionally "-RR"; "_" reads as "-". Extra or malformed
    // pieces after the language are dropped.
    static std::optional<std::string> parseLocale(std::string_view text);

    // Raw values gathered from the system, before normalisation.
    // Major "." minor, then "." patch when the patch is 1 or more, from the
    // first version found: VERSION_ID of an os-release text, else the leading
    // numbers of a kernel release such as 6.1.0-18-amd64. Empty when neither
    // holds a number.
    static std::string rawOSVersion(std::string_view osRelease, std::string_view kernelRelease);
    // "x86_64" and "arm64" (also for aarch64); other machines as given.
    static std::string rawArch(std::string_view machine);
    // From the DMI chassis type number: "laptop", "desktop" or "unknown".
    static std::string deviceClassForChassis(std::optional<std::string_view> chassisType);
    // The machine's own chassis type from /sys/class/dmi/id/chassis_type.
    static std::string currentDeviceClass();
    // Language from the first preferred language, else from the current
    // locale, else "en"; region from the current locale. Identifiers are
    // POSIX locale names such as vi_VN.UTF-8.
    static std::string rawLocale(const std::vector<std::string>& preferredLanguages,
                                 std::string_view currentLocale);

    bool operator==(const AnalyticsContext&) const = default;
};

}  // namespace OrvoAnalytics
