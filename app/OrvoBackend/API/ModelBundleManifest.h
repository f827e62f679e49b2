#pragma once
// The service's description of the current signed model bundle for one
// bundle id. Read strictly: a digest that is not 64 lower-case hex digits, a
// signature that is not standard base64 of 64 bytes, or a download location
// that is not https makes the whole manifest unreadable, so the installer
// never acts on one.

#include "OrvoBackend/API/WireJSONFwd.h"

#include <cstdint>
#include <string>

namespace OrvoBackend::API {

struct ModelBundleManifest {
    std::string bundleID;  // kept for the installer to check
    std::string version;
    std::int64_t minimumAppBuild = 0;
    std::int64_t sizeBytes = 0;
    std::string sha256;       // 64 lower-case hex digits
    std::string signature;    // Ed25519, standard base64
    std::string downloadURL;  // https
    double expiresAt = 0;     // seconds since 1970; kept for the installer to check

    static ModelBundleManifest read(const Reader& reader);
    Json toJSON() const;
    bool operator==(const ModelBundleManifest&) const = default;
};

}  // namespace OrvoBackend::API
