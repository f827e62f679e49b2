// The repositories speech model downloads come from, changed from
// Settings.

#include "OrvoUI/Model/AppModel.h"

#include "Text/Text.h"

namespace OrvoUI::Model {

// Changes where speech models are downloaded from, with the hook deciding whether the values are
// acceptable. An empty answer means they were taken or there is no hook; a problem leaves the
// values in use untouched.
std::optional<std::string> AppModel::changeSpeechModelRepository(SpeechModelRepository repository) {
    assertMainThread();
    if (!hooks.onSpeechModelRepositoryChange) return std::nullopt;
    repository.host = std::string(platform::text::trimmedWhiteSpace(repository.host));
    repository.owner = std::string(platform::text::trimmedWhiteSpace(repository.owner));
    if (auto problem = hooks.onSpeechModelRepositoryChange(repository)) return problem;
    speechModelRepository.set(std::move(repository));
    return std::nullopt;
}

}  // namespace OrvoUI::Model
