// The hub token and the trust in a mirror, changed from Settings.

#include "OrvoUI/Model/AppModelModelSetup.h"

#include "OrvoUI/Model/AppModel.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

// A token of nothing but white space counts as removing it: the hook then gets nullopt, never an
// empty string.
void AppModelModelSetup::setHubToken(const std::string& token) {
    assertMainThread();
    if (!model_.hooks.onHubTokenChange) return;
    const std::string trimmed(platform::text::trimmedWhiteSpace(token));
    if (trimmed.empty()) {
        model_.hooks.onHubTokenChange(std::nullopt);
        return;
    }
    model_.hooks.onHubTokenChange(trimmed);
}

void AppModelModelSetup::forgetHubToken() {
    assertMainThread();
    if (model_.hooks.onHubTokenChange) model_.hooks.onHubTokenChange(std::nullopt);
}

// Only the host is compared; other differences from the defaults do not make a mirror.
bool AppModelModelSetup::usesMirror() const {
    return speechModelRepository.get().host != speechModelRepositoryDefaults.host;
}

void AppModelModelSetup::setMirrorTrusted(bool trusted) {
    assertMainThread();
    // Trust can be granted only while a mirror is in use, but it can be withdrawn at any time.
    if (!model_.hooks.onMirrorTrustChange || (trusted && !usesMirror())) return;
    model_.hooks.onMirrorTrustChange(trusted);
    // The value is copied, changed and set whole, which leaves its other fields untouched.
    SpeechModelHubAccess access = speechModelHubAccess.get();
    access.mirrorTrusted = trusted;
    speechModelHubAccess.set(access);
}

}  // namespace OrvoUI::Model
