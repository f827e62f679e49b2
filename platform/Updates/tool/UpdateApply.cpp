// orvo-update-apply: swaps a signed update package into an installed
// Orvo.app the way the running app's update engine does (the signature
// against the given key, the safe unpacking into a staging folder beside it,
// the new program's self-check, then the marker and the exchange), so that
// the install check can start the swapped build and see it confirm itself.
// The marker goes to the app's own state folder ($XDG_STATE_HOME/Orvo).
//
//   orvo-update-apply <package> <signature-file> <public-key> <Orvo.app>
//                     <current-build> <offered-build> <channel>
//
// The public key is Base64, as orvo-update-sign prints it. Exits 0 once the
// package is in place, 1 with the engine's message when it is refused.

#include "Crypto/Crypto.h"
#include "Updates/InstallSwap.h"
#include "Updates/UpdatePackage.h"
#include "Updates/UpdatePackageError.h"

#include <charconv>
#include <cstdint>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

int usage() {
    std::cerr << "usage: orvo-update-apply <package> <signature-file> <public-key> <Orvo.app>\n"
                 "                         <current-build> <offered-build> <channel>\n";
    return 2;
}

std::optional<std::int64_t> buildNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> signatureIn(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 8) return usage();
    namespace updates = platform::updates;
    const std::filesystem::path package = argv[1];
    const auto signature = signatureIn(argv[2]);
    const auto publicKey = platform::crypto::fromBase64(argv[3]);
    const std::filesystem::path app = argv[4];
    const auto currentBuild = buildNumber(argv[5]);
    const auto offeredBuild = buildNumber(argv[6]);
    if (!signature || !publicKey || !currentBuild || !offeredBuild) return usage();
    const auto state = updates::InstallSwap::defaultStateFolder();
    if (!state) {
        std::cerr << "orvo-update-apply: no state folder (HOME is not absolute)\n";
        return 1;
    }
    try {
        const updates::StagedUpdate staged = updates::UpdatePackage::prepare(
            package, *signature, *publicKey, app, {*currentBuild, *offeredBuild, argv[7]});
        updates::InstallSwap swap({app, *state});
        swap.checkWritable();
        swap.install(staged, *currentBuild);
    } catch (const std::exception& error) {
        std::cerr << "orvo-update-apply: " << error.what() << '\n';
        return 1;
    }
    std::cout << "orvo-update-apply: " << app.string() << " replaced; the marker is "
              << updates::InstallSwap({app, *state}).markerPath().string() << '\n';
    return 0;
}
