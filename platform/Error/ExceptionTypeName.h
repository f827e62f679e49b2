#pragma once
// The class of an exception as a log line names it, demangled
// ("platform::CancellationError"): an error's own text may carry paths,
// tensor contents or other details that do not belong in a log.

#include <exception>
#include <string>

namespace platform {

// The dynamic class of `error`.
std::string exceptionTypeName(const std::exception& error);

// The class of the exception being handled, whatever its type; "unknown"
// outside a handler.
std::string currentExceptionTypeName();

}  // namespace platform
