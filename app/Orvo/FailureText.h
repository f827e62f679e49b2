#pragma once
// What a log line may say of a failure: the store error's own log text, else
// only the kind of failure, since other errors' messages may carry paths of
// the user's.

#include <exception>
#include <string>

namespace Orvo {

std::string failureText(const std::exception& error);

}  // namespace Orvo
