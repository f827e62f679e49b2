#include "Orvo/HubToken.h"

#include "OrvoUI/Model/Settings.h"
#include "Text/Text.h"

namespace Orvo::HubToken {

platform::secrets::ItemName item() {
    return {"Orvo", "hub-token"};
}

std::optional<std::string> entered() {
    try {
        auto token = platform::secrets::lookUp(item());
        if (token && platform::text::trimmedWhiteSpace(*token).empty()) return std::nullopt;
        return token;
    } catch (const platform::secrets::SecretsError&) {
        return std::nullopt;
    }
}

void enter(std::string_view token) {
    platform::secrets::store(item(), "Orvo model hub token", token);
}

void forget() {
    platform::secrets::clear(item());
}

bool isKept(const OrvoUI::Model::Settings& settings) {
    return settings.boolean(tokenKeptKey).value_or(false);
}

void setKept(OrvoUI::Model::Settings& settings, bool kept) {
    if (kept)
        settings.setBoolean(tokenKeptKey, true);
    else
        settings.remove(tokenKeptKey);
}

bool isTrusted(const OrvoUI::Model::Settings& settings, std::string_view host) {
    const auto stored = settings.string(trustedHostKey);
    return stored && !stored->empty() && *stored == host;
}

void setTrusted(OrvoUI::Model::Settings& settings, std::string_view host, bool trusted) {
    if (trusted)
        settings.setString(trustedHostKey, std::string(host));
    else
        settings.remove(trustedHostKey);
}

void apply(AudioCommon::DownloadContext& context, bool tokenKept, bool hostTrusted) {
    context.endpointTrusted = hostTrusted;
    if (tokenKept) context.token = entered();
}

}  // namespace Orvo::HubToken
