/*
 * Turns two environment variables into TLS trust settings. The two fields are settled
 * independently, so an unusable bundle still leaves a good folder in force.
 */
#include "Http/TrustedAuthorities.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform::http {

namespace {

namespace fs = std::filesystem;

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string_view(value) : std::string_view();
}

bool readable(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

TrustedAuthorities trustedAuthoritiesFromEnvironment() {
    TrustedAuthorities named;
    std::error_code error;
    const std::string file(variable("SSL_CERT_FILE"));
    // The error_code overload reports a failed lookup as false, where the other form would throw.
    if (readable(file) && fs::is_regular_file(file, error)) named.file = file;
    const std::string_view folders = variable("SSL_CERT_DIR");
    // "/a:/b" gives "/a"; without a colon find returns npos and the whole value is kept.
    const std::string folder(folders.substr(0, folders.find(':')));
    if (readable(folder) && fs::is_directory(folder, error)) named.folder = folder;
    return named;
}

const TrustedAuthorities& processTrustedAuthorities() {
    static const TrustedAuthorities named = trustedAuthoritiesFromEnvironment();
    return named;
}

}  // namespace platform::http
