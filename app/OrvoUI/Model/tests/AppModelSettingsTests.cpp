// Settings mirrors on the application model: what each capture operation
// hands to the live session, announces and tells its callback, and the loop
// that keeps the session's glossary terms equal to the library's.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Model/Track.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using AppModelTopic = AppModelTopic;

namespace {

// Looks at system audio only when the microphone is on; with it off, the answer is "system". That
// is enough here, because a choice with neither source is refused before any callback hears of it.
std::string sourcesWord(const CaptureSources& sources) {
    return sources.microphone ? (sources.systemAudio ? "mic+system" : "mic") : "system";
}

// The five capture callbacks, each noting what it was told.
struct MirrorCallbacks {
    // Holds the calls of all five callbacks in the order they came, so a single comparison covers
    // what was told, how often and in which order.
    std::vector<std::string> told;

    // The callbacks keep a pointer to this object, so it must stay where it is, and alive, for as
    // long as the model may call them.
    void install(AppModel& model) {
        hooksOf(model).onCaptureSourcesChange = [this](const CaptureSources& sources) {
            told.push_back("sources " + sourcesWord(sources));
        };
        hooksOf(model).onAllowedLanguagesChange =
            [this](const std::set<SpokenLanguage>& languages) {
                std::string text = "languages";
                // A set is walked in its own sorted order, so the text does not depend on the
                // order in which languages were added.
                for (const auto language : languages) text += " " + std::string(rawValue(language));
                told.push_back(text);
            };
        hooksOf(model).onKeepSpeechModelsLoadedChange = [this](bool keep) {
            told.push_back(keep ? "keep loaded" : "unload");
        };
        hooksOf(model).onCaptureFrontEndChange = [this](const CaptureFrontEnd& frontEnd) {
            // The noise filter and the speaker engine are always named, the two switches only when
            // on. Echo cancellation alone gives "front end off echo unified".
            told.push_back("front end " + std::string(rawValue(frontEnd.noiseFilter)) +
                           (frontEnd.echoCancellation ? " echo" : "") +
                           (frontEnd.dropBackground ? " drop" : "") + " " +
                           std::string(rawValue(frontEnd.speakerEngine)));
        };
        hooksOf(model).onGroupParagraphsChange = [this](bool on) {
            told.push_back(on ? "paragraphs" : "no paragraphs");
        };
    }
};

// The definition can be left out. Saving a known term again with a definition changes the library
// but not its list of terms, which the glossary loop has to tell apart.
GlossaryTerm glossaryEntry(const std::string& term, const std::string& definition = {}) {
    GlossaryTerm entry;
    entry.term = term;
    entry.type = "Acronym";
    entry.definition = definition;
    return entry;
}

}  // namespace

