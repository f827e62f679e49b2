// What the live screen reads and edits about the speakers of a recording:
// the timeline, merge hints, names, new keys and presence, and the model
// preload that waits while a recording holds the models.

#include "SessionRig.h"

#include <gtest/gtest.h>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using OrvoPipeline::PipelineRunner;
using OrvoUI::Model::TimelineSegment;

// Every voice gets the same 30 seconds on the others track, so the identities in a test differ
// only in their id and print.
OrvoDomain::SpeakerIdentity voice(std::int64_t id, std::vector<float> print) {
    OrvoDomain::SpeakerIdentity identity;
    identity.id = id;
    identity.speechSeconds = {{Track::others, 30}};
    identity.voice = std::move(print);
    return identity;
}

OrvoDomain::TranscriptLine unifiedLine(const std::string& id, double start, double end,
                                       std::optional<std::int64_t> speaker) {
    auto line = pipelineLine(id, Track::others, start, end, "a line of the call audio here");
    line.speakerId = speaker;
    return line;
}

TEST(LiveSpeakers, AUnifiedTimelineLeavesOutPendingAndUnknownLines) {
    SessionRig rig;
    rig.startReady();
    // Stepping with identities is what makes this run a unified one, in which a line's speaker is
    // its speakerId and not a label.
    rig.step(std::vector<OrvoDomain::SpeakerIdentity>{voice(4, {1, 0})});
    rig.event(lineEvent(unifiedLine("a", 0, 2, 4)));
    rig.event(lineEvent(unifiedLine("b", 2, 4, std::nullopt)));  // pending
    const auto timeline = rig.session->timeline();
    ASSERT_EQ(timeline.size(), 1u);
    // The key carries the number handed out in this run, not the identity's id: identity 4 is the
    // first one heard and shows as s1.
    EXPECT_EQ(timeline[0].speakerID, "s1");
    EXPECT_DOUBLE_EQ(timeline[0].start, 0);
    // Positions are fractions of the timeline's length. The end is 2 / 2 = 1, so the pending line,
    // which runs to 4, does not stretch the scale either.
    EXPECT_DOUBLE_EQ(timeline[0].end, 1);
}

TEST(LiveSpeakers, OtherRunsTakeTheCallsSpeakersFromTheDiarizationAndNeverShrinkBelowElapsed) {
    SessionRig rig;
    rig.startReady();
    rig.event(lineEvent(
        pipelineLine("m", Track::me, 0, 2, "the user speaks first here", SpeakerLabel::me())));
    // A system-audio line says nothing about the timeline; the spans do.
    rig.event(lineEvent(pipelineLine("o", Track::others, 2, 4, "a line of the call audio here",
                                     SpeakerLabel::speaker(9))));
    // The span belongs to speaker 3 while the line above is labelled 9. Only s3 may appear below;
    // a segment for s9 would mean the label was read.
    rig.event({PipelineRunner::Event::Diarization{{{{2, 4}, 3}}}});
    auto timeline = rig.session->timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_EQ(timeline[0].speakerID, "me");
    EXPECT_EQ(timeline[1].speakerID, "s3");
    // The user's line ends at 2 and the last span at 4, so 2 / 4 = 0.5.
    EXPECT_DOUBLE_EQ(timeline[0].end, 0.5);

    // Elapsed time now exceeds the last span's end and becomes the scale. It counts in whole
    // seconds: the span starts at 2 / 8 = 0.25, whereas 2 / 8.15 would miss the exact comparison.
    rig.executor->advance(8.15);  // eight seconds recorded
    timeline = rig.session->timeline();
    ASSERT_EQ(timeline.size(), 2u);
    EXPECT_DOUBLE_EQ(timeline[1].start, 0.25);

    SessionRig empty;
    EXPECT_TRUE(empty.session->timeline().empty());
}

TEST(LiveSpeakers, MergeHintsGoOnceDeclinedOrMerged) {
    SessionRig rig;
    rig.startReady();
    // The two prints point almost the same way, with a cosine of about 0.99, which makes them
    // candidates for a merge.
    rig.step(std::vector<OrvoDomain::SpeakerIdentity>{voice(4, {1, 0}), voice(5, {0.95f, 0.1f})});
    rig.event(lineEvent(unifiedLine("a", 0, 2, 4)));
    rig.event(lineEvent(unifiedLine("b", 2, 4, 5)));
    auto hints = rig.session->speakerHints();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].keepKey, "s1");
    EXPECT_EQ(hints[0].dropKey, "s2");
    // The voices stay as alike as before, so the session has to remember the declined pair to keep
    // the hint away.
    rig.session->declineSpeakerHint(hints[0]);
    EXPECT_TRUE(rig.session->speakerHints().empty());

    SessionRig merged;
    merged.startReady();
    // Two pairs of like voices: 4 with 5 along the first axis, 6 with 7 along the second. Across
    // the pairs the cosine is at most about 0.21, hence two hints and not more.
    merged.step(std::vector<OrvoDomain::SpeakerIdentity>{
        voice(4, {1, 0}), voice(5, {0.95f, 0.1f}), voice(6, {0, 1}), voice(7, {0.1f, 0.95f})});
    for (int i = 4; i <= 7; ++i)
        merged.event(lineEvent(unifiedLine("l" + std::to_string(i), i, i + 1, i)));
    ASSERT_EQ(merged.session->speakerHints().size(), 2u);
    // The entry maps the dropped key to the kept one, so s2 goes into s1. The pair of s3 and s4 is
    // untouched and its hint must survive.
    merged.session->setSpeakerOverrides({.merged = {{"s2", "s1"}}});
    hints = merged.session->speakerHints();
    ASSERT_EQ(hints.size(), 1u) << "the hint about a merged speaker is gone";
    EXPECT_EQ(hints[0].keepKey, "s3");
}

