#pragma once
// Tokens for sign-in tests: JSON Web Tokens with chosen claims, and a
// printer that keeps token text out of failure messages.

#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Auth/TokenSet.h"

#include "Crypto/Crypto.h"

#include <ostream>
#include <string>

namespace OrvoBackend::Auth {

// gtest would otherwise print a token set's bytes.
inline void PrintTo(const TokenSet& tokens, std::ostream* out) {
    *out << tokens.description();
}
inline void PrintTo(const AuthError& error, std::ostream* out) {
    *out << error.what();
}

namespace testing {

inline std::string base64URL(const std::string& bytes) {
    std::string text = platform::crypto::base64(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    for (char& c : text) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    while (!text.empty() && text.back() == '=') text.pop_back();
    return text;
}

// header.payload.signature with the payload as given (JSON text).
inline std::string jwt(const std::string& payload) {
    return base64URL(R"({"alg":"RS256"})") + "." + base64URL(payload) + ".c2lnbmF0dXJl";
}

}  // namespace testing
}  // namespace OrvoBackend::Auth
