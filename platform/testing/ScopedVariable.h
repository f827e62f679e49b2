#pragma once
// An environment variable set (or, given no value, unset) for a test's
// scope, and given back its old value (or unset again) when the scope ends. Tests only: the
// environment is the process's, so no other thread may read it meanwhile.

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace platform::testing {

class ScopedVariable {
  public:
    ScopedVariable(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* was = std::getenv(name_.c_str())) was_ = was;
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ~ScopedVariable() {
        if (was_)
            ::setenv(name_.c_str(), was_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::string name_;
    std::optional<std::string> was_;
};

}  // namespace platform::testing
