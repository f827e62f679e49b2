#pragma once
// Printers that keep token text out of failure messages, and JSON Web
// Tokens with chosen claims.

#include "OrvoBackend/Auth/AuthError.h"
#include "OrvoBackend/Auth/TokenSet.h"

#include "OrvoBackend/Testing/FakeCognito.h"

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

using Testing::base64URL;
using Testing::jwt;

}  // namespace testing
}  // namespace OrvoBackend::Auth
