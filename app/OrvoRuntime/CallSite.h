#pragma once
// Where a call came from, taken as a default argument so a check can name
// its caller. std::source_location needs a builtin that the clang of the
// fuzz build lacks; the three builtins used here exist in both compilers.

namespace OrvoRuntime {

struct CallSite {
    const char* function = "";
    const char* file = "";
    int line = 0;

    static constexpr CallSite here(const char* function = __builtin_FUNCTION(),
                                   const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE()) {
        return CallSite{function, file, line};
    }
};

}  // namespace OrvoRuntime
