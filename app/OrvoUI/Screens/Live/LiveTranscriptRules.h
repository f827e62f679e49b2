#pragma once
// The rules of the live transcript column as plain functions: the insets
// and metrics of each width class, which paragraphs are built (the last
// three in xs) and which one the partial line continues, the empty state
// while nothing is shown yet, the banner with the condition's own words and
// what its action does. No Qt; they keep
// nothing.

#include "OrvoUI/Model/Banner.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranscriptMetrics.h"
#include "OrvoUI/Model/TranscriptParagraph.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Screens::LiveTranscriptRules {

struct Insets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;

    bool operator==(const Insets&) const = default;
};

Insets insets(Model::SizeClass sizeClass);
// `caption` in xs, else `standard`.
const Model::TranscriptMetrics& metrics(Model::SizeClass sizeClass);

// Below the last turn while a rename popover is open.
inline constexpr double popoverRoom = 320;
inline constexpr std::size_t captionParagraphs = 3;

// The index of the first paragraph built: the last three only in xs.
std::size_t firstShown(std::size_t paragraphCount, Model::SizeClass sizeClass);

// The paragraph whose text the partial line continues: the last one, when
// grouped and its first line is the partial's speaker's.
std::optional<std::string> partialParagraphID(
    const std::vector<Model::TranscriptParagraph>& paragraphs,
    const std::optional<Model::PartialLine>& partial, bool grouped);

struct EmptyState {
    std::string title{};
    std::string body{};
    bool spinner = false;
    bool startButton = false;

    bool operator==(const EmptyState&) const = default;
};

// None once a line or a partial line is there. A recording without its
// speech models (`audioOnly`) waits for them, with no spinner.
std::optional<EmptyState> emptyState(Model::LiveState state, bool preparing, bool audioOnly,
                                     bool hasContent, Model::SizeClass sizeClass);

// The banner shown for the session's kind: the table's icon, tone and
// action with the condition's title and body when it gave them. Echo,
// memory and long segments offer no action, since nothing here can act on
// them.
std::optional<Model::Banner> banner(const std::optional<Model::LiveBannerKind>& kind,
                                    const std::optional<Model::LiveBannerText>& text);

enum class BannerAction { none, soundSettings, storageSettings };
BannerAction bannerAction(Model::LiveBannerKind kind);

}  // namespace OrvoUI::Screens::LiveTranscriptRules
