/*
 * Makes the verifier and challenge strings of a sign-in attempt, both through one base64url
 * helper.
 */
#include "OrvoBackend/Auth/PKCE.h"

#include "Crypto/Crypto.h"

namespace OrvoBackend::Auth::PKCE {

namespace {

// Swaps two characters and drops the padding: bytes FB FF encode as "+/8=" and come out as "-_8".
std::string base64URL(std::span<const std::uint8_t> bytes) {
    std::string text = platform::crypto::base64(bytes);
    std::string out;
    for (char c : text) {
        if (c == '=') continue;
        out += c == '+' ? '-' : c == '/' ? '_' : c;
    }
    return out;
}

}  // namespace

std::string verifier() {
    // randomBytes fails loudly rather than give predictable bytes.
    const auto bytes = platform::crypto::randomBytes(32);
    return base64URL(bytes);
}

std::string challenge(const std::string& verifier) {
    const auto digest = platform::crypto::sha256(verifier);
    return base64URL(digest);
}

}  // namespace OrvoBackend::Auth::PKCE
