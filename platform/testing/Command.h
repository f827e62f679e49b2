#pragma once
// Runs a program for a test, without a shell, its output thrown away.

#include <string>
#include <vector>

namespace platform::testing {

// arguments[0] is the program, a path or a name looked up on PATH. The exit
// status; -1 when it could not start or did not exit normally.
int runQuietly(const std::vector<std::string>& arguments);

}  // namespace platform::testing
