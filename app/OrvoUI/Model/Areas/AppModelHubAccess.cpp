// The hub token and the trust in a mirror, changed from Settings.

#include "OrvoUI/Model/Areas/AppModelModelSetup.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

void AppModelModelSetup::setHubToken(const std::string& token) {
    assertMainThread();
    if (!hooks().onHubTokenChange) return;
    // Trimming comes first, so " abc " is passed on as "abc" and a token of spaces alone counts as
    // clearing it.
    const std::string trimmed(platform::text::trimmedWhiteSpace(token));
    if (trimmed.empty()) {
        hooks().onHubTokenChange(std::nullopt);
        return;
    }
    hooks().onHubTokenChange(trimmed);
}

void AppModelModelSetup::forgetHubToken() {
    assertMainThread();
    if (hooks().onHubTokenChange) hooks().onHubTokenChange(std::nullopt);
}

bool AppModelModelSetup::usesMirror() const {
    // Only the host is compared; a repository that differs from the defaults in anything else is
    // no mirror.
    return speechModelRepository.get().host != speechModelRepositoryDefaults.host;
}

void AppModelModelSetup::setMirrorTrusted(bool trusted) {
    assertMainThread();
    // Trust can be given only while a mirror is in use, but withdrawn at any time.
    if (!hooks().onMirrorTrustChange || (trusted && !usesMirror())) return;
    hooks().onMirrorTrustChange(trusted);
    // A changed copy is set back, so the other access fields keep their values.
    SpeechModelHubAccess access = speechModelHubAccess.get();
    access.mirrorTrusted = trusted;
    speechModelHubAccess.set(access);
}

}  // namespace OrvoUI::Model