TEST(LiveSpeakers, NamesAndNewKeys) {
    SessionRig rig;
    auto recorder = std::make_shared<RecordingRecorder>();
    rig.session->setRecorder(recorder);
    rig.startReady();
    rig.event(lineEvent(pipelineLine("o", Track::others, 2, 4, "a line of the call audio here",
                                     SpeakerLabel::speaker(2))));
    // The blanks around the name are trimmed before it is shown and before it is stored.
    rig.session->rename("s2", "  Ann ");
    EXPECT_EQ(rig.session->displayName("s2"), "Ann");
    EXPECT_EQ(recorder->calls.back().names, (std::map<std::string, std::string>{{"s2", "Ann"}}));
    rig.session->setSpeakerOverrides({.names = {{"s2", "Annie"}}});
    // A blank name removes the live name "Ann", which uncovers the name from the overrides. Once
    // these are emptied too, the numbered default is left.
    rig.session->rename("s2", " ");
    EXPECT_EQ(rig.session->displayName("s2"), "Annie") << "a blank name falls back";
    rig.session->setSpeakerOverrides({});
    EXPECT_EQ(rig.session->displayName("s2"), "Speaker 2");
    EXPECT_EQ(rig.session->displayName("others"), "Others");
    EXPECT_TRUE(rig.session->isUnnamed("s2"));
    // Only s2 has spoken, so the lowest free number is 1. After s1 gets a name, both 1 and 2 are
    // taken and the next key is s3.
    EXPECT_EQ(rig.session->newSpeakerID(), "s1");
    rig.session->rename("s1", "Bob");
    EXPECT_EQ(rig.session->newSpeakerID(), "s3");
    EXPECT_FALSE(rig.session->presence("s2")) << "no presence outside unified runs";

    // In a unified run a new key also avoids the numbers handed out.
    SessionRig unified;
    unified.startReady();
    unified.step(std::vector<OrvoDomain::SpeakerIdentity>{voice(4, {1, 0})});
    unified.event(lineEvent(unifiedLine("a", 0, 2, 4)));
    const auto first = unified.session->newSpeakerID();
    EXPECT_EQ(first, "s2");
    EXPECT_NE(unified.session->newSpeakerID(), first)
        << "a reserved number is not handed out again";
    EXPECT_EQ(unified.session->presence("s1"), OrvoUI::Model::SpeakerPresence::remote);
    // The repeated key gives one entry, and a key without a presence still gets an entry holding
    // nullopt, so at() finds it.
    const auto asked = unified.session->presences({"s1", "me", "s1"});
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.at("s1"), OrvoUI::Model::SpeakerPresence::remote);
    EXPECT_EQ(asked.at("me"), std::nullopt);
}

TEST(LiveSpeakers, PreloadWaitsWhileARecordingHoldsTheModels) {
    SessionRig rig;
    auto loads = std::make_shared<std::vector<std::optional<std::string>>>();
    SpeechModelWarmup::Loader loader = notingLoader(loads);
    auto warmup = std::make_shared<SpeechModelWarmup>(*rig.executor, loader);
    rig.session->setWarmup(warmup);
    rig.startReady();
    // Three different requests for the models arrive during the recording. None may load now, and
    // together they lead to one load at the end, not three.
    rig.session->preloadModels();
    rig.session->loadSpeechModels();
    rig.session->installedModelsChanged();
    rig.executor->drain();
    EXPECT_EQ(loads->size(), 0u);
    rig.runToEnd(rig.session->finish());
    EXPECT_EQ(loads->size(), 1u) << "the end of the recording warms the models kept loaded";
    rig.session->setKeepsModelsLoaded(false);
    rig.session->preloadModels();
    rig.executor->drain();
    EXPECT_EQ(loads->size(), 1u) << "preload only when the models are kept loaded";
    rig.session->loadSpeechModels();
    rig.executor->drain();
    EXPECT_EQ(loads->size(), 2u) << "the user asks: load even so";
}

}  // namespace
}  // namespace OrvoCapture::testing
