#pragma once
// The settings mirrors of the application model: its copy of each capture
// setting, which the screens show and change through the operations below,
// and whether the transcript views group lines into paragraphs. An accepted
// choice is first handed to the live session's own copy, also when it
// equals the mirror; only a real change of the mirror is announced and told
// to its on…Change callback. The composition root applies the stored values
// before it installs the callbacks, so applying them writes nothing.
// Refusals are silent. Reached as `model.settings()`; main thread only, as
// the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelSettingsTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Track.h"

#include <set>
#include <string_view>

namespace OrvoUI::Model {

class AppModel;
struct AppModelHooks;

class AppModelSettings final : public AppModelArea {
  public:
    using Topic = AppModelSettingsTopic;

    explicit AppModelSettings(AppModel& model);

    static constexpr std::string_view groupParagraphsKey = "OrvoGroupParagraphs";
    const CaptureSources& captureSources() const { return captureSources_.get(); }
    const std::set<SpokenLanguage>& allowedLanguages() const { return allowedLanguages_.get(); }
    bool keepSpeechModelsLoaded() const { return keepSpeechModelsLoaded_.get(); }
    const CaptureFrontEnd& captureFrontEnd() const { return captureFrontEnd_.get(); }
    // A choice with no source on is refused.
    void setCaptureSources(const CaptureSources& sources);
    // false, changing nothing, when no source would be left on.
    bool setSource(Track track, bool on);
    // An empty set is refused.
    void setAllowedLanguages(const std::set<SpokenLanguage>& languages);
    // false, changing nothing, when no language would be left.
    bool setLanguage(SpokenLanguage language, bool allowed);
    // A noise filter the session does not offer now becomes off.
    void setCaptureFrontEnd(const CaptureFrontEnd& frontEnd);
    void setEchoCancellation(bool on);
    void setDropBackground(bool on);
    void setSpeakerEngine(SpeakerEngine engine);
    void setNoiseFilter(NoiseFilter filter);
    void setKeepSpeechModelsLoaded(bool keep);
    // Read by the transcript views; each change is told to
    // onGroupParagraphsChange.
    Observed<AppModelSettings, bool> groupTranscriptParagraphs{
        *this, Topic::groupTranscriptParagraphs, true};

    void groupParagraphs(bool group) { groupTranscriptParagraphs.set(group); }

  private:
    // The .cpp's helpers that write the mirrors.
    struct Mirrors;

    friend class AppModel;

    // Tells the grouping's changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);

    Observed<AppModelSettings, CaptureSources> captureSources_{*this, Topic::captureSources,
                                                               CaptureSources::both()};
    Observed<AppModelSettings, std::set<SpokenLanguage>> allowedLanguages_{
        *this, Topic::allowedLanguages, defaultAllowedSpokenLanguages()};
    Observed<AppModelSettings, bool> keepSpeechModelsLoaded_{*this, Topic::keepSpeechModelsLoaded,
                                                             true};
    Observed<AppModelSettings, CaptureFrontEnd> captureFrontEnd_{*this, Topic::captureFrontEnd,
                                                                 CaptureFrontEnd::standard()};
};

// The model's settings area, reached with the model only declared.
AppModelSettings& settingsOf(const AppModel& model);

}  // namespace OrvoUI::Model
