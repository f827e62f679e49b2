#pragma once
// Proof Key for Code Exchange (RFC 7636, S256): a fresh random verifier
// (also used as the state of an attempt) and its challenge.

#include <string>

namespace OrvoBackend::Auth::PKCE {

// 43 URL-safe characters from 32 secure random bytes.
std::string verifier();
// Base64url of the SHA-256 of the verifier, unpadded: 43 characters.
std::string challenge(const std::string& verifier);

}  // namespace OrvoBackend::Auth::PKCE
