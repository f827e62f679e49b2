// Translation states for the scenes that show a translated transcript,
// handed to the model's coordinator in place of its own, so nothing waits
// on an engine.

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"

#include <cstddef>
#include <map>
#include <string>

using OrvoUI::Model::Staging;

namespace OrvoUI::Snapshot {

// Stages the model's display mode, destination and engine state first, then works out one state
// per line that is not English and gives the whole set to the coordinator. When `lines` is unset,
// the stored "loan" transcript is used instead.
void SnapshotScene::previewTranslations(
    Model::AppModel& model, Model::TranslationDisplayMode mode,
    const std::optional<std::vector<Model::TranscriptLine>>& lines) {
    using Model::TranslationCoordinator;
    using State = TranslationCoordinator::Entry::State;
    Staging::set(translationOf(model).translationDisplayMode, mode);
    Staging::set(translationOf(model).translationDestination,
                 Model::TranslationDestination::english);
    Staging::set(translationOf(model).translationEngine, Model::TranslationEngineState::ready());
    const std::vector<Model::TranscriptLine> shown =
        lines ? *lines : storeOf(model).transcript("loan");
    std::map<std::string, State> states;
    // Positions count every line, English ones too.
    for (std::size_t position = 0; position < shown.size(); ++position) {
        const Model::TranscriptLine& line = shown[position];
        if (line.language == Model::LineLanguage::en) continue;
        // The English lines are skipped before this test, so the sixth and ninth lines show as
        // pending and failed only if they are not English themselves. With English at position 5,
        // for example, nothing is pending and position 6 is still done. A transcript of five lines
        // or fewer has only done states.
        if (position == 5) {
            states.emplace(line.id, State::pending());
        } else if (position == 8) {
            states.emplace(line.id, State::failed());
        } else {
            states.emplace(line.id, State::done(Model::SampleData::previewTranslation(line)));
        }
    }
    TranslationCoordinator& translations = translationsOf(model);
    // The target is English before the states go in, and is left alone when it already is.
    if (translations.target() != "en") translations.setTarget("en");
    translations.setForPreview(states);
}

}  // namespace OrvoUI::Snapshot
