// Settings mirrors: the capture choices handed to the live session and
// announced for storing, and the loop that keeps the session's glossary
// terms equal to the library's.

#include "OrvoUI/Model/Areas/AppModelSettings.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

namespace OrvoUI::Model {

namespace {

// The front end with one field replaced.
template <class T>
CaptureFrontEnd replacing(CaptureFrontEnd frontEnd, T CaptureFrontEnd::*field, T value) {
    frontEnd.*field = value;
    return frontEnd;
}

}  // namespace

struct AppModelSettings::Mirrors {
    // The shape every capture operation shares once its input is accepted:
    // the session's copy first, on every call, since the session may have
    // been handed another value meanwhile; then the mirror and its callback,
    // only for a real change.
    template <class T, class Field, class Callback>
    static void apply(const T& value, Field& mirror, const Callback& callback) {
        if (mirror.get() == value) return;
        mirror.set(value);
        if (callback) callback(value);
    }
};

AppModelSettings::AppModelSettings(AppModel& model) : AppModelArea(model) {}

void AppModelSettings::installHooks(const AppModelHooks& hooks) {
    groupTranscriptParagraphs.tellChanges(hooks.onGroupParagraphsChange);
}

void AppModelSettings::setCaptureSources(const CaptureSources& sources) {
    assertMainThread();
    if (!sources.isValid()) return;
    live().setSources(sources);
    Mirrors::apply(sources, captureSources_, hooks().onCaptureSourcesChange);
}

bool AppModelSettings::setSource(Track track, bool on) {
    assertMainThread();
    const auto choice = captureSources().setting(track, on);
    if (!choice) return false;
    setCaptureSources(*choice);
    return true;
}

void AppModelSettings::setAllowedLanguages(const std::set<SpokenLanguage>& languages) {
    assertMainThread();
    if (languages.empty()) return;
    live().setAllowedLanguages(languages);
    Mirrors::apply(languages, allowedLanguages_, hooks().onAllowedLanguagesChange);
}

bool AppModelSettings::setLanguage(SpokenLanguage language, bool allowed) {
    assertMainThread();
    auto languages = allowedLanguages();
    if (allowed) {
        languages.insert(language);
    } else {
        languages.erase(language);
    }
    if (languages.empty()) return false;
    setAllowedLanguages(languages);
    return true;
}

void AppModelSettings::setCaptureFrontEnd(const CaptureFrontEnd& frontEnd) {
    assertMainThread();
    const CaptureFrontEnd adjusted = frontEnd.available(live().availableNoiseFilters());
    live().setFrontEnd(adjusted);
    Mirrors::apply(adjusted, captureFrontEnd_, hooks().onCaptureFrontEndChange);
}

void AppModelSettings::setEchoCancellation(bool on) {
    setCaptureFrontEnd(replacing(captureFrontEnd(), &CaptureFrontEnd::echoCancellation, on));
}

void AppModelSettings::setDropBackground(bool on) {
    setCaptureFrontEnd(replacing(captureFrontEnd(), &CaptureFrontEnd::dropBackground, on));
}

void AppModelSettings::setSpeakerEngine(SpeakerEngine engine) {
    setCaptureFrontEnd(replacing(captureFrontEnd(), &CaptureFrontEnd::speakerEngine, engine));
}

void AppModelSettings::setNoiseFilter(NoiseFilter filter) {
    setCaptureFrontEnd(replacing(captureFrontEnd(), &CaptureFrontEnd::noiseFilter, filter));
}

void AppModelSettings::setKeepSpeechModelsLoaded(bool keep) {
    assertMainThread();
    live().setKeepsModelsLoaded(keep);
    Mirrors::apply(keep, keepSpeechModelsLoaded_, hooks().onKeepSpeechModelsLoadedChange);
}

void AppModel::syncGlossaryToCapture() {
    // The copy is part of the step, so the loop's own write is made before
    // it watches again and does not wake it; a write from elsewhere does,
    // and is undone.
    startWatchLoop(
        {.store = {MeetingStore::Topic::glossary}, .live = {LiveSession::Topic::glossaryTerms}},
        [](AppModel& model) {
            std::vector<std::string> terms;
            for (const auto& entry : storeOf(model).glossary()) terms.push_back(entry.term);
            if (liveOf(model).glossaryTerms() != terms) liveOf(model).setGlossaryTerms(terms);
        },
        {});
}

}  // namespace OrvoUI::Model