TEST(AppModelSettingsMirrors, EachOperationReachesTheSessionAndTellsOnlyARealChange) {
    using Topics = std::vector<AppModelTopic>;
    // One operation and its four visible effects: the return value, the calls on the session, the
    // topics announced and the callbacks told. They are kept apart because an equal value still
    // goes to the session but is neither announced nor told.
    struct Case {
        const char* what;
        std::function<void(AppModelTesting&)> before;  // before the callbacks are installed
        // Operations that return nothing give an empty optional, so that they can share the table
        // with those that answer true or false.
        std::function<std::optional<bool>(AppModel&)> act;
        std::optional<bool> returned;
        std::vector<std::string> session;  // what the session was assigned
        // One entry for each announcement, so a topic announced three times is listed three times.
        Topics announced;
        std::vector<std::string> told;
    };
    const auto nothing = [](AppModelTesting&) {};
    const Case cases[] = {
        {"me off while system audio is off",
         [](AppModelTesting& rig) {
             // Leaves the microphone as the only source. Turning it off would then leave nothing
             // to record, so the operation answers false and does not touch the session.
             settingsOf(*rig).setCaptureSources(CaptureSources::microphoneOnly());
         },
         [](AppModel& model) {
             return std::optional(settingsOf(model).setSource(Track::me, false));
         },
         false,
         {},
         {},
         {}},
        {"others on while already on",
         nothing,
         [](AppModel& model) {
             // Both sources are on from the start, so nothing changes. The session is assigned all
             // the same, which keeps it in step with the model, and the answer is true because the
             // choice was accepted.
             return std::optional(settingsOf(model).setSource(Track::others, true));
         },
         true,
         {"setSources(mic+system)"},
         {},
         {}},
        {"others off",
         nothing,
         [](AppModel& model) {
             return std::optional(settingsOf(model).setSource(Track::others, false));
         },
         true,
         {"setSources(mic)"},
         {AppModelSettingsTopic::captureSources},
         {"sources mic"}},
        {"a choice with no source",
         nothing,
         [](AppModel& model) {
             // Both sources off at once is refused as a whole. This setter returns nothing, so the
             // refusal shows only in the empty lists.
             settingsOf(model).setCaptureSources({false, false});
             return std::optional<bool>();
         },
         std::nullopt,
         {},
         {},
         {}},
        {"removing the only language",
         [](AppModelTesting& rig) { settingsOf(*rig).setAllowedLanguages({SpokenLanguage::vi}); },
         [](AppModel& model) {
             // At least one language must remain, so taking away the last one is refused and
             // answered with false.
             return std::optional(settingsOf(model).setLanguage(SpokenLanguage::vi, false));
         },
         false,
         {},
         {},
         {}},
        {"vi and en, minus vi",
         nothing,
         [](AppModel& model) {
             // The standard set holds vi and en, so en is left and the removal is accepted.
             return std::optional(settingsOf(model).setLanguage(SpokenLanguage::vi, false));
         },
         true,
         {"setAllowedLanguages([en])"},
         {AppModelSettingsTopic::allowedLanguages},
         {"languages en"}},
        {"adding a language already allowed",
         nothing,
         [](AppModel& model) {
             return std::optional(settingsOf(model).setLanguage(SpokenLanguage::en, true));
         },
         true,
         {"setAllowedLanguages([vi en])"},
         {},
         {}},
        {"an empty language set",
         nothing,
         [](AppModel& model) {
             // The rule that one language must remain also holds when the whole set is replaced.
             settingsOf(model).setAllowedLanguages({});
             return std::optional<bool>();
         },
         std::nullopt,
         {},
         {},
         {}},
        {"DeepFilterNet where only RNNoise runs, already off",
         [](AppModelTesting& rig) {
             rig.live->noiseFilters = {NoiseFilter::off, NoiseFilter::rnnoise};
         },
         [](AppModel& model) {
             // A filter that the session does not offer turns into off. It was off already, so the
             // session is assigned but nothing is announced, even though the user asked for
             // something else.
             settingsOf(model).setNoiseFilter(NoiseFilter::deepFilterNet);
             return std::optional<bool>();
         },
         std::nullopt,
         {"setFrontEnd(1,0,off,unified)"},
         {},
         {}},
        {"DeepFilterNet where only RNNoise runs, RNNoise on",
         [](AppModelTesting& rig) {
             rig.live->noiseFilters = {NoiseFilter::off, NoiseFilter::rnnoise};
             // With RNNoise on beforehand, the same request is a real change: the filter goes from
             // RNNoise to off, not back to RNNoise, and this is announced and told.
             settingsOf(*rig).setNoiseFilter(NoiseFilter::rnnoise);
         },
         [](AppModel& model) {
             settingsOf(model).setNoiseFilter(NoiseFilter::deepFilterNet);
             return std::optional<bool>();
         },
         std::nullopt,
         {"setFrontEnd(1,0,off,unified)"},
         {AppModelSettingsTopic::captureFrontEnd},
         {"front end off echo unified"}},
        {"a front end equal to the mirror",
         nothing,
         [](AppModel& model) {
             // The mirror starts out as the standard front end, so this assigns an equal value. In
             // the recorded call the numbers are echo cancellation and dropping the background,
             // followed by the filter and the engine.
             settingsOf(model).setCaptureFrontEnd(CaptureFrontEnd::standard());
             return std::optional<bool>();
         },
         std::nullopt,
         {"setFrontEnd(1,0,off,unified)"},
         {},
         {}},
        {"one field of the front end at a time",
         nothing,
         [](AppModel& model) {
             // Each setter changes its own field on top of what the earlier ones left. The calls
             // go from 0,0 to 0,1 and then to hybrid; a setter starting from the standard values
             // would bring echo cancellation back.
             settingsOf(model).setEchoCancellation(false);
             settingsOf(model).setDropBackground(true);
             settingsOf(model).setSpeakerEngine(SpeakerEngine::hybrid);
             return std::optional<bool>();
         },
         std::nullopt,
         {"setFrontEnd(0,0,off,unified)", "setFrontEnd(0,1,off,unified)",
          "setFrontEnd(0,1,off,hybrid)"},
         {AppModelSettingsTopic::captureFrontEnd, AppModelSettingsTopic::captureFrontEnd,
          AppModelSettingsTopic::captureFrontEnd},
         {"front end off unified", "front end off drop unified", "front end off drop hybrid"}},
        {"keep loaded, equal",
         nothing,
         [](AppModel& model) {
             settingsOf(model).setKeepSpeechModelsLoaded(true);
             return std::optional<bool>();
         },
         std::nullopt,
         {"setKeepsModelsLoaded(1)"},
         {},
         {}},
        {"keep loaded, changed",
         nothing,
         [](AppModel& model) {
             settingsOf(model).setKeepSpeechModelsLoaded(false);
             return std::optional<bool>();
         },
         std::nullopt,
         {"setKeepsModelsLoaded(0)"},
         {AppModelSettingsTopic::keepSpeechModelsLoaded},
         {"unload"}},
        {"paragraphs, equal",
         nothing,
         [](AppModel& model) {
             // This setting has no part in the live session, so no session call is expected in
             // either paragraph case. Writing the value it already has must announce nothing.
             Staging::set(settingsOf(model).groupTranscriptParagraphs, true);
             return std::optional<bool>();
         },
         std::nullopt,
         {},
         {},
         {}},
        {"paragraphs, changed",
         nothing,
         [](AppModel& model) {
             Staging::set(settingsOf(model).groupTranscriptParagraphs, false);
             return std::optional<bool>();
         },
         std::nullopt,
         {},
         {AppModelSettingsTopic::groupTranscriptParagraphs},
         {"no paragraphs"}},
    };
    for (const auto& c : cases) {
        AppModelTesting rig;
        // The preparation runs before the callbacks and the counter are in place, and the
        // session's calls are cleared after it. Only the operation itself is left in what is
        // compared.
        c.before(rig);
        MirrorCallbacks callbacks;
        callbacks.install(*rig);
        ChangeCounter<AppModel> counter(*rig);
        rig.live->captureCalls.clear();

        EXPECT_EQ(c.act(*rig), c.returned) << c.what;
        EXPECT_EQ(rig.live->captureCalls, c.session) << c.what;
        std::map<AppModelTopic, std::size_t> expected;
        // Turns the list into a count for each topic: captureFrontEnd listed three times must be
        // announced three times.
        for (const auto topic : c.announced) ++expected[topic];
        for (const auto& [topic, count] : expected) {
            EXPECT_EQ(counter.of(topic), count) << c.what;
        }
        // The loop above looks only at expected topics. The total also catches an announcement of
        // some other topic, and any announcement at all where none is expected.
        EXPECT_EQ(counter.total(), c.announced.size()) << c.what << ": another topic announced";
        EXPECT_EQ(callbacks.told, c.told) << c.what;
        // Whatever was accepted or refused, the session holds what the
        // model shows.
        EXPECT_EQ(rig.live->sources(), settingsOf(*rig).captureSources()) << c.what;
        EXPECT_EQ(rig.live->allowedLanguages(), settingsOf(*rig).allowedLanguages()) << c.what;
        EXPECT_EQ(rig.live->frontEnd(), settingsOf(*rig).captureFrontEnd()) << c.what;
        EXPECT_EQ(rig.live->keepsModelsLoaded(), settingsOf(*rig).keepSpeechModelsLoaded())
            << c.what;
    }
}

