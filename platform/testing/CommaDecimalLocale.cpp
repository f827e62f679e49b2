#include "testing/CommaDecimalLocale.h"

#include "testing/Command.h"
#include "testing/ScopedVariable.h"
#include "testing/TemporaryFolder.h"

#include <clocale>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace platform::testing {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

// The folder LOCPATH names, holding the compiled locale; made on first use.
// A death test's child finds what its parent made.
const std::filesystem::path& localeFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path root = processFolder() / "locales";
        if (!std::filesystem::exists(root / localeName / "LC_NUMERIC")) {
            std::filesystem::create_directories(root);
            // The status says nothing the locale's own check below would
            // not: localedef ends with 1 after mere warnings.
            runQuietly({"localedef", "-i", "de_DE", "-f", "UTF-8", (root / localeName).string()});
        }
        return root;
    }();
    return folder;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
    bool set = false;
    {
        // glibc reads LOCPATH at each setlocale; the loaded locale needs it no more.
        const ScopedVariable path("LOCPATH", localeFolder().string());
        set = std::setlocale(LC_NUMERIC, localeName) != nullptr;
    }
    if (!set || std::string_view(std::localeconv()->decimal_point) != ",") {
        std::setlocale(LC_NUMERIC, previous_.c_str());
        throw std::runtime_error(
            "cannot make a decimal-comma locale: `localedef -i de_DE -f UTF-8` needs the locales "
            "package");
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::setlocale(LC_NUMERIC, previous_.c_str());
}

}  // namespace platform::testing
