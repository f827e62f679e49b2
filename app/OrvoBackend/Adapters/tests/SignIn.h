#pragma once
// The account the fake provider is given, and a browser the user closes at
// once, for the tests that sign in.

#include "OrvoBackend/Auth/HostedSignIn.h"

#include <string>

namespace OrvoBackend::Adapters::test {

inline const std::string user = "ada@x.com";
inline const std::string password = "Correct-horse-9!";

class ClosingBrowser final : public Auth::BrowserOpener {
  public:
    bool open(const std::string&) override { return false; }
};

}  // namespace OrvoBackend::Adapters::test
