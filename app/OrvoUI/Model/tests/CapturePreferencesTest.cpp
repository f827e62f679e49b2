/*
 * Runs capture choices through a settings store: the tracks to record, the sound front end, the
 * allowed languages and whether speech models stay loaded. Most tests put raw values under the
 * keys and compare what the reading functions make of them; missing, mistyped or unknown values
 * fall back to a default. Keys are often spelled out as literals, so renaming one fails here
 * before it orphans values already stored. MemorySettings holds the values except in the last
 * test, which writes and reopens a real file.
 */
#include "OrvoUI/Model/CapturePreferences.h"

#include <gtest/gtest.h>

using namespace OrvoUI::Model;

TEST(CaptureSources, ReadingTheSavedText) {
    struct Case {
        std::optional<std::string> saved;
        CaptureSources expected;
    };
    // The text is split at commas, spaces and tabs around a part are trimmed, and empty or unknown
    // parts are passed over. If no known part remains the answer is both tracks, which is why
    // "MIC" does not narrow it.
    const std::vector<Case> cases = {
        {std::nullopt, CaptureSources::both()},
        {"mic", CaptureSources::microphoneOnly()},
        {"system", CaptureSources::systemAudioOnly()},
        {"mic,system", CaptureSources::both()},
        {" mic , system ", CaptureSources::both()},
        {"mic,,system", CaptureSources::both()},
        {"\tsystem\t", CaptureSources::systemAudioOnly()},
        {"system\n", CaptureSources::both()},  // line breaks are not trimmed
        {"", CaptureSources::both()},
        {"MIC", CaptureSources::both()},
        {"speaker,other", CaptureSources::both()},
    };
    for (const auto& c : cases) {
        MemorySettings s;
        if (c.saved) s.setString(CaptureSources::defaultsKey, *c.saved);
        EXPECT_EQ(CaptureSources::saved(s), c.expected) << c.saved.value_or("<none>");
    }
    // A boolean false is not read as "no tracks"; a value of the wrong type counts as missing.
    MemorySettings mistyped;
    mistyped.setBoolean("OrvoCaptureSources", false);
    EXPECT_EQ(CaptureSources::saved(mistyped), CaptureSources::both());
}

TEST(CaptureSources, SavingAndLabels) {
    struct Case {
        CaptureSources sources;
        std::string saved;
        std::string label;
    };
    const std::vector<Case> cases = {
        {CaptureSources::both(), "mic,system", "Mic + System"},
        {CaptureSources::microphoneOnly(), "mic", "Mic only"},
        {CaptureSources::systemAudioOnly(), "system", "System only"},
        {CaptureSources{false, false}, "", "System only"},
    };
    for (const auto& c : cases) {
        MemorySettings s;
        c.sources.save(s);
        EXPECT_EQ(s.string("OrvoCaptureSources"), c.saved);
        EXPECT_EQ(c.sources.label(), c.label);
        // With neither track on, save writes an empty text, which reads back as both, so only
        // valid values can make the round trip.
        if (c.sources.isValid()) {
            EXPECT_EQ(CaptureSources::saved(s), c.sources);
        }
    }
}

TEST(CaptureSources, SwitchingATrack) {
    // Me is the microphone track and others the system audio. Turning off the only track that is
    // on yields nullopt, so the caller has no new value to store.
    EXPECT_EQ(CaptureSources::microphoneOnly().setting(Track::me, false), std::nullopt);
    EXPECT_EQ(CaptureSources::both().setting(Track::me, false), CaptureSources::systemAudioOnly());
    EXPECT_EQ(CaptureSources::microphoneOnly().setting(Track::others, true),
              CaptureSources::both());
    EXPECT_TRUE(CaptureSources::microphoneOnly().isOn(Track::me));
    EXPECT_FALSE(CaptureSources::microphoneOnly().isOn(Track::others));
    // The extra parentheses keep the comma inside the braces from splitting the macro argument.
    EXPECT_FALSE((CaptureSources{false, false}.isValid()));
}

