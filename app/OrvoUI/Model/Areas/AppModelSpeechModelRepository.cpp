// The repositories speech model downloads come from, changed from
// Settings.

#include "OrvoUI/Model/Areas/AppModelModelSetup.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

std::optional<std::string> AppModelModelSetup::changeSpeechModelRepository(
    SpeechModelRepository repository) {
    assertMainThread();
    if (!hooks().onSpeechModelRepositoryChange) return std::nullopt;
    repository.host = platform::text::singleLine(repository.host);
    repository.owner = platform::text::singleLine(repository.owner);
    if (auto problem = hooks().onSpeechModelRepositoryChange(repository)) return problem;
    // Trust was given to one host; another has not earned it.
    if (repository.host != speechModelRepository.get().host) {
        SpeechModelHubAccess access = speechModelHubAccess.get();
        access.mirrorTrusted = false;
        speechModelHubAccess.set(access);
    }
    speechModelRepository.set(std::move(repository));
    return std::nullopt;
}

}  // namespace OrvoUI::Model
