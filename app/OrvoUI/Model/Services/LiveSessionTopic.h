#pragma once
// The live session's observable topics, apart from the session's interface
// so that the application model can name them without its header
// (LiveSession.h).

namespace OrvoUI::Model {

// What a change of the live session concerns.
enum class LiveSessionTopic {
    state,
    title,
    elapsed,
    lines,
    partial,
    recognizing,
    settlingSpeakers,
    levels,
    aiEnabled,
    summaryState,
    summary,
    summaryError,
    updatingSummary,
    summaryRetryAt,
    summaryPause,
    banner,
    bookmarks,
    highlights,
    timeline,
    recordedMeeting,
    preparing,
    sources,
    allowedLanguages,
    lineCounts,  // filtered, echo and background lines
    frontEnd,
    glossaryTerms,
    speakersInBackground,
    frontEndNotes,
    speechModels,
    keepsModelsLoaded,
    speakerDiagnostics,
    speakerHints,
    speakerNames,  // renames and speaker overrides
    audioOnly,
    failure,
};

}  // namespace OrvoUI::Model
