#pragma once
// The class of the exception being handled, for logs: its message may carry
// paths or other details that do not belong there.

#include <string>

namespace OrvoCapture {

// "unknown" outside a handler.
std::string currentExceptionTypeName();

}  // namespace OrvoCapture
