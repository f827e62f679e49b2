/*
 * Gathers the app's deployment values, environment, settings and keyring test, and works out from
 * them which service to talk to. The required values are read first; if one is missing, the
 * unconfigured value is used and no region is considered. Otherwise the end-to-end mode uses the
 * named values as they are, while a normal run lets the region store move them to a chosen region.
 * Nothing is cached: the values file is read again for each key and the result is computed on
 * every call, so a changed settings value or file takes effect at the next read.
 */
#include "OrvoBackend/Configuration/BackendSettings.h"

#include "Http/Url.h"
#include "Log/Log.h"
#include "OrvoBackend/Auth/KeychainTokenStore.h"
#include "OrvoBackend/Auth/TokenSet.h"
#include "Secrets/SecretService.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <fstream>
#include <iterator>
#include <regex>

extern char** environ;

namespace OrvoBackend::Configuration {

namespace {

namespace fs = std::filesystem;

const platform::Logger& logger() {
    static const platform::Logger& instance = platform::appLogger("configuration");
    return instance;
}

// The values file is small; anything larger is not ours.
constexpr std::uintmax_t maxValuesFileBytes = 65'536;

std::string lowered(std::string text) {
    // Changes ASCII letters only, so the result does not depend on the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

BackendSettings::Sources BackendSettings::appSources() {
    Sources sources;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view pair(*entry);
        // Splits at the first "=", so "A=b=c" gives "A" the value "b=c". emplace keeps the first
        // entry when a name occurs twice.
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        sources.environment.emplace(std::string(pair.substr(0, equals)),
                                    std::string(pair.substr(equals + 1)));
    }
    sources.valuesFile = installedValuesFile();
    sources.settings = OrvoUI::Model::FileSettings::user();
    sources.hasSession = hasStoredSession;
    return sources;
}

BackendSettings::BackendSettings(Sources sources) : sources_(std::move(sources)) {}

fs::path BackendSettings::installedValuesFile() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return program.parent_path().parent_path() / "share" / "orvo" / "Info.json";
}

std::optional<std::string> BackendSettings::baked(std::string_view key) const {
    std::error_code error;
    if (sources_.valuesFile.empty()) return std::nullopt;
    // A missing file gives an error code here and counts as absent without a log line; only a file
    // that was read but is not a JSON object is logged.
    const auto size = fs::file_size(sources_.valuesFile, error);
    if (error || size > maxValuesFileBytes) return std::nullopt;
    std::ifstream in(sources_.valuesFile, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, a syntax error yields a discarded value, which the next check
    // catches.
    const auto values = nlohmann::json::parse(bytes, nullptr, false);
    if (values.is_discarded() || !values.is_object()) {
        logger().error("deployment values file unreadable");
        return std::nullopt;
    }
    const auto found = values.find(key);
    if (found == values.end() || !found->is_string()) return std::nullopt;
    std::string value = found->get<std::string>();
    if (value.starts_with("__")) return std::nullopt;
    return value;
}

std::optional<std::string> BackendSettings::httpURL(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string trimmed(platform::text::trimmedHorizontalSpace(*text));
    // scheme "://" authority path [query] [fragment], visible ASCII only.
    static const std::regex shape(
        "^([A-Za-z][A-Za-z0-9+.-]*)://([^/?#]*)([^?#]*)(\\?[^#]*)?(#.*)?$");
    for (unsigned char c : trimmed)
        if (c <= 0x20 || c >= 0x7F) return std::nullopt;
    std::smatch parts;
    if (!std::regex_match(trimmed, parts, shape)) return std::nullopt;
    const std::string scheme = lowered(parts[1].str());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    const std::string authority = parts[2].str();
    // The host follows the last "@", so the user part can never pass for it in the loopback test
    // below. Without an "@", rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
    // authority.
    std::string hostAndPort = authority.substr(authority.rfind('@') + 1);
    std::string host;
    // An IPv6 host has colons of its own, so it ends at "]" and not at the first ":": "[::1]:8080"
    // gives the host "[::1]" and the rest ":8080".
    if (hostAndPort.starts_with("[")) {
        const auto close = hostAndPort.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = hostAndPort.substr(0, close + 1);
        const std::string rest = hostAndPort.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(":")) return std::nullopt;
    } else {
        host = hostAndPort.substr(0, hostAndPort.find(':'));
    }
    if (host.empty()) return std::nullopt;
    if (scheme == "http" && !platform::http::isLoopbackHost(host)) return std::nullopt;
    std::string path = parts[3].str();
    while (path.ends_with("/")) path.pop_back();
    return scheme + "://" + authority + path + parts[4].str() + parts[5].str();
}

bool BackendSettings::hasStoredSession(const BackendConfiguration& configuration) {
    try {
        const auto data = platform::secrets::lookUp(
            {Auth::KeychainTokenStore::appService, configuration.sessionKey()});
        // Tokens that are found but do not decode count as no session, as does an exception from
        // the lookup.
        return data && Auth::decodeStoredTokens(*data).has_value();
    } catch (const std::exception&) {
        return false;
    }
}

// A variable that is set but empty comes back as an empty text, not as absent; builtIn() relies on
// the difference.
std::optional<std::string> BackendSettings::environment(std::string_view name) const {
    const auto found = sources_.environment.find(name);
    if (found == sources_.environment.end()) return std::nullopt;
    return found->second;
}

std::uint16_t BackendSettings::redirectPort() const {
    if (!sources_.settings || !sources_.settings->contains(redirectPortKey)) return 0;
    const auto text = sources_.settings->string(redirectPortKey);
    const std::string_view digits =
        text ? platform::text::trimmedHorizontalSpace(*text) : std::string_view{};
    unsigned port = 0;
    // from_chars stops at the first character that is not a digit, so the test of `end` refuses
    // "8080x". "70000" parses and then fails the range test.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Ports below 1024 need privileges a desktop app does not have.
    if (text && !digits.empty() && error == std::errc{} && end == digits.data() + digits.size() &&
        port >= 1024 && port <= 65535)
        return static_cast<std::uint16_t>(port);
    // exchange returns the old flag, so only the first caller logs, even when copies of this
    // object read the port at the same time.
    if (!badPortLogged_->exchange(true))
        logger().error(
            "stored sign-in redirect port is not a port from 1024 to 65535; "
            "using a free one");
    return 0;
}

RegionStore BackendSettings::regions() const {
    return RegionStore(sources_.settings, sources_.allowedSuffix);
}

std::optional<BackendConfiguration> BackendSettings::builtIn() const {
    const bool endToEnd = environment("ORVO_REAL_E2E") == "1";
    // In end-to-end mode a set variable wins, even when empty.
    auto value = [&](std::string_view variable, std::string_view key) {
        if (endToEnd)
            if (auto set = environment(variable)) return set;
        return baked(key);
    };
    std::optional<std::string> edgeURL;
    // Unlike the other values, an edge URL from the environment that httpURL refuses does not win;
    // the installed one is tried next.
    if (endToEnd) edgeURL = httpURL(environment("ORVO_EDGE_URL"));
    if (!edgeURL) edgeURL = httpURL(baked("OrvoEdgeURL"));
    const auto region = value("ORVO_COGNITO_REGION", "OrvoCognitoRegion");
    const auto clientID = value("ORVO_COGNITO_CLIENT_ID", "OrvoCognitoClientID");
    if (!edgeURL || !region || region->empty() || !clientID || clientID->empty())
        return std::nullopt;
    // The login domain and scheme are optional and passed on unchecked. An empty
    // ORVO_COGNITO_DOMAIN in end-to-end mode therefore replaces the installed domain, and
    // hostedLogin() then offers nothing, since an empty text is no host name.
    return BackendConfiguration(*edgeURL, *region, *clientID,
                                value("ORVO_COGNITO_DOMAIN", "OrvoCognitoDomain"),
                                value("ORVO_OAUTH_SCHEME", "OrvoOAuthScheme"));
}

bool BackendSettings::isConfigured() const {
    return builtIn().has_value();
}

BackendConfiguration BackendSettings::configuration() const {
    const auto named = builtIn();
    if (!named) return BackendConfiguration::unconfigured();
    // End-to-end runs stay on the service they name; a stored directory or region preference must
    // not move them elsewhere.
    if (environment("ORVO_REAL_E2E") == "1") return *named;
    // Sources built without a session test fall back to the keyring, because calling an empty
    // std::function would throw.
    const auto hasSession = sources_.hasSession ? sources_.hasSession : hasStoredSession;
    return regions().configuration(*named, hasSession);
}

}  // namespace OrvoBackend::Configuration
