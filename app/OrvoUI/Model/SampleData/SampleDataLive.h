#pragma once
// The demo dataset's live recording and catch-up content: the live summary,
// the catch-up prompts with their answers, the live banners and the seeded
// speaker strips and waveform (SampleData.h has the dataset's rules).
//
// Three members serve the real app too: `banners` is the one source of the
// live screen's banner texts, `promptLabels` of the catch-up chips and the
// ask adapter's questions.

#include "OrvoUI/Model/Banner.h"
#include "OrvoUI/Model/LiveSummary.h"
#include "OrvoUI/Model/Services/Answer.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TimelineSegment.h"
#include "OrvoUI/Model/WaveBar.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace OrvoUI::Model::SampleData {

// The live summary the sample live session starts with.
const std::vector<LiveSummarySection>& liveSummary();

using Prompt = CatchUpPrompt;
// The same table the app and the ask adapter read, not a copy.
using OrvoUI::Model::promptLabels;

// Canned answers of every prompt but person.
const std::map<Prompt, Answer>& answers();

// An earlier catch-up answer of the live summary panel's history.
struct HistoryAnswer {
    std::string question{};
    std::string at{};  // display time it was asked
    std::string text{};
    std::vector<std::string> cites{};  // cited display times

    bool operator==(const HistoryAnswer&) const = default;
};

// Newest first.
const std::vector<HistoryAnswer>& answerHistory();

using BannerKind = LiveBannerKind;
// One banner per kind.
const std::map<BannerKind, Banner>& banners();

// A deterministic demo speaker strip of `count` turns tiling 0 to 1; none for
// a count below 1. Equal arguments give equal strips.
std::vector<TimelineSegment> timeline(std::int64_t count, std::int64_t seed);
const std::vector<TimelineSegment>& liveTimeline();     // 46 turns, seed 7
const std::vector<TimelineSegment>& meetingTimeline();  // 120 turns, seed 11
// 150 bars coloured by meetingTimeline.
const std::vector<WaveBar>& waveform();

}  // namespace OrvoUI::Model::SampleData
