/*
 * Decides what the live column shows from plain values: spacing and text sizes per width class,
 * how many paragraphs to leave out, where the partial line goes, which empty state applies, and
 * what a banner says and does. The functions keep no state, so the same arguments give the same
 * answer as long as the banner table is unchanged. The column calls them on refresh and from its
 * property getters. banner() and the column's click handler both rely on bannerAction(), which
 * keeps the button's label and its effect in step.
 */
#include "OrvoUI/Screens/Live/LiveTranscriptRules.h"

#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/TranscriptProgress.h"

namespace OrvoUI::Screens::LiveTranscriptRules {

using Model::LiveBannerKind;
using Model::LiveState;
using Model::SizeClass;

Insets insets(SizeClass sizeClass) {
    switch (sizeClass) {
        case SizeClass::xs:
            return {12, 14, 20, 14};
        case SizeClass::s:
            return {12, 4, 24, 14};
        case SizeClass::m:
        case SizeClass::l:
            return {14, 12, 28, 24};
        case SizeClass::xl:
            return {14, 40, 28, 24};
    }
    // Reached just for a value outside the enumerators; it falls back to the m and l spacing.
    return {14, 12, 28, 24};
}

const Model::TranscriptMetrics& metrics(SizeClass sizeClass) {
    return sizeClass == SizeClass::xs ? Model::TranscriptMetrics::caption
                                      : Model::TranscriptMetrics::standard;
}

std::size_t firstShown(std::size_t paragraphCount, SizeClass sizeClass) {
    // The early return also protects the unsigned subtraction below, which would wrap for a short
    // list. With a limit of 3, 2 paragraphs give 0 and 10 give 7, so the last three stay.
    if (sizeClass != SizeClass::xs || paragraphCount <= captionParagraphs) return 0;
    return paragraphCount - captionParagraphs;
}

std::optional<std::string> partialParagraphID(
    const std::vector<Model::TranscriptParagraph>& paragraphs,
    const std::optional<Model::PartialLine>& partial, bool grouped) {
    if (!grouped || !partial || paragraphs.empty()) return std::nullopt;
    const Model::TranscriptParagraph& last = paragraphs.back();
    // The first line's speaker stands for the whole paragraph. If the speakers differ the partial
    // is not attached, and the column puts it in its own block.
    if (last.lines.empty() || last.lines.front().speakerID != partial->speakerID)
        return std::nullopt;
    return last.id();
}

std::optional<EmptyState> emptyState(LiveState state, bool preparing, bool audioOnly,
                                     bool hasContent, SizeClass sizeClass) {
    // Content wins over any state: a paused session with lines shows its lines and not the paused
    // text.
    if (hasContent) return std::nullopt;
    switch (state) {
        case LiveState::idle:
            return EmptyState{"Ready to record",
                              "Start recording to transcribe on this computer: your mic as "
                              "\u201cMe\u201d, the call or system audio as \u201cOthers\u201d. "
                              "Lines appear here as people speak.",
                              false, sizeClass == SizeClass::xs};
        case LiveState::paused:
            return EmptyState{"Paused", "Resume to keep transcribing.", false, false};
        case LiveState::recording:
            // Checked before `preparing`, so an audio-only recording says that the transcript is
            // pending and shows no spinner, even while models load.
            if (audioOnly)
                return EmptyState{std::string(Model::transcriptPendingTitle),
                                  std::string(Model::transcriptPendingBody), false, false};
            if (preparing)
                return EmptyState{"Loading the speech models\u2026",
                                  "The first lines appear a few seconds after the models are "
                                  "ready.",
                                  true, false};
            return EmptyState{"Listening\u2026", "Lines appear here a moment after someone speaks.",
                              true, false};
    }
    return std::nullopt;
}

std::optional<Model::Banner> banner(const std::optional<LiveBannerKind>& kind,
                                    const std::optional<Model::LiveBannerText>& text) {
    if (!kind) return std::nullopt;
    const auto& table = Model::SampleData::banners();
    const auto found = table.find(*kind);
    // A kind without a table entry shows no banner at all, even if text was supplied for it.
    if (found == table.end()) return std::nullopt;
    // A copy, since the text and action are changed below and the table is shared.
    Model::Banner shown = found->second;
    if (text) {
        shown.title = text->title;
        shown.body = text->body;
    }
    // Drops the label when a click would do nothing: for `offline` the action is none, so no
    // button is offered even if the table entry has a label.
    if (bannerAction(*kind) == BannerAction::none) shown.action.reset();
    return shown;
}

BannerAction bannerAction(LiveBannerKind kind) {
    switch (kind) {
        case LiveBannerKind::micDenied:
        case LiveBannerKind::silent:
        case LiveBannerKind::nothingRecorded:
            return BannerAction::soundSettings;
        case LiveBannerKind::modelMissing:
            return BannerAction::storageSettings;
        case LiveBannerKind::echo:
        case LiveBannerKind::memory:
        case LiveBannerKind::long_:
        case LiveBannerKind::offline:
        case LiveBannerKind::lowDiskSpace:
        case LiveBannerKind::writeFailed:
            return BannerAction::none;
    }
    // A value outside the enumerators gets no action, so banner() removes its button too.
    return BannerAction::none;
}

}  // namespace OrvoUI::Screens::LiveTranscriptRules
