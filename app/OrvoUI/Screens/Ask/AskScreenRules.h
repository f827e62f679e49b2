#pragma once
// What the Ask screen shows, worked out from the application model, the
// window's width class and whether the user opened the history column: the
// columns, the content, the toolbar's title and controls, the empty state's
// texts and suggestions, the history rows and the composer's chips, texts
// and figure. A workspace scope whose workspace is gone counts as none
// everywhere. Main thread only (the store is read synchronously).

#include "OrvoUI/Model/AskTurn.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SampleData/SampleDataScreens.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

// The main column below the toolbar.
enum class AskContent { agent, empty, demonstration, conversation };

// How a chip is coloured: the accent, the fill with secondary text, the
// fill with primary text, or the local (AI off) colours.
enum class AskChipTone { accent, fill, fillPrimary, local };

// What pressing a chip does: nothing, open the scope picker, or, in the
// demo library, leave the workspace for the derived scope.
enum class AskChipAction { none, scopePicker, leaveWorkspace };

struct AskChip {
    std::string text{};
    std::string icon{};  // the icon font's name
    AskChipTone tone = AskChipTone::fill;
    AskChipAction action = AskChipAction::none;

    bool operator==(const AskChip&) const = default;
};

// A row of the history column: a header, or a question. Only the demo
// library's questions can be pressed.
struct AskHistoryRow {
    std::string label{};
    bool header = false;
    bool selected = false;
    bool pressable = false;

    bool operator==(const AskHistoryRow&) const = default;
};

struct AskScreenView {
    bool sampleMode = false;
    bool showsHistory = false;
    std::vector<Model::Citation> lastCites{};
    bool showsSources = false;
    std::optional<Model::Meeting> scopeMeeting{};
    std::string scopeTitle{};
    std::string toolbarTitle{};
    bool showsAIStatus = false;
    bool showsModeSwitch = false;
    AskContent content = AskContent::empty;
    Model::AskMode mode = Model::AskMode::ask;
    std::string emptyTitle{};
    std::string emptySubtitle{};
    std::vector<Model::SampleData::Suggestion> suggestions{};
    std::vector<AskHistoryRow> historyRows{};
    // Only the first may act.
    std::vector<AskChip> chips{};
    std::string placeholder{};
    std::string figure{};
    bool fieldEnabled = false;
    // The scope button's accessible value, and its text (the chip's).
    std::string scopeValue{};

    bool operator==(const AskScreenView&) const = default;
};

// The token estimate of one meeting's transcript, by meeting id.
using AskTranscriptEstimate = std::function<std::string(const std::string&)>;

// `estimate` none: the store's transcript through TokenEstimate, read each
// time.
AskScreenView askScreenView(const Model::AppModel& model, Model::SizeClass sizeClass,
                            bool historyOpen, const AskTranscriptEstimate& estimate = {});

// The composer's side padding by width class.
double askComposerSidePadding(Model::SizeClass sizeClass);
// Suggestion cards per row.
int askSuggestionColumns(Model::SizeClass sizeClass);

inline constexpr double askColumnMaxWidth = 720;

// The sample client call excluded from the demonstration's transcript.
inline constexpr std::string_view askDemoClientCall = "Client Call – VQB Bank";

}  // namespace OrvoUI::Screens
