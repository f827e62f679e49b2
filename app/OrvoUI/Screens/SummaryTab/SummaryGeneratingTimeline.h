#pragma once
// What the summary generating card shows at one moment, as plain values:
// the five steps and their states, the clock, the estimate or the note that
// it takes longer, and how much of the schematic page is drawn. Nothing
// here knows the job's real progress: only the seconds since it started
// and the meeting's transcript length drive it.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/WebSummary.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens {

class SummaryGeneratingTimeline {
  public:
    static constexpr int stepCount = 5;
    // Seconds between redraws, counted from the job's start.
    static constexpr double period = 0.5;

    enum class StepState { done, current, upcoming };

    struct Step {
        int id = 0;
        Model::Icon icon = Model::Icon::description;
        std::string title;
    };

    // One block of the schematic page. Kinds: 0 a heading bar, 1 a text
    // line, 2 a card, 3 a full-width panel, 4 a small tile.
    struct Block {
        double width = 0;  // a share of the page's inner width
        double height = 0;
        int kind = 0;
    };
    struct Item {
        int index = 0;  // in the whole block list
        double width = 0;
        double height = 0;
        int kind = 0;
        bool operator==(const Item&) const = default;
    };

    struct Reading {
        double elapsed = 0;
        std::int64_t estimate = 0;  // E, whole seconds
        double stepDuration = 0;    // P
        int currentStep = 0;        // k
        double progress = 0;        // 0.12 ... 1
        int visibleBlocks = 1;      // of blocks(style, layout)
        std::string clock;          // "0:07"
        std::string estimateText;
        std::string accessibilityLabel;
        StepState state(int step) const;
    };

    static std::vector<Step> steps(Model::SummaryStyle style);
    // "Making the summary page" or "Writing the summary".
    static std::string title(Model::SummaryStyle style);
    // A text summary ignores the layout.
    static const std::vector<Block>& blocks(Model::SummaryStyle style,
                                            Model::WebSummaryLayout layout);
    // Cards and tiles share a row with their own kind before them; every
    // other block takes a row of its own.
    static std::vector<std::vector<Item>> rows(const std::vector<Block>& blocks);

    // At wall time `now` for a job started at `since` (absent: just now); a
    // start in the future counts as now.
    static Reading at(Model::SummaryStyle style, Model::WebSummaryLayout layout,
                      std::int64_t lineCount, std::optional<double> since, double now);

    // "%d:%02d" of whole minutes and seconds.
    static std::string clockText(double elapsed);
};

}  // namespace OrvoUI::Screens
