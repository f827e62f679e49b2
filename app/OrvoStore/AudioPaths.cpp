/*
 * Decides whether a path stays inside a base folder before a caller moves, removes or records it.
 * Base and path are both resolved through links first and then compared component by component, so
 * neither ".." nor a link can lead out unnoticed. One function yields the resolved path, the other
 * the part below the base.
 */
#include "OrvoStore/AudioPaths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace OrvoStore::audio_paths {
namespace {

// weakly_canonical resolves the part that exists and keeps the rest, so a move target not yet made
// can be checked.
std::optional<fs::path> resolved(const fs::path& path, std::error_code* failure = nullptr) {
    std::error_code ec;
    auto out = fs::weakly_canonical(path, ec);
    if (ec) {
        if (failure) *failure = ec;
        return std::nullopt;
    }
    return out.lexically_normal();
}

// The components of `path` after those of `base`, when base is a strict
// component-wise prefix.
std::optional<fs::path> below(const fs::path& base, const fs::path& path) {
    auto b = base.begin();
    auto p = path.begin();
    for (; b != base.end(); ++b, ++p) {
        // A trailing separator shows up as an empty last component.
        if (b->empty() && std::next(b) == base.end()) break;
        // Whole names are compared, so "/lib/Audio2/x" is not below "/lib/Audio" as a text prefix
        // would have it.
        if (p == path.end() || *p != *b) return std::nullopt;
    }
    fs::path rest;
    for (; p != path.end(); ++p)
        if (!p->empty()) rest /= *p;
    if (rest.empty()) return std::nullopt;
    return rest;
}

}  // namespace

bool isPlainComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<fs::path> contained(const fs::path& base, std::string_view relative) {
    if (relative.empty() || relative.find('\0') != std::string_view::npos) return std::nullopt;
    const fs::path rel(relative);
    if (rel.is_absolute()) return std::nullopt;
    const auto root = resolved(base);
    const auto path = resolved(base / rel);
    if (!root || !path || !below(*root, *path)) return std::nullopt;
    // The resolved path is returned, so callers act on exactly what was checked.
    return path;
}

std::optional<std::string> relativeInside(const fs::path& base, const fs::path& file,
                                          std::error_code* failure) {
    if (file.native().find('\0') != std::string::npos) return std::nullopt;
    const auto root = resolved(base, failure);
    if (!root) return std::nullopt;
    const auto path = resolved(file.is_absolute() ? file : fs::absolute(file), failure);
    if (!root || !path) return std::nullopt;
    const auto rest = below(*root, *path);
    if (!rest) return std::nullopt;
    return rest->generic_string();
}

}  // namespace OrvoStore::audio_paths
