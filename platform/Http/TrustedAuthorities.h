#pragma once
// The certificate authorities a user names for TLS through SSL_CERT_FILE (a
// bundle) and SSL_CERT_DIR (hashed folders, the first of a colon-separated
// list), as OpenSSL's own tools and Qt take them. The system's libcurl reads
// neither, so without them a user who cannot add a company's inspecting CA to
// the system store would see every server refused. A name that is not a
// readable file (or folder) is left out, and libcurl's own store stays.

#include <string>

namespace platform::http {

struct TrustedAuthorities {
    // Empty: libcurl's built-in bundle.
    std::string file;
    // Empty: libcurl's built-in folder.
    std::string folder;
};

// What the two variables name now.
TrustedAuthorities trustedAuthoritiesFromEnvironment();

// The process's: the environment read on the first call only, so every
// request trusts the same authorities.
const TrustedAuthorities& processTrustedAuthorities();

}  // namespace platform::http
