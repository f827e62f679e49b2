// The start-recording button's title, spinner, state and help over every
// start availability with and without a waiting start.

#include "OrvoUI/Screens/StartRecordingPresentation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::StartAvailability;

TEST(StartButtonPresentation, AvailabilityAndAWaitingStartChooseTitleStateAndHelp) {
    const std::string waitingHelp = "Recording starts when the speech models are loaded";
    struct Case {
        const char* name;
        StartAvailability availability;
        bool pending;
        std::string title;
        bool enabled;
        std::string help;
    };
    const std::vector<Case> cases = {
        {"now", StartAvailability::now(), false, "Start recording", true,
         "Start recording  Ctrl+Shift+R"},
        {"now, pending", StartAvailability::now(), true, "Starting when ready\u2026", false,
         waitingHelp},
        {"loading", StartAvailability::whenReady("Loading speech models\u2026"), false,
         "Start recording", true,
         "Loading speech models\u2026 Recording starts when they are ready."},
        {"loading, pending", StartAvailability::whenReady("Loading speech models\u2026"), true,
         "Starting when ready\u2026", false, waitingHelp},
        {"loading, no reason", StartAvailability::whenReady(""), false, "Start recording", true,
         " Recording starts when they are ready."},
        {"blocked", StartAvailability::blocked("The models are damaged."), false, "Start recording",
         false, "The models are damaged."},
        // The models failed while the start waited, before the model's next
        // check clears it.
        {"blocked, pending", StartAvailability::blocked("The models are damaged."), true,
         "Starting when ready\u2026", false, waitingHelp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StartButtonPresentation shown =
            presentStartButton(c.availability, c.pending, "Start recording");
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.loading, c.pending);
        EXPECT_EQ(shown.enabled, c.enabled);
        EXPECT_EQ(shown.help, c.help);
        // QML reads the same through the singleton, the kind by its number.
        const StartButtonFace look = StartRecordingRules::startButton(
            static_cast<int>(c.availability.kind), QString::fromStdString(c.availability.reason),
            c.pending, QStringLiteral("Start recording"));
        EXPECT_EQ(look.title.toStdString(), c.title);
        EXPECT_EQ(look.loading, c.pending);
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.help.toStdString(), c.help);
    }
    // The caller's title shows while nothing waits.
    EXPECT_EQ(presentStartButton(StartAvailability::now(), false, "Record").title, "Record");
}

}  // namespace
}  // namespace OrvoUI::Screens
