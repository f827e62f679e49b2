/*
 * Checks both ways of naming an exception, by reference and from inside a handler, with local,
 * platform, standard and non-class types.
 */
#include "Error/Error.h"
#include "Error/ExceptionTypeName.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

struct LocalFailure : Error {
    LocalFailure() : Error("local failure at /home/someone/file") {}
};

TEST(ExceptionTypeName, NamesTheDynamicClassDemangledWithoutItsText) {
    const LocalFailure local;
    // Through the base reference, only the dynamic type can give the derived name.
    const std::exception& seenAsBase = local;
    EXPECT_EQ(exceptionTypeName(seenAsBase), "platform::(anonymous namespace)::LocalFailure");
    EXPECT_EQ(exceptionTypeName(CancellationError()), "platform::CancellationError");
    EXPECT_EQ(exceptionTypeName(std::out_of_range("index 7")), "std::out_of_range");
}

TEST(ExceptionTypeName, NamesTheHandledExceptionOfAnyTypeAndUnknownOutsideAHandler) {
    EXPECT_EQ(currentExceptionTypeName(), "unknown");
    // Throws a copy of its argument and asks for the name while the handler is still active.
    const auto handled = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return currentExceptionTypeName();
        }
    };
    EXPECT_EQ(handled(CancellationError()), "platform::CancellationError");
    // An int has no std::exception base, so only the runtime's record can name it.
    EXPECT_EQ(handled(42), "int");
    EXPECT_EQ(handled(LocalFailure()), "platform::(anonymous namespace)::LocalFailure");
}

}  // namespace
}  // namespace platform
