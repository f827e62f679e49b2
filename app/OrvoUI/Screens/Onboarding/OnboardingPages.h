#pragma once
// What the first run's acting pages show, as pure rules over the model's
// facts: the microphone card per permission, the speech files card per
// setup and device report, the optional translation model's prompt and the
// languages page's model row per engine state, and the account card of the
// AI features page. Colours are token names; icons the kit's glyph names.

#include "OrvoUI/Model/MicrophonePermission.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/SpeechModelSources.h"
#include "OrvoUI/Model/TranslationEngineState.h"

#include <optional>
#include <string>

namespace OrvoUI::Model::OnboardingPages {

struct MicrophoneCard {
    std::string icon{};
    std::string status{};
    std::string color{};  // token name
    std::string note{};
    std::string pane{};  // empty: no "Open Sound Settings"
    bool allowButton = false;
};

MicrophoneCard microphoneCard(MicrophonePermission permission);

struct SpeechCard {
    enum class State { running, checking, missing, installed };

    State state = State::checking;
    std::string header{};  // running: the progress text
    bool bar = false;      // running: a bar is drawn
    bool determinate = false;
    double fraction = 0;
    std::string byteLine{};  // running: under the bar, when both counts are known
    // installed: the bytes on disk when at least 1; missing: what is left
    // to download once the files were listed, else nothing.
    std::string size{};
    bool download = false;  // missing
    bool prompt = false;    // the translation prompt under the card
};

SpeechCard speechCard(const ModelSetup& setup, const std::optional<SpeechModelStatus>& models,
                      const SpeechModelSources& sources);

struct TranslationPrompt {
    enum class Card { none, offer, download };

    Card card = Card::none;
    std::string button{};  // offer: "Download" or "Try again"
    std::string progress{};
    bool determinate = false;
    double fraction = 0;
};

TranslationPrompt translationPrompt(const TranslationEngineState& engine);

struct TranslationModelRow {
    bool shown = false;
    std::string icon{};
    std::string title{};
    bool download = false;  // else a bar
    bool determinate = false;
    double fraction = 0;
};

TranslationModelRow translationModelRow(const TranslationEngineState& engine);

struct AccountCard {
    std::string title{};
    std::string subtitle{};
    bool signOut = false;
    bool form = false;
    bool status = false;
    std::string statusIcon{};
    std::string statusText{};
    std::string statusColor{};
};

AccountCard accountCard(const AccountState& state, const std::optional<std::string>& lastError,
                        bool requiresAccount);

}  // namespace OrvoUI::Model::OnboardingPages
