#include "Orvo/LaunchOptions.h"

#include "OrvoUI/Model/FreshID.h"
#include "Text/Text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

extern char** environ;

namespace Orvo {
namespace {

using OrvoUI::Model::DetailTab;
using OrvoUI::Model::Screen;
using OrvoUI::Model::SpeechModelState;

std::optional<std::string_view> value(const std::map<std::string, std::string>& environment,
                                      const std::string& name) {
    const auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
}

std::vector<std::string_view> pieces(std::string_view text, char separator) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// A number only when it is the whole text: no blanks, no unit after it.
template <typename T>
std::optional<T> wholeNumber(std::string_view text) {
    T out{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return out;
}

template <typename T>
std::vector<T> numbers(const std::vector<std::string_view>& parts, bool trim) {
    std::vector<T> out;
    for (std::string_view part : parts) {
        if (trim) part = platform::text::trimmedWhiteSpace(part);
        if (const auto n = wholeNumber<T>(part)) out.push_back(*n);
    }
    return out;
}

std::optional<LaunchOptions::Size> windowSize(std::string_view text) {
    const std::string lower = platform::text::lowercased(text);
    const auto n = numbers<double>(pieces(lower, 'x'), false);
    // Beyond the largest a window system or the renderer draws, a window
    // only costs its backing store (gigabytes at tens of thousands of
    // pixels), and an infinite one has no whole size at all.
    constexpr double largest = 16384;
    if (n.size() != 2 || !(n[0] >= 420) || !(n[1] >= 480) || !(n[0] <= largest) ||
        !(n[1] <= largest))
        return std::nullopt;
    return LaunchOptions::Size{n[0], n[1]};
}

LaunchOptions::Point windowOrigin(std::optional<std::string_view> text) {
    const LaunchOptions::Point fallback{24, 24};
    if (!text) return fallback;
    const auto n = numbers<double>(pieces(*text, ','), true);
    if (n.size() != 2 || !(n[0] >= 0) || !(n[1] >= 0)) return fallback;
    return {n[0], n[1]};
}

std::optional<LaunchOptions::StreamLines> streamLines(std::string_view text) {
    const std::string lower = platform::text::lowercased(text);
    const auto n = numbers<std::int64_t>(pieces(lower, 'x'), false);
    if (n.size() != 2 || n[0] < 20 || n[1] < 1) return std::nullopt;
    if (n[0] > std::numeric_limits<int>::max()) return std::nullopt;
    return LaunchOptions::StreamLines{static_cast<int>(n[0]),
                                      static_cast<int>(std::min<std::int64_t>(n[1], 5000))};
}

// A delay below zero would have the simulated models turn ready before they
// were ever shown loading; it counts as ready at once.
std::optional<std::chrono::milliseconds> readyAfter(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    std::string_view digits = *text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    const auto n = wholeNumber<std::int64_t>(digits);
    if (!n) return std::nullopt;
    return std::chrono::milliseconds(std::max<std::int64_t>(*n, 0));
}

std::optional<LaunchOptions::SimulatedSpeech> simulatedSpeech(
    const std::map<std::string, std::string>& environment) {
    const auto delay = readyAfter(value(environment, "ORVO_UITEST_SPEECH_READY_AFTER_MS"));
    const auto state = value(environment, "ORVO_UITEST_SPEECH_STATE");
    const std::string lower = state ? platform::text::lowercased(*state) : std::string();
    if (lower == "unavailable")
        return LaunchOptions::SimulatedSpeech{
            SpeechModelState::unavailable("Speech models not installed"), std::nullopt};
    if (lower == "notloaded" || delay)
        return LaunchOptions::SimulatedSpeech{SpeechModelState::notLoaded(), delay};
    return std::nullopt;
}

std::filesystem::path storeRoot(std::string_view text) {
    std::filesystem::path path{std::string(text)};
    if (text == "~" || text.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        const std::string rest(text.substr(std::min<std::size_t>(2, text.size())));
        path = std::filesystem::path(home ? home : "") / rest;
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

}  // namespace

bool environmentFlag(const std::map<std::string, std::string>& environment,
                     const std::string& name) {
    const auto v = value(environment, name);
    if (!v) return false;
    const std::string lower = platform::text::lowercased(*v);
    return lower == "1" || lower == "true" || lower == "yes";
}

LaunchOptions::LaunchOptions(const std::map<std::string, std::string>& environment)
    : uiTesting(environmentFlag(environment, "ORVO_UITEST")),
      realE2E(environmentFlag(environment, "ORVO_REAL_E2E")),
      forceSample(environmentFlag(environment, "ORVO_SAMPLE")) {
    if (const auto root = value(environment, "ORVO_STORE_ROOT"); root && !root->empty())
        storeRoot = Orvo::storeRoot(*root);
    if (const auto start = value(environment, "ORVO_START_SCREEN")) startScreen = screen(*start);
    if (const auto size = value(environment, "ORVO_WINDOW_SIZE"))
        windowSize = Orvo::windowSize(*size);
    if (!uiTesting) return;

    if (const auto mode = value(environment, "ORVO_SUMMARY_VIEW"))
        summaryView = OrvoUI::Model::fromRawValue<OrvoUI::Model::SummaryViewMode>(*mode);
    windowOrigin = Orvo::windowOrigin(value(environment, "ORVO_WINDOW_ORIGIN"));
    if (const auto account = value(environment, "ORVO_ACCOUNT"))
        signedIn = platform::text::lowercased(*account) == "signedin";
    requireAccount = environmentFlag(environment, "ORVO_UITEST_REQUIRE_ACCOUNT");
    animates = environmentFlag(environment, "ORVO_UITEST_MOTION");
    if (const auto version = value(environment, "ORVO_UPDATE_AVAILABLE");
        version && !version->empty())
        updateVersion = std::string(*version);
    if (const auto lines = value(environment, "ORVO_UITEST_STREAM_LINES"))
        streamLines = Orvo::streamLines(*lines);
    simulatedSpeech = Orvo::simulatedSpeech(environment);
}

std::optional<Screen> LaunchOptions::screen(std::string_view text) {
    const auto parts = pieces(text, ':');
    if (parts.empty()) return std::nullopt;
    const std::string first = platform::text::lowercased(parts[0]);
    using Kind = Screen::Kind;
    static const std::map<std::string, Kind, std::less<>> plain{
        {"onboarding", Kind::onboarding},
        {"home", Kind::home},
        {"meetings", Kind::meetings},
        {"search", Kind::search},
        {"ask", Kind::ask},
        {"actions", Kind::actions},
        {"templates", Kind::templates},
        {"glossary", Kind::glossary},
    };
    if (const auto it = plain.find(first); it != plain.end()) return Screen{it->second};
    if (first == "people") return Screen::people(parts.size() > 1 ? std::string(parts[1]) : "me");
    if (first == "detail" && parts.size() > 1) {
        const auto tab =
            parts.size() > 2 ? OrvoUI::Model::fromRawValue<DetailTab>(parts[2]) : std::nullopt;
        return Screen::detail(std::string(parts[1]), tab.value_or(DetailTab::summary));
    }
    return std::nullopt;
}

std::filesystem::path LaunchOptions::settingsFile(const std::filesystem::path& user) const {
    if (!forceSample) return user;
    return user.parent_path() / (user.stem().string() + "-sample" + user.extension().string());
}

std::filesystem::path LaunchOptions::temporaryStoreRoot() {
    return std::filesystem::temp_directory_path() / ("OrvoUITest-" + OrvoUI::Model::freshID());
}

std::map<std::string, std::string> processEnvironment() {
    std::map<std::string, std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        out.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return out;
}

const LaunchOptions& processOptions() {
    static const LaunchOptions options(processEnvironment());
    return options;
}

}  // namespace Orvo