TEST(CaptureFrontEnd, ReadingWithDefaults) {
    struct Case {
        std::string name;
        std::function<void(MemorySettings&)> store;
        CaptureFrontEnd expected;
    };
    // The rnnoise case stores only the filter, so its other fields show the defaults: echo
    // cancellation on, background voices kept, unified engine.
    const std::vector<Case> cases = {
        {"empty", [](MemorySettings&) {}, CaptureFrontEnd::standard()},
        {"all set",
         [](MemorySettings& s) {
             s.setBoolean("OrvoEchoCancellation", false);
             s.setBoolean("OrvoDropBackgroundVoices", true);
             s.setString("OrvoNoiseFilter", "deepfilternet");
             s.setString("OrvoSpeakerEngine", "hybrid");
         },
         {.echoCancellation = false,
          .dropBackground = true,
          .noiseFilter = NoiseFilter::deepFilterNet,
          .speakerEngine = SpeakerEngine::hybrid}},
        {"mistyped values",
         [](MemorySettings& s) {
             // The text "false" does not turn echo cancellation off: these four entries have the
             // wrong type or letter case, and each gives its default.
             s.setString("OrvoEchoCancellation", "false");
             s.setString("OrvoDropBackgroundVoices", "true");
             s.setBoolean("OrvoNoiseFilter", true);
             s.setString("OrvoSpeakerEngine", "Hybrid");
         },
         CaptureFrontEnd::standard()},
        {"rnnoise",
         [](MemorySettings& s) { s.setString("OrvoNoiseFilter", "rnnoise"); },
         {.echoCancellation = true,
          .dropBackground = false,
          .noiseFilter = NoiseFilter::rnnoise,
          .speakerEngine = SpeakerEngine::unified}},
        {"unknown filter",
         [](MemorySettings& s) { s.setString("OrvoNoiseFilter", "DeepFilterNet"); },
         CaptureFrontEnd::standard()},
    };
    for (const auto& c : cases) {
        MemorySettings s;
        c.store(s);
        EXPECT_EQ(CaptureFrontEnd::saved(s), c.expected) << c.name;
    }
}

TEST(CaptureFrontEnd, MigratesTheRoomVoicesSetting) {
    struct Case {
        std::string old;
        std::optional<bool> dropBefore;
        bool dropAfter;
    };
    // An old "drop-background" becomes true only if the new key holds nothing; the second row has
    // false there, and that wins. Other old texts migrate to false.
    const std::vector<Case> cases = {
        {"drop-background", std::nullopt, true},
        {"drop-background", false, false},
        {"me-only", std::nullopt, false},
        {"separate", std::nullopt, false},
        {"anything", true, true},
    };
    for (const auto& c : cases) {
        MemorySettings s;
        s.setString("OrvoRoomVoices", c.old);
        if (c.dropBefore) s.setBoolean("OrvoDropBackgroundVoices", *c.dropBefore);
        // Reading migrates as well, so this call changes the store: the checks after it expect the
        // old key gone and the outcome under the new one.
        EXPECT_EQ(CaptureFrontEnd::saved(s).dropBackground, c.dropAfter) << c.old;
        EXPECT_FALSE(s.contains("OrvoRoomVoices"));
        EXPECT_EQ(s.boolean("OrvoDropBackgroundVoices"), c.dropAfter);
    }
    // A mistyped value under the new key counts as a value: it is not overwritten.
    MemorySettings s;
    s.setString("OrvoRoomVoices", "drop-background");
    s.setString("OrvoDropBackgroundVoices", "x");
    CaptureFrontEnd::migrate(s);
    EXPECT_EQ(s.string("OrvoDropBackgroundVoices"), "x");
    EXPECT_FALSE(s.contains("OrvoRoomVoices"));
}

