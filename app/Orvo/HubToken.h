#pragma once
// The model hub token the user entered in Settings, kept in the Secret
// Service and nowhere else, and the mirror the user vouched for: what a
// speech model download takes from them. Keyring calls block on D-Bus, so
// they run on a worker.

#include "AudioCommon/DownloadContext.h"
#include "Secrets/SecretService.h"

#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Model {
class Settings;
}

namespace Orvo::HubToken {

// The keyring item: service "Orvo", account "hub-token".
platform::secrets::ItemName item();
// The host the user vouched for, as typed in the repositories' host.
inline constexpr std::string_view trustedHostKey = "OrvoSpeechModelTrustedHost";
// Whether a token was kept, so that start-up and downloads without one
// never wake the keyring (which may ask to be unlocked).
inline constexpr std::string_view tokenKeptKey = "OrvoSpeechModelHubTokenKept";

// The token entered; none when there is none or the keyring cannot be
// reached (a download then goes without it, or with HF_TOKEN).
std::optional<std::string> entered();
// Keeps the token (replacing one kept); throws SecretsError.
void enter(std::string_view token);
// Forgets the token; throws SecretsError.
void forget();

bool isKept(const OrvoUI::Model::Settings& settings);
void setKept(OrvoUI::Model::Settings& settings, bool kept);

// Whether the user vouched for this host.
bool isTrusted(const OrvoUI::Model::Settings& settings, std::string_view host);
// Vouches for the host, or withdraws the trust in any.
void setTrusted(OrvoUI::Model::Settings& settings, std::string_view host, bool trusted);

// The context with the entered token when one is kept (else none: the
// environment's) and the trust in its host, both read on the main thread.
void apply(AudioCommon::DownloadContext& context, bool tokenKept, bool hostTrusted);

}  // namespace Orvo::HubToken