TEST(AppModelSettingsMirrors,
     StoredValuesAppliedBeforeTheCallbacksWriteNothingAndLaterChangesOnce) {
    // Declared before the rig and so destroyed after it, because the callbacks installed below
    // keep a reference to these settings.
    MemorySettings settings;
    CaptureSources::microphoneOnly().save(settings);
    saveAllowedSpokenLanguages({SpokenLanguage::en}, settings);
    settings.setBoolean(SpeechModelState::keepLoadedKey, false);
    CaptureFrontEnd stored;
    stored.noiseFilter = NoiseFilter::rnnoise;  // this machine cannot run it
    stored.save(settings);
    settings.setBoolean(AppModelSettings::groupParagraphsKey, false);
    // The keys are noted before the model exists, so that a key added while the stored values are
    // applied would be noticed.
    const auto keysBefore = settings.keys();

    AppModelTesting rig;
    AppModel& model = *rig;
    // Stored values are applied while no callback is installed, as at a start of the app. With the
    // callbacks in place first, every value that differs from the default would be written
    // straight back.
    settingsOf(model).setCaptureSources(CaptureSources::saved(settings));
    settingsOf(model).setAllowedLanguages(savedAllowedSpokenLanguages(settings));
    settingsOf(model).setKeepSpeechModelsLoaded(SpeechModelState::savedKeepLoaded(settings));
    settingsOf(model).setCaptureFrontEnd(CaptureFrontEnd::saved(settings));
    // A missing key counts as on. Here the key is stored as false, so the value really comes from
    // the settings.
    Staging::set(settingsOf(model).groupTranscriptParagraphs,
                 settings.boolean(AppModelSettings::groupParagraphsKey).value_or(true));

    int writes = 0;
    // From here on each change is counted and saved, which is what ties the model to the settings
    // for the rest of the run.
    hooksOf(model).onCaptureSourcesChange = [&](const CaptureSources& sources) {
        ++writes;
        sources.save(settings);
    };
    hooksOf(model).onAllowedLanguagesChange = [&](const std::set<SpokenLanguage>& languages) {
        ++writes;
        saveAllowedSpokenLanguages(languages, settings);
    };
    hooksOf(model).onKeepSpeechModelsLoadedChange = [&](bool keep) {
        ++writes;
        settings.setBoolean(SpeechModelState::keepLoadedKey, keep);
    };
    hooksOf(model).onCaptureFrontEndChange = [&](const CaptureFrontEnd& frontEnd) {
        ++writes;
        frontEnd.save(settings);
    };
    hooksOf(model).onGroupParagraphsChange = [&](bool on) {
        ++writes;
        settings.setBoolean(AppModelSettings::groupParagraphsKey, on);
    };
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(settings.keys(), keysBefore);
    EXPECT_EQ(settingsOf(model).captureSources(), CaptureSources::microphoneOnly());
    EXPECT_EQ(settingsOf(model).allowedLanguages(), std::set<SpokenLanguage>{SpokenLanguage::en});
    EXPECT_FALSE(settingsOf(model).keepSpeechModelsLoaded());
    // The filter the session does not offer is off in the mirror; the
    // stored choice stays until the user changes the front end.
    EXPECT_EQ(settingsOf(model).captureFrontEnd().noiseFilter, NoiseFilter::off);
    // Had the callback been installed before the values were applied, off would have been saved
    // over RNNoise, and the choice would be lost for a session that does offer it.
    EXPECT_EQ(CaptureFrontEnd::saved(settings).noiseFilter, NoiseFilter::rnnoise);
    EXPECT_FALSE(settingsOf(model).groupTranscriptParagraphs.get());

    // The first real change after the start: adding system audio to the microphone gives both
    // sources, saved with exactly one write.
    EXPECT_TRUE(settingsOf(model).setSource(Track::others, true));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(CaptureSources::saved(settings), CaptureSources::both());
}

