/*
 * Works out the start button's look from the availability and whether a start is waiting. QML
 * calls `startButton` with a number and strings; it builds the model's value, passes it to
 * `presentStartButton` and copies the result into the value type QML reads. Nothing is kept
 * between calls.
 */
#include "OrvoUI/Screens/StartRecordingPresentation.h"

#include "OrvoUI/App/OrvoCommands.h"

namespace OrvoUI::Screens {

namespace {

using Kind = Model::StartAvailability::Kind;

std::string helpText(const Model::StartAvailability& availability, bool pending) {
    // A waiting start outranks the availability, so even the reason of a blocked one is not shown
    // meanwhile.
    if (pending) return "Recording starts when the speech models are loaded";
    switch (availability.kind) {
        case Kind::now:
            return App::OrvoCommands::hint(QStringLiteral("Start recording"),
                                           App::CommandID::toggleRecording)
                .toStdString();
        case Kind::whenReady:
            // The reason ends its own sentence; one blank joins them.
            return availability.reason + " Recording starts when they are ready.";
        case Kind::blocked:
            return availability.reason;
    }
    // Reached for a kind outside the three cases.
    return availability.reason;
}

}  // namespace

StartButtonPresentation presentStartButton(const Model::StartAvailability& availability,
                                           bool pending, std::string_view title) {
    StartButtonPresentation shown;
    shown.title = pending ? std::string("Starting when ready\u2026") : std::string(title);
    shown.loading = pending;
    // `whenReady` stays pressable as long as no start waits; `pending` rules out a second press.
    shown.enabled = availability.kind != Kind::blocked && !pending;
    shown.help = helpText(availability, pending);
    return shown;
}

StartButtonFace StartRecordingRules::startButton(int availability, const QString& reason,
                                                 bool pending, const QString& title) {
    const std::string why = reason.toStdString();
    // A number that matches neither tested kind, such as 99, becomes `now`, and the reason is
    // dropped.
    const Model::StartAvailability value =
        availability == static_cast<int>(Kind::whenReady) ? Model::StartAvailability::whenReady(why)
        : availability == static_cast<int>(Kind::blocked) ? Model::StartAvailability::blocked(why)
                                                          : Model::StartAvailability::now();
    const StartButtonPresentation shown = presentStartButton(value, pending, title.toStdString());
    StartButtonFace face;
    face.title = QString::fromStdString(shown.title);
    face.loading = shown.loading;
    face.enabled = shown.enabled;
    face.help = QString::fromStdString(shown.help);
    return face;
}

}  // namespace OrvoUI::Screens
