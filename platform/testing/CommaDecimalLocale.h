#pragma once
// The C library's numbers written and read with a decimal comma for a test's
// scope, as in an app that Qt started under a German locale: LC_NUMERIC is
// set to de_DE.UTF-8 and given back when the scope ends. The locale is
// compiled once per process from the `locales` package's sources, so a
// machine without generated locales runs the test as well; when it cannot be
// made the constructor throws, which fails the test instead of skipping it.
// Tests only: the locale is the process's, so no other thread may read or
// write numbers meanwhile.

#include <string>

namespace platform::testing {

class CommaDecimalLocale {
  public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  private:
    std::string previous_;
};

}  // namespace platform::testing
