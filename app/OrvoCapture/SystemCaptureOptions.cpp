/*
 * Copies the process environment into a map, leaving the other options at their defaults.
 */
#include "OrvoCapture/SystemCaptureOptions.h"

#include <string_view>

extern char** environ;

namespace OrvoCapture {

SystemCaptureOptions SystemCaptureOptions::standard() {
    SystemCaptureOptions options;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first '=', so A=b=c gives A the value b=c; a repeated name keeps its first
        // value.
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        options.environment.emplace(std::string(text.substr(0, equals)),
                                    std::string(text.substr(equals + 1)));
    }
    return options;
}

}  // namespace OrvoCapture