TEST(CaptureFrontEnd, SaveRoundTripAvailabilityAndRoomVoices) {
    const CaptureFrontEnd f{.echoCancellation = false,
                            .dropBackground = true,
                            .noiseFilter = NoiseFilter::rnnoise,
                            .speakerEngine = SpeakerEngine::hybrid};
    MemorySettings s;
    f.save(s);
    EXPECT_EQ(s.string("OrvoNoiseFilter"), "rnnoise");
    EXPECT_EQ(s.string("OrvoSpeakerEngine"), "hybrid");
    EXPECT_EQ(CaptureFrontEnd::saved(s), f);

    // standardNoiseFilters does not offer rnnoise, so available swaps the filter to off and leaves
    // the other fields alone. A list that contains the chosen filter returns the value unchanged.
    const std::vector<NoiseFilter> standard(standardNoiseFilters.begin(),
                                            standardNoiseFilters.end());
    EXPECT_EQ(f.available(standard), (CaptureFrontEnd{.echoCancellation = false,
                                                      .dropBackground = true,
                                                      .noiseFilter = NoiseFilter::off,
                                                      .speakerEngine = SpeakerEngine::hybrid}));
    EXPECT_EQ(f.available({NoiseFilter::off, NoiseFilter::rnnoise}), f);

    // Dropping background voices decides first, whatever the engine. Only with it off does the
    // engine matter: unified gives separate, hybrid gives meOnly.
    EXPECT_EQ(CaptureFrontEnd::standard().appliedRoomVoices(), RoomVoices::separate);
    EXPECT_EQ((CaptureFrontEnd{.echoCancellation = true,
                               .dropBackground = false,
                               .noiseFilter = NoiseFilter::off,
                               .speakerEngine = SpeakerEngine::hybrid}
                   .appliedRoomVoices()),
              RoomVoices::meOnly);
    for (SpeakerEngine e : allCases<SpeakerEngine>())
        EXPECT_EQ((CaptureFrontEnd{.echoCancellation = true,
                                   .dropBackground = true,
                                   .noiseFilter = NoiseFilter::off,
                                   .speakerEngine = e}
                       .appliedRoomVoices()),
                  RoomVoices::dropBackground);
}

TEST(CapturePreferences, RawValuesAndLabels) {
    EXPECT_EQ(rawValue(RoomVoices::dropBackground), "drop-background");
    EXPECT_EQ(fromRawValue<RoomVoices>("me-only"), RoomVoices::meOnly);
    // Raw values match by exact letter case, and an unknown text gives nullopt; the default comes
    // in only when settings are read.
    EXPECT_EQ(fromRawValue<SpeakerEngine>("Hybrid"), std::nullopt);
    EXPECT_EQ(fromRawValue<NoiseFilter>("deepfilternet"), NoiseFilter::deepFilterNet);
    EXPECT_EQ(label(NoiseFilter::rnnoise), "Light (speech detection only)");
    EXPECT_EQ(name(NoiseFilter::deepFilterNet), "Standard");
    EXPECT_EQ(menuLabel(SpeakerEngine::unified), "Standard (default)");
    EXPECT_NE(detailText(SpeakerEngine::hybrid).find("\u201CMe\u201D"), std::string_view::npos);
    EXPECT_EQ(label(RoomVoices::separate), "Separate room voices");
}

TEST(SpokenLanguage, AllowedSetReadAndWritten) {
    struct Case {
        std::optional<std::vector<std::string>> saved;
        std::set<SpokenLanguage> expected;
    };
    using L = SpokenLanguage;
    // Unknown codes are dropped and the set folds duplicates. When no code is left, as with "xx"
    // and "EN", Vietnamese and English apply, so the result is not empty.
    const std::vector<Case> cases = {
        {std::nullopt, {L::vi, L::en}},
        {std::vector<std::string>{}, {L::vi, L::en}},
        {std::vector<std::string>{"xx", "EN"}, {L::vi, L::en}},
        {std::vector<std::string>{"en", "en"}, {L::en}},
        {std::vector<std::string>{"ja", "nope", "th"}, {L::ja, L::th}},
    };
    for (const auto& c : cases) {
        MemorySettings s;
        if (c.saved) s.setStringArray("OrvoAllowedLanguages", *c.saved);
        EXPECT_EQ(savedAllowedSpokenLanguages(s), c.expected);
    }
    MemorySettings mistyped;
    mistyped.setString("OrvoAllowedLanguages", "en");
    EXPECT_EQ(savedAllowedSpokenLanguages(mistyped), (std::set{L::vi, L::en}));

    MemorySettings s;
    // A std::set holds its elements sorted, so the saved list does not depend on the order given
    // here.
    saveAllowedSpokenLanguages({L::ru, L::en, L::vi}, s);
    EXPECT_EQ(s.stringArray("OrvoAllowedLanguages"), (std::vector<std::string>{"vi", "en", "ru"}));
}

