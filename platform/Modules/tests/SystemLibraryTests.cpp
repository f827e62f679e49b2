#include "Modules/Modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using platform::modules::ModuleError;
using platform::modules::SystemLibrary;

namespace {

// What a failed opening or look-up says, for the caller to pass on.
std::string failure(const char* fileName, const char* function) {
    try {
        const SystemLibrary library(fileName);
        std::size_t (*found)(const char*) = nullptr;
        library.resolve(function, found);
        return "";
    } catch (const ModuleError& error) {
        return error.reason();
    }
}

TEST(SystemLibrary, CallsAFunctionLookedUpByName) {
    // The call goes through the pointer looked up by name.
    const SystemLibrary library("libc.so.6");
    std::size_t (*length)(const char*) = nullptr;
    library.resolve("strlen", length);
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("seven c"), 7u);
}

TEST(SystemLibrary, SaysWhyALibraryOrAFunctionIsMissing) {
    struct Case {
        const char* fileName;
        const char* function;
        std::string said;
    };
    for (const Case& c : {
             // The loader's own words name the file.
             Case{"liborvo-no-such-library.so.0", "strlen", "liborvo-no-such-library.so.0"},
             Case{"libc.so.6", "orvo_no_such_function", "it has no function orvo_no_such_function"},
         }) {
        const std::string said = failure(c.fileName, c.function);
        EXPECT_NE(said.find(c.said), std::string::npos) << c.fileName << ": " << said;
    }
}

struct Table {
    int opening = 0;
};

int openings = 0;

// Fails the first time, as a library that cannot be opened yet would.
Table openSecondTime() {
    ++openings;
    if (openings == 1) throw ModuleError("not yet");
    return Table{openings};
}

TEST(SystemLibrary, OpensATableOnceAndTriesAgainAfterAFailure) {
    EXPECT_THROW((platform::modules::openedOnce<Table, openSecondTime>()), ModuleError);
    const Table& opened = platform::modules::openedOnce<Table, openSecondTime>();
    EXPECT_EQ(opened.opening, 2);
    EXPECT_EQ((&platform::modules::openedOnce<Table, openSecondTime>()), &opened);
    EXPECT_EQ(openings, 2);
}

}  // namespace
