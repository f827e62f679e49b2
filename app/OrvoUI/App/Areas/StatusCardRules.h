#pragma once
// What the sidebar's status card shows, from plain values: the speech-model
// readiness line (the demo library's own variant, else the summary rule),
// the model button's help and size texts, whether the update button is
// offered, and the usage meter's figures and texts. StatusCardModel reads
// these from the model; the views only lay them out.

#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/SpeechReadinessSummary.h"

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::App {

struct ReadinessInputs {
    bool sampleStore = false;
    bool enforcesModelReadiness = false;
    std::optional<Model::SpeechModelStatus> onDisk;
    Model::SpeechModelState loaded;
    bool pendingStart = false;
    bool recording = false;  // recording or paused
};

// The demo library without enforced readiness describes the files only;
// everything else is SpeechReadinessSummary::make.
Model::SpeechReadinessSummary cardReadiness(const ReadinessInputs& inputs);

// "Some speech files are missing", "The local speech models are on this
// computer", or "" while the files have not been measured.
std::string modelStatusHelp(const std::optional<Model::SpeechModelStatus>& onDisk);
// The size on disk ("1.4 GB") when every required file is there and there
// is something on disk; "" otherwise.
std::string modelStatusSize(const std::optional<Model::SpeechModelStatus>& onDisk);

// Available, updating or installing, and nothing blocks installing here.
bool updateOffered(const Model::AppUpdateStatus& status,
                   const std::optional<std::string>& installBlockedReason);

struct UsageMeter {
    enum class Tone { accent, warn, danger };

    double remainingFraction = 0;  // 0…1
    std::int64_t remaining = 0;    // of the week, never below 0
    std::string leftText;          // "12.5k left"
    bool leftDanger = false;       // the count text in the danger colour
    Tone fill = Tone::accent;
    std::string help;  // "400 of 1000 tokens left this week"

    static UsageMeter make(const Model::AccountUsage& usage);
    // At least 4 points while anything remains, none when nothing does.
    double fillWidth(double barWidth) const;

    bool operator==(const UsageMeter&) const = default;
};

// "Weekly tokens reset in 2d 5h".
std::string usageResetLine(const Model::AccountUsage& usage, double now);
// "300 tokens, 400 of 1000 this week, resets in 2d 5h".
std::string usageAccessibleValue(const Model::AccountUsage& usage, double now);

}  // namespace OrvoUI::App