TEST(AppModelGlossaryLoop, TheLibrarysTermsReachTheSessionOnTheNextTurnInOrder) {
    AppModelTesting rig;
    // Drops whatever was recorded while the model was set up, so that the full list of calls can
    // be compared at the end.
    rig.live->captureCalls.clear();

    rig.store->saveGlossaryTerm(glossaryEntry("OKR"));
    EXPECT_TRUE(rig.live->glossaryTerms().empty());  // not before the next turn
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), std::vector<std::string>{"OKR"});

    rig.store->saveGlossaryTerm(glossaryEntry("SLA"));
    // Two saves in the same turn reach the session as one assignment with both terms, because the
    // loop reads the list only when its turn comes.
    rig.store->saveGlossaryTerm(glossaryEntry("Jira"));
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), (std::vector<std::string>{"OKR", "SLA", "Jira"}));

    // A reordering is a change: the lists compare in order.
    rig.store->setGlossary({glossaryEntry("Jira"), glossaryEntry("OKR"), glossaryEntry("SLA")});
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), (std::vector<std::string>{"Jira", "OKR", "SLA"}));
    // Three calls for four changes in the library: the two saves made in one turn were joined, and
    // each call carries the whole list and not just the new term.
    EXPECT_EQ(
        rig.live->captureCalls,
        (std::vector<std::string>{"setGlossaryTerms([OKR])", "setGlossaryTerms([OKR SLA Jira])",
                                  "setGlossaryTerms([Jira OKR SLA])"}));

    // A library change that leaves the term list as it was writes nothing,
    // and the loop still watches afterwards.
    rig.live->captureCalls.clear();
    // Adds a definition to a term already there. The library reports a change, but the terms in
    // their order are the same, so the session must not be assigned again.
    rig.store->saveGlossaryTerm(glossaryEntry("OKR", "Objectives and key results"));
    rig.executor.runQueued();
    EXPECT_TRUE(rig.live->captureCalls.empty());
    // Shows that the loop did not stop after the turn in which it had nothing to write.
    rig.store->deleteGlossaryTerm("SLA");
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), (std::vector<std::string>{"Jira", "OKR"}));
}

