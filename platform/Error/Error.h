#pragma once
// The common base of every component's error type: what() is for logs,
// userDescription() is the sentence shown to people.

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& logDescription)
        : std::runtime_error(logDescription), userText_(logDescription) {}
    Error(const std::string& logDescription, std::string userDescription)
        : std::runtime_error(logDescription), userText_(std::move(userDescription)) {}

    virtual std::string userDescription() const { return userText_; }

  private:
    std::string userText_;
};

// Thrown by blocking waits when their stop token is triggered; shared by every
// Qt-free package so callers can tell cancellation from failure.
class CancellationError : public Error {
  public:
    CancellationError() : Error("operation cancelled", "The operation was cancelled.") {}
};

}  // namespace platform
