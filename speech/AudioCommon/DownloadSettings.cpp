/*
 * Reads the downloader's settings from the environment and checks remote names before they become
 * local paths. Number settings pass through wholeNumber and positiveSetting, and an unusable value
 * quietly yields the default. The path checks rest on split and isValidPathComponent and throw
 * invalidRemoteFileName instead. Nothing is cached, so a changed variable counts from the next
 * call on.
 */
#include "AudioCommon/DownloadSettings.h"

#include "AudioCommon/DownloadError.h"
#include "Files/Files.h"
#include "Http/HttpError.h"
#include "Http/Url.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

namespace AudioCommon::HuggingFaceDownloader {

namespace {

// 8 MiB, the default both for the size threshold and for the chunk size of ranged downloads.
constexpr std::int64_t defaultChunkBytes = 8 * 1024 * 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole decimal number: optional sign, digits only, within 64 bits.
std::optional<std::int64_t> wholeNumber(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr) return std::nullopt;
    std::string_view text(raw);
    if (text.empty()) return std::nullopt;
    bool negative = false;
    // std::from_chars takes a minus but no plus, so the sign is cut off here and only a minus is
    // put back. "+8" reads as 8, while "+-8" fails the digit check and a lone "-" leaves nothing.
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::string signedText = (negative ? "-" : "") + std::string(text);
    std::int64_t value = 0;
    auto [end, error] =
        std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    // Digits beyond 64 bits end here: 9223372036854775808 is one too many and gives none.
    if (error != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

// Zero and negative numbers count as unset, so callers can rely on at least 1 as long as their
// fallback is.
std::int64_t positiveSetting(const char* name, std::int64_t fallback) {
    auto value = wholeNumber(name);
    return value && *value >= 1 ? *value : fallback;
}

// Keeps empty pieces, which lets the callers refuse doubled and trailing slashes: "a//b" gives
// "a", "" and "b". The pieces point into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = path.find('/', start);
        pieces.push_back(path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return pieces;
        start = slash + 1;
    }
}

// Spelled out as ASCII ranges so the process locale has no say. Slash, backslash, colon, percent
// and space all fall outside.
bool isAllowedCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// The origin of a URL with a host; none for anything else.
std::optional<platform::http::Origin> originWithHost(std::string_view url) {
    try {
        auto origin = platform::http::originOf(url);
        if (origin.host.empty()) return std::nullopt;
        return origin;
    } catch (const platform::http::HttpError&) {
        return std::nullopt;
    }
}

}  // namespace

// The result is a view into the given text, not a copy.
std::string_view trimmedText(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A missing file and an unreadable one look the same to the caller; exceptions other than
// FileError pass through.
std::optional<std::string> readFileIfPossible(const std::filesystem::path& path) {
    try {
        return platform::files::readFile(path);
    } catch (const platform::files::FileError&) {
        return std::nullopt;
    }
}

std::optional<std::string> resolvedEndpoint() {
    const char* raw = std::getenv("HF_ENDPOINT");
    if (raw == nullptr) return std::nullopt;
    std::string text(trimmedText(raw));
    if (text.empty()) return std::nullopt;
    // The scheme must be written in lower case.
    if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) return std::nullopt;
    // Whoever sets the variable chose the mirror, plain http on their own
    // network included, as the hub's own clients take it; the token still
    // goes only where `isAcceptedHubEndpoint` lets it.
    if (!originWithHost(text)) return std::nullopt;
    return text;
}

// https is accepted for any host, plain http only for a loopback host. A URL that does not parse
// or has no host is refused.
bool isAcceptedHubEndpoint(std::string_view url) {
    const auto origin = originWithHost(url);
    return origin && (origin->scheme == "https" ||
                      (origin->scheme == "http" && platform::http::isLoopbackHost(origin->host)));
}

// The variable can only lower the number: 4 gives 4, 40 gives 16. The cap also keeps the cast to
// int in range.
int downloadRangeConcurrency() {
    std::int64_t value = positiveSetting("HF_DOWNLOAD_RANGE_CONCURRENCY", 16);
    return static_cast<int>(std::min<std::int64_t>(value, 16));
}

std::int64_t rangedDownloadThresholdBytes() {
    return positiveSetting("HF_DOWNLOAD_RANGE_THRESHOLD", defaultChunkBytes);
}

std::int64_t rangedDownloadChunkBytes() {
    return positiveSetting("HF_DOWNLOAD_RANGE_CHUNK", defaultChunkBytes);
}

std::int64_t downloadStallTimeoutSeconds() {
    return positiveSetting("HF_DOWNLOAD_STALL_TIMEOUT", 300);
}

bool isValidPathComponent(std::string_view component) {
    if (component.empty() || component == "." || component == "..") return false;
    for (char c : component) {
        if (!isAllowedCharacter(c)) return false;
    }
    return true;
}

// The path comes back unchanged or not at all; nothing is repaired. "a/b.bin" passes, while "/a",
// "a/", "a//b" and "a/../b" throw.
std::string validatedRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        throw DownloadError::invalidRemoteFileName(std::string(path));
    }
    for (std::string_view component : split(path)) {
        if (!isValidPathComponent(component)) {
            throw DownloadError::invalidRemoteFileName(std::string(path));
        }
    }
    return std::string(path);
}

// Stricter than one path component: a leading dot and a double dot anywhere are refused too, so
// ".cache" and "a..b" fail here though isValidPathComponent takes them.
std::string validatedRemoteFileName(std::string_view name) {
    bool valid = !name.empty() && name.front() != '.' &&
                 name.find("..") == std::string_view::npos && isValidPathComponent(name);
    if (!valid) throw DownloadError::invalidRemoteFileName(std::string(name));
    return std::string(name);
}

std::filesystem::path validatedLocalPath(const std::filesystem::path& directory,
                                         std::string_view relativePath) {
    std::string relative = validatedRelativePath(relativePath);
    std::filesystem::path candidate = (directory / relative).lexically_normal();
    std::string folder = directory.lexically_normal().string();
    // The closing slash makes the prefix test stop at a folder boundary; without it "/models/ab"
    // would count as lying inside "/models/a".
    if (folder.empty() || folder.back() != '/') folder += '/';
    if (candidate.string().rfind(folder, 0) != 0) {
        throw DownloadError::invalidRemoteFileName(std::string(relativePath));
    }
    return candidate;
}

std::filesystem::path validatedLocalPathForFileName(const std::filesystem::path& directory,
                                                    std::string_view fileName) {
    return validatedLocalPath(directory, fileName);
}

// Exactly two components are needed, so "o/m" passes while "m" and "o/m/x" throw. It returns the
// reference it was given, so the caller's string must stay alive.
const std::string& validatedModelId(const std::string& modelId) {
    std::vector<std::string_view> parts = split(modelId);
    if (parts.size() != 2 || !isValidPathComponent(parts[0]) || !isValidPathComponent(parts[1])) {
        throw DownloadError::invalidRemoteFileName(modelId);
    }
    return modelId;
}

}  // namespace AudioCommon::HuggingFaceDownloader
