/*
 * Checks the two functions that need no X server, through tables of ids with the expected answer,
 * printing the id of a case that fails.
 */
#include "Desktop/StartupNotification.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::desktop;

TEST(StartupNotification, OnlyPrintableIdsOfAFewHundredCharactersArePassedOn) {
    // The lengths sit on both sides of the limit, 1024 and 1025. The explicit 10 keeps the zero
    // inside the string, which would otherwise end at "nul" and pass.
    const std::pair<std::string, bool> cases[] = {
        {"orvo-4221-host-orvo-0_TIME83520", true},
        {"host;1700000000;123456;4221_TIME83520", true},
        {"a b \"c\" \\", true},
        {std::string(maxLaunchIdSize, 'x'), true},
        {"", false},
        {std::string(maxLaunchIdSize + 1, 'x'), false},
        {"line\nbreak", false},
        {"tab\there", false},
        {std::string("nul\0inside", 10), false},
        {"del\x7f", false},
        {"h\xc3\xb6st", false},
    };
    for (const auto& [id, passed] : cases) EXPECT_EQ(isLaunchId(id), passed) << id;
}

TEST(StartupNotification, TheRemoveMessageQuotesAnIdOnlyWhereItMust) {
    // An equals sign or a semicolon alone brings no quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"orvo-1_TIME5", "remove: ID=orvo-1_TIME5"},
        {"a=b;c", "remove: ID=a=b;c"},
        {"two words", "remove: ID=\"two words\""},
        {"say \"hi\"", "remove: ID=\"say \\\"hi\\\"\""},
        {"back\\slash", "remove: ID=\"back\\\\slash\""},
    };
    for (const auto& [id, message] : cases) EXPECT_EQ(startupRemoveMessage(id), message) << id;
}

}  // namespace