TEST(AppModelGlossaryLoop, AForeignWriteIsUndoneAndAReleasedModelEndsTheLoop) {
    AppModelTesting rig;
    rig.store->saveGlossaryTerm(glossaryEntry("OKR"));
    rig.executor.runQueued();

    // Writes to the session behind the model's back. The loop must watch the session as well as
    // the library, since the library does not change here.
    rig.live->setGlossaryTerms({"Something else"});
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), std::vector<std::string>{"OKR"});

    // Lets go of the model and gets back a weak pointer to it. If the loop held the model
    // strongly, the pointer would not expire and the model would live on for as long as the loop
    // waits.
    const auto gone = rig.release();
    ASSERT_TRUE(gone.expired());
    rig.live->captureCalls.clear();
    // Both things the loop used to react to are changed again. With the model gone, neither the
    // new term may arrive nor the foreign list be replaced.
    rig.store->saveGlossaryTerm(glossaryEntry("SLA"));
    rig.live->setGlossaryTerms({"Something else"});
    rig.executor.runQueued();
    EXPECT_EQ(rig.live->glossaryTerms(), std::vector<std::string>{"Something else"});
    // The one call recorded is the test's own write; a loop still running would have added
    // another.
    EXPECT_EQ(rig.live->captureCalls,
              std::vector<std::string>{"setGlossaryTerms([Something else])"});
}
