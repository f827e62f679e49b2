/*
 * Runs the aborting calls in death tests, where a child process dies and its stderr is matched
 * against a pattern.
 */
#include "Error/ProgrammingError.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ProgrammingErrorDeathTest, WritesEveryPartOnOneLineAndAborts) {
    const std::string detail = "seven";
    EXPECT_DEATH(programmingError("Thing: ", detail, " parts broken"),
                 "^Thing: seven parts broken\n$");
}

TEST(ProgrammingErrorDeathTest, APreconditionStopsOnlyWhenItDoesNotHold) {
    // Runs in the test process itself, so an abort here would end the whole run.
    precondition(true, "never shown");
    EXPECT_DEATH(precondition(false, "Thing: n must be positive"),
                 "precondition failed: Thing: n must be positive");
}

}  // namespace
}  // namespace platform