TEST(SpokenLanguage, HintsLabelsAndLineLanguages) {
    using L = SpokenLanguage;
    // A hint exists for exactly one allowed language; with two or none there is no single language
    // to name.
    EXPECT_EQ(asrHint({L::ja}), "Japanese");
    EXPECT_EQ(asrHint({L::vi, L::en}), std::nullopt);
    EXPECT_EQ(asrHint({}), std::nullopt);
    EXPECT_EQ(label(std::set{L::en, L::vi}), "Vietnamese, English");
    EXPECT_EQ(label(std::set<L>{}), "");
    for (L l : allCases<L>()) {
        // No language may land on mixed, including one added to the enum later, since the loop
        // takes allCases.
        EXPECT_NE(lineLanguage(l), LineLanguage::mixed);
        // Same code in another letter case.
        std::string upper(rawValue(l));
        for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
        EXPECT_EQ(rawValue(lineLanguage(l)), upper);
    }
}

TEST(SpeechModelState, LabelsEqualityAndKeepLoaded) {
    EXPECT_EQ(SpeechModelState::unavailable("No disk").label(), "No disk");
    EXPECT_EQ(SpeechModelState::notLoaded().label(), std::nullopt);
    EXPECT_EQ(SpeechModelState::preparing().label(), "Preparing models\u2026");
    EXPECT_EQ(SpeechModelState::ready().label(), "Ready");
    // Equality takes in the reason text, so a changed reason counts as a changed state.
    EXPECT_EQ(SpeechModelState::unavailable("a"), SpeechModelState::unavailable("a"));
    EXPECT_NE(SpeechModelState::unavailable("a"), SpeechModelState::unavailable("b"));
    EXPECT_NE(SpeechModelState::ready(), SpeechModelState::preparing());

    MemorySettings s;
    // Keeping models loaded is the default. A boolean false turns it off, but the text "false"
    // written over it has the wrong type and brings the default back.
    EXPECT_TRUE(SpeechModelState::savedKeepLoaded(s));
    s.setBoolean("OrvoKeepSpeechModelsLoaded", false);
    EXPECT_FALSE(SpeechModelState::savedKeepLoaded(s));
    s.setString("OrvoKeepSpeechModelsLoaded", "false");
    EXPECT_TRUE(SpeechModelState::savedKeepLoaded(s));
}

TEST(CapturePreferences, SettingsRoundTripThroughAFile) {
    // The process id keeps simultaneous test runs apart. An earlier run with the same id may have
    // left files, which remove_all clears without minding a missing folder.
    const auto dir =
        std::filesystem::temp_directory_path() / ("orvo-capture-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto path = dir / "Orvo.json";
    const CaptureFrontEnd front{.echoCancellation = false,
                                .dropBackground = true,
                                .noiseFilter = NoiseFilter::deepFilterNet,
                                .speakerEngine = SpeakerEngine::hybrid};
    {
        // This store is destroyed at the end of the block, so the one opened below must take its
        // values from the file.
        FileSettings s(path);
        // The sources, the language set and the keep-loaded flag all differ from their defaults,
        // so a lost value shows as a mismatch.
        CaptureSources::systemAudioOnly().save(s);
        front.save(s);
        saveAllowedSpokenLanguages({SpokenLanguage::ja}, s);
        s.setBoolean(SpeechModelState::keepLoadedKey, false);
    }
    FileSettings s(path);
    EXPECT_EQ(CaptureSources::saved(s), CaptureSources::systemAudioOnly());
    EXPECT_EQ(CaptureFrontEnd::saved(s), front);
    EXPECT_EQ(savedAllowedSpokenLanguages(s), std::set{SpokenLanguage::ja});
    EXPECT_FALSE(SpeechModelState::savedKeepLoaded(s));
    // EXPECT checks do not end the test, so a mismatch above still reaches this clean-up.
    std::filesystem::remove_all(dir);
}
