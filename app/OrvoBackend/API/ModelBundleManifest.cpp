/*
 * Reads a model bundle manifest from JSON, refusing malformed fields, and writes it back. The
 * checks cover form only: the digest and signature are not compared with any bundle here, and
 * expiry, build number and size pass through unjudged.
 */
#include "OrvoBackend/API/ModelBundleManifest.h"

#include "OrvoBackend/API/WireJSON.h"

#include "Crypto/Crypto.h"
#include "Http/Url.h"

namespace OrvoBackend::API {

namespace {

bool isLowerHexDigest(const std::string& text) {
    // The length is tested first, so an empty digest fails here instead of passing a loop that
    // never runs.
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool isHTTPS(const std::string& url) {
    // A text that cannot be parsed as a URL counts as not https, so read reports it against its
    // own member like the other checks.
    try {
        return platform::http::originOf(url).scheme == "https";
    } catch (const platform::Error&) {
        return false;
    }
}

}  // namespace

ModelBundleManifest ModelBundleManifest::read(const Reader& r) {
    ModelBundleManifest manifest{r.required<std::string>("bundle_id"),
                                 r.required<std::string>("version"),
                                 r.required<std::int64_t>("minimum_app_build"),
                                 r.required<std::int64_t>("size_bytes"),
                                 r.required<std::string>("sha256"),
                                 r.required<std::string>("signature"),
                                 r.required<std::string>("download_url"),
                                 r.requiredTimestamp("expires_at")};
    if (!isLowerHexDigest(manifest.sha256)) {
        r.member("sha256").fail("not 64 lower-case hex digits");
    }
    const auto signature = platform::crypto::fromBase64(manifest.signature);
    // The size is that of the decoded bytes, not of the text: 64 bytes take 88 base64 characters
    // with padding. The null test must come first, since a text that does not decode has no size.
    if (!signature || signature->size() != 64) {
        r.member("signature").fail("not the base64 of a 64-byte signature");
    }
    if (!isHTTPS(manifest.downloadURL)) r.member("download_url").fail("not an https URL");
    return manifest;
}

Json ModelBundleManifest::toJSON() const {
    return Writer()
        .put("bundle_id", bundleID)
        .put("version", version)
        .put("minimum_app_build", minimumAppBuild)
        .put("size_bytes", sizeBytes)
        .put("sha256", sha256)
        .put("signature", signature)
        .put("download_url", downloadURL)
        .put("expires_at", formatTimestamp(expiresAt))
        .take();
}

}  // namespace OrvoBackend::API
