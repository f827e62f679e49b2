#include "AudioCommon/AudioModelError.h"
#include "Conversation.h"
#include "Log/Log.h"
#include "RunnerStandIn.h"
#include "SortformerStandIn.h"
#include "ZadidiRIR/SortformerDiarizer.h"
#include "ZadidiRIR/SortformerStreamingSession.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::AudioModelError;
using AudioCommon::DiarizedSegment;

// One network and the model wrapped round it, shared by the sessions and diarizers made here, so
// the call count runs on across them. Tests that inject failures use a second instance, which
// keeps the reference run untouched.
struct StandIn {
    // Must stay the first member: members are initialised in declaration order, and both network
    // and model read it after c has been moved from.
    SortformerConfig config;
    std::shared_ptr<testing::SortformerStandIn> network;
    std::shared_ptr<SortformerCoreMLModel> model;

    explicit StandIn(SortformerConfig c = SortformerConfig::streaming())
        : config(std::move(c)),
          network(std::make_shared<testing::SortformerStandIn>(config)),
          model(std::make_shared<SortformerCoreMLModel>(network, config)) {}

    SortformerStreamingSession session() const { return SortformerStreamingSession(model, config); }
    SortformerDiarizer diarizer() const { return SortformerDiarizer(model, config); }
};

using testing::conversation;

// Compares times exactly, without a tolerance: runs over the same audio should agree to the last
// bit. The size check is an ASSERT so that the loop can't index past the shorter list.
void expectSameSegments(const std::vector<DiarizedSegment>& a,
                        const std::vector<DiarizedSegment>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].startTime, b[i].startTime) << i;
        EXPECT_EQ(a[i].endTime, b[i].endTime) << i;
        EXPECT_EQ(a[i].speakerId, b[i].speakerId) << i;
    }
}

// Pushes the audio in blocks of the sizes nextBlock returns, cutting the last one to what is left.
// nextBlock must not return 0, or the loop would never end.
void feedInBlocks(SortformerStreamingSession& session, const std::vector<float>& audio,
                  const std::function<std::size_t()>& nextBlock) {
    for (std::size_t at = 0; at < audio.size();) {
        const std::size_t n = std::min(nextBlock(), audio.size() - at);
        session.push(std::span<const float>(audio).subspan(at, n));
        at += n;
    }
}

TEST(SortformerStreamingSession, PushGranularityChangesNothing) {
    const StandIn standIn;
    const std::vector<float> audio = conversation(56000);
    auto whole = standIn.session();
    whole.push(audio);
    // A copy, not a reference, because finish() adds the rows of the tail to the same vector. The
    // loop below checks both states, before and after finishing.
    const std::vector<float> streamed = whole.confirmedProbabilities();
    ASSERT_FALSE(streamed.empty());
    const DiarizationResult final = whole.finish();
    ASSERT_FALSE(final.segments.empty());

    std::mt19937 random(42);
    const std::function<std::size_t()> blocks[] = {
        [] { return std::size_t{1}; },
        [] { return std::size_t{160}; },
        [&] { return std::uniform_int_distribution<std::size_t>(1, 5000)(random); },
    };
    for (const auto& block : blocks) {
        auto session = standIn.session();
        feedInBlocks(session, audio, block);
        EXPECT_EQ(session.confirmedProbabilities(), streamed);
        const DiarizationResult result = session.finish();
        EXPECT_EQ(session.confirmedProbabilities(), whole.confirmedProbabilities());
        expectSameSegments(result.segments, final.segments);
        EXPECT_EQ(result.numSpeakers, final.numSpeakers);
    }
}

TEST(SortformerStreamingSession, AFinishedStreamConfirmsWhatTheOfflinePassDoes) {
    const StandIn standIn;
    const std::vector<float> audio = conversation(52837);
    auto session = standIn.session();
    // 1234 is no multiple of the 160-sample hop, so block ends fall inside mel frames.
    feedInBlocks(session, audio, [] { return std::size_t{1234}; });
    const DiarizationResult streamed = session.finish();
    auto diarizer = standIn.diarizer();
    const auto offline = diarizer.frameProbabilities(audio, 16000);
    ASSERT_TRUE(offline);
    EXPECT_EQ(session.confirmedProbabilities(), offline->probs);
    // The whole recording, in 80 ms rows: ceil(331 mel frames / 8).
    EXPECT_EQ(offline->probs.size(), 42u * 4);
    const DiarizationResult result =
        diarizer.diarize(audio, 16000, DiarizationConfig::sortformer());
    expectSameSegments(result.segments, streamed.segments);
}

TEST(SortformerStreamingSession, ChunksRunOnceTheirRightContextHasCome) {
    const StandIn standIn;
    auto session = standIn.session();
    const std::vector<float> audio = conversation(16000 * 3);
    const std::span<const float> all(audio);
    // The first chunk needs 48 + 56 = 104 mel frames plus a margin of 2, so it runs at 106 x 160 =
    // 16960 samples and not one sample earlier.
    EXPECT_TRUE(session.push(all.first(16959)).segments.empty());
    EXPECT_EQ(standIn.network->calls, 0);
    session.push(all.subspan(16959, 1));
    ASSERT_EQ(standIn.network->calls, 1);
    // No left context: 48 + 56 mel frames, of which 6 encoder frames confirmed.
    EXPECT_EQ(standIn.network->chunkLengths.front(), 104);
    EXPECT_EQ(session.confirmedProbabilities().size(), 6u * 4);
    // Two more chunks' worth at once runs both, now with left context.
    session.push(all.subspan(16960, 2 * 48 * 160));
    EXPECT_EQ(standIn.network->calls, 3);
    EXPECT_EQ(standIn.network->chunkLengths.back(), 112);
    EXPECT_EQ(session.confirmedProbabilities().size(), 18u * 4);
}

TEST(SortformerStreamingSession, TenMinutesKeepOnlyOneWindowOfAudio) {
    SortformerConfig config = SortformerConfig::streaming();
    config.fcDModel = 16;  // the geometry is the preset's; the stand-in is cheaper
    const StandIn standIn(config);
    auto session = standIn.session();
    const std::vector<float> second = conversation(16000, 9);
    // Left context and margin, a chunk, its right context and margin, one push.
    const std::int64_t bound = (8 + 2 + 48 + 56 + 2) * 160 + 16000;
    std::int64_t most = 0;
    for (int i = 0; i < 600; ++i) {
        session.push(second);
        most = std::max(most, session.retainedSamples());
    }
    EXPECT_LE(most, bound);
    // 9600000 samples make (9600000 - 16960) / 7680 + 1 = 1248 chunks ready, rounded down. With
    // six rows of four from each call, the size check below shows that no chunk was lost or
    // confirmed twice.
    EXPECT_GE(standIn.network->calls, 1248);
    EXPECT_EQ(session.confirmedProbabilities().size(),
              static_cast<std::size_t>(standIn.network->calls * 6 * 4));
}

TEST(SortformerStreamingSession, AFailedChunkIsRetriedByTheNextPush) {
    const StandIn reference;
    const StandIn failing;
    bool failedOnce = false;
    // Calls are numbered from 0, so call 2 is the third chunk. The flag limits the failure to one
    // attempt.
    failing.network->fails = [&](std::int64_t call) {
        if (call != 2 || failedOnce) return false;
        failedOnce = true;
        return true;
    };
    // Exactly enough for four chunks: 16960 + 3 x 7680 = 40000. Two succeed before the failure and
    // two are left for the retry.
    const std::vector<float> audio = conversation(40000);
    auto expected = reference.session();
    expected.push(audio);
    auto session = failing.session();
    EXPECT_THROW(session.push(audio), std::runtime_error);
    // Two chunks confirmed; the buffer still holds every pushed sample.
    EXPECT_EQ(session.confirmedProbabilities().size(), 12u * 4);
    EXPECT_EQ(session.retainedSamples(), 40000);
    // An empty push adds no audio but still runs the chunks that are ready, beginning with the
    // failed one.
    const DiarizationResult retried = session.push({});
    EXPECT_EQ(session.confirmedProbabilities(), expected.confirmedProbabilities());
    // The reference has nothing left to run, yet its empty push returns the same segments: the
    // result covers everything confirmed so far, not just the chunks of that push.
    expectSameSegments(retried.segments, expected.push({}).segments);
}

TEST(SortformerStreamingSession, AFailingFinishLeavesTheSessionOpen) {
    const StandIn reference;
    const StandIn failing;
    const std::vector<float> audio = conversation(30000);
    auto expected = reference.session();
    expected.push(audio);
    const DiarizationResult final = expected.finish();

    auto session = failing.session();
    session.push(audio);
    const std::int64_t before = failing.network->calls;
    // Calls count from 0, so the number made so far is the index of the next one, the first that
    // finish() makes. The second finish() is past that index and succeeds.
    failing.network->fails = [&](std::int64_t call) { return call == before; };
    EXPECT_THROW(session.finish(), std::runtime_error);
    EXPECT_FALSE(session.isFinished());
    const DiarizationResult result = session.finish();
    EXPECT_TRUE(session.isFinished());
    EXPECT_EQ(session.confirmedProbabilities(), expected.confirmedProbabilities());
    expectSameSegments(result.segments, final.segments);
    // A further finish() returns the same result, whereas a push at this point ends the process.
    expectSameSegments(session.finish().segments, final.segments);
    EXPECT_DEATH(session.push(audio), "push after finish");
}

TEST(SortformerStreamingSession, AChunkThatFailsThreeTimesIsConfirmedAsSilence) {
    const StandIn reference;
    const StandIn failing;
    // Failed attempts count as calls too, so 3, 4 and 5 are three tries at chunk 3, one in each of
    // the pushes below.
    failing.network->fails = [](std::int64_t call) { return call >= 3 && call <= 5; };
    const std::vector<float> audio = conversation(48000);
    auto expected = reference.session();
    expected.push(audio);

    std::vector<platform::LogRecord> records;
    // The sink writes to a local vector and has to be removed before the test ends. The checks in
    // between are EXPECTs for that reason: a failing ASSERT would return with the sink still
    // installed.
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    auto session = failing.session();
    EXPECT_THROW(session.push(audio), std::runtime_error);
    EXPECT_THROW(session.push({}), std::runtime_error);
    // The third failure is not thrown. The chunk is given up as silence, so one bad chunk can't
    // block the stream and keep the buffer growing.
    EXPECT_NO_THROW(session.push({}));
    platform::setLogSink({});

    const std::vector<float>& rows = session.confirmedProbabilities();
    const std::vector<float>& good = expected.confirmedProbabilities();
    ASSERT_EQ(rows.size(), good.size());
    // Chunks 0 to 2 as without failures, chunk 3 (six rows) silent, later
    // chunks carried on.
    EXPECT_TRUE(std::equal(good.begin(), good.begin() + 18 * 4, rows.begin()));
    EXPECT_TRUE(std::all_of(rows.begin() + 18 * 4, rows.begin() + 24 * 4,
                            [](float v) { return v == 0.0f; }));
    // Three good calls, three failed ones and chunk 4, which becomes ready at 47680 of the 48000
    // samples.
    EXPECT_EQ(failing.network->calls, 7);  // chunk 4 ran after the skipped one
    EXPECT_LE(session.retainedSamples(), (8 + 2 + 48 + 56 + 2) * 160 + 48000);
    // Only giving the chunk up is logged; the two earlier failures reach the caller as exceptions.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].message.find("confirmed as non-speech"), std::string::npos);
}

TEST(SortformerStreamingSession, FinishingEmptyShortAndTwice) {
    const StandIn standIn;
    auto empty = standIn.session();
    const DiarizationResult none = empty.finish();
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(none.numSpeakers, 0);
    // Finishing without audio is allowed, also twice, and never reaches the network.
    EXPECT_TRUE(empty.finish().segments.empty());
    EXPECT_EQ(standIn.network->calls, 0);

    // 1.3 s: 131 mel frames; the push runs the first chunk, finish() a
    // second with 35 of 56 right-context frames and a short last one;
    // every frame is confirmed.
    auto session = standIn.session();
    const std::vector<float> audio = conversation(20800);
    session.push(audio);
    EXPECT_EQ(standIn.network->calls, 1);
    const DiarizationResult once = session.finish();
    EXPECT_EQ(standIn.network->calls, 3);
    // Chunks of 48, 48 and 35 mel frames give 6 + 6 + 5 rows; the short last one is rounded up.
    EXPECT_EQ(session.confirmedProbabilities().size(), 17u * 4);  // ceil(131 / 8)
    const DiarizationResult twice = session.finish();
    EXPECT_EQ(standIn.network->calls, 3);
    expectSameSegments(twice.segments, once.segments);
    const std::vector<float> firstRun = session.confirmedProbabilities();

    // reset starts over on the same model, keeping the thresholds.
    session.binarization.minSpeechDuration = 0.1f;
    session.reset();
    EXPECT_FALSE(session.isFinished());
    EXPECT_TRUE(session.confirmedProbabilities().empty());
    EXPECT_EQ(session.binarization.minSpeechDuration, 0.1f);
    session.push(audio);
    session.finish();
    EXPECT_EQ(session.confirmedProbabilities(), firstRun);
}

TEST(SortformerDiarizer, OfflineFailuresKeepLaterTimesAndCancellationGivesNothing) {
    const StandIn reference;
    const std::vector<float> audio = conversation(64000);
    auto good = reference.diarizer();
    const auto expected = good.frameProbabilities(audio, 16000);
    ASSERT_TRUE(expected);

    const StandIn failing;
    // Call 1 is the second chunk, at mel frame 48. The offline pass doesn't throw or retry: it
    // logs one warning and leaves the chunk's 24 values at zero, so later rows keep their place in
    // time.
    failing.network->fails = [](std::int64_t call) { return call == 1; };
    auto diarizer = failing.diarizer();
    std::vector<platform::LogRecord> records;
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    const auto pass = diarizer.frameProbabilities(audio, 16000);
    platform::setLogSink({});
    ASSERT_TRUE(pass);
    ASSERT_EQ(pass->probs.size(), expected->probs.size());
    EXPECT_TRUE(
        std::equal(expected->probs.begin(), expected->probs.begin() + 24, pass->probs.begin()));
    EXPECT_TRUE(std::all_of(pass->probs.begin() + 24, pass->probs.begin() + 48,
                            [](float v) { return v == 0.0f; }));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(
        records[0].message.find("Warning: Sortformer inference failed on chunk at mel frame 48: "),
        std::string::npos)
        << records[0].message;

    std::vector<std::string> statuses;
    const DiarizationResult cancelled = good.diarize(audio, 16000, DiarizationConfig::sortformer(),
                                                     [&](float, const std::string& status) {
                                                         statuses.push_back(status);
                                                         // Returning false stops the pass. The third status
                                                         // is recorded first, so three of nine are seen:
                                                         // 64000 samples give 401 mel frames, and 401 / 48
                                                         // rounds up to 9 chunks.
                                                         return statuses.size() < 3;
                                                     });
    EXPECT_TRUE(cancelled.segments.empty());
    EXPECT_EQ(cancelled.numSpeakers, 0);
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Diarizing 1/9", "Diarizing 2/9", "Diarizing 3/9"}));
    // The cancelled diarizer can be used again, and nothing of the stopped pass is left over.
    EXPECT_FALSE(good.diarize(audio, 16000, DiarizationConfig::sortformer()).segments.empty());
    EXPECT_TRUE(good.diarize({}, 16000, DiarizationConfig::sortformer()).segments.empty());
}

TEST(SortformerDiarizer, TheProtocolFormUsesTheDefaultOffsetAndASessionTheSortformerOne) {
    const StandIn standIn;
    EXPECT_EQ(standIn.session().binarization, DiarizationConfig::sortformer());
    auto diarizer = standIn.diarizer();
    const std::vector<float> audio = conversation(40000);
    // The form without thresholds returns the bare segments and uses the default offset of 0.3, so
    // it may end turns later than a session does.
    expectSameSegments(diarizer.diarize(audio, 16000),
                       diarizer.diarize(audio, 16000, DiarizationConfig::defaultConfig()).segments);
    EXPECT_EQ(DiarizationConfig::defaultConfig().offset, 0.3f);
}

SortformerConfig fourSlots() {
    return SortformerConfig::streaming();  // T = 0.08 s
}

// One slot's track over `values`, the others silent.
std::vector<float> track(std::int64_t slot, const std::vector<float>& values) {
    // Rows are frames of four slots, matching the four speakers of fourSlots(); value f of a slot
    // is at f x 4 + slot.
    std::vector<float> probs(values.size() * 4, 0.0f);
    for (std::size_t f = 0; f < values.size(); ++f)
        probs[f * 4 + static_cast<std::size_t>(slot)] = values[f];
    return probs;
}

TEST(SortformerDiarizer, BinarisationFollowsOnsetOffsetAndDurations) {
    // These thresholds are changed step by step below, so the order of the checks matters:
    // minSpeechDuration stays at 0.1 from its first change on.
    DiarizationConfig thresholds = DiarizationConfig::sortformer();
    const std::vector<float> shortTurn = track(1, {0.2f, 0.6f, 0.7f, 0.4f, 0.1f});
    EXPECT_TRUE(SortformerDiarizer::binarize(shortTurn, 5, 10, fourSlots(), thresholds).empty());
    thresholds.minSpeechDuration = 0.1f;
    auto kept = SortformerDiarizer::binarize(shortTurn, 5, 10, fourSlots(), thresholds);
    ASSERT_EQ(kept.size(), 1u);
    // The turn opens at frame 1, where 0.6 passes the onset, and closes at frame 3, where 0.4 is
    // under the offset: 0.08 to 0.24 s. These 0.16 s are too short for the Sortformer thresholds
    // but not for a minimum of 0.1.
    EXPECT_FLOAT_EQ(kept[0].startTime, 0.08f);
    EXPECT_FLOAT_EQ(kept[0].endTime, 0.24f);
    // The speech is in slot 1, but ids number only the slots that spoke.
    EXPECT_EQ(kept[0].speakerId, 0);

    // Active through the last frame: ends at 6 x 0.08, clamped to the audio.
    const std::vector<float> open = track(0, {0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    kept = SortformerDiarizer::binarize(open, 6, 10, fourSlots(), thresholds);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FLOAT_EQ(kept[0].endTime, 0.48f);
    kept = SortformerDiarizer::binarize(open, 6, 0.45f, fourSlots(), thresholds);
    EXPECT_FLOAT_EQ(kept[0].endTime, 0.45f);

    // The offset: 0.4 ends a turn at 0.5 but not at 0.3.
    const std::vector<float> dip = track(0, {0.9f, 0.9f, 0.4f, 0.9f, 0.9f, 0.1f});
    thresholds.minSilenceDuration = 0.0f;
    EXPECT_EQ(SortformerDiarizer::binarize(dip, 6, 10, fourSlots(), thresholds).size(), 2u);
    thresholds.offset = 0.3f;
    EXPECT_EQ(SortformerDiarizer::binarize(dip, 6, 10, fourSlots(), thresholds).size(), 1u);
    // A short gap of one speaker is bridged.
    thresholds.offset = 0.5f;
    thresholds.minSilenceDuration = 0.15f;
    // The gap of 0.08 s is below the minimum silence of 0.15, so the two turns become one although
    // the offset splits them.
    EXPECT_EQ(SortformerDiarizer::binarize(dip, 6, 10, fourSlots(), thresholds).size(), 1u);
    EXPECT_TRUE(SortformerDiarizer::binarize(dip, 0, 10, fourSlots(), thresholds).empty());
}

TEST(SortformerDiarizer, ValuesOutsideZeroToOneAreLogitsUnlessJustOutside) {
    // Values just outside the range are clamped as rounding noise, others go through a sigmoid: 1
    // / (1 + e^-3) = 0.9525741. Treating -0.001 as a logit would turn silence into almost 0.5.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f},     {0.0f, 0.0f},        {1.0f, 1.0f},
        {-0.001f, 0.0f},    {-0.0004f, 0.0f},    {1.001f, 1.0f},
        {3.0f, 0.9525741f}, {-2.0f, 0.1192029f}, {1.5f, 0.8175745f},
    };
    for (const auto& [value, probability] : cases) {
        SCOPED_TRACE(value);
        EXPECT_FLOAT_EQ(SortformerDiarizer::probabilityOf(value), probability);
    }
}

TEST(SortformerDiarizer, IdsFollowSlotOrderAndTheSlotsAreKnown) {
    const DiarizationConfig thresholds = DiarizationConfig::sortformer();
    // Only slot 2 has spoken: it is speaker 0.
    std::vector<float> probs = track(2, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.1f});
    auto turns = SortformerDiarizer::binarizeWithSlots(probs, 6, 10, fourSlots(), thresholds);
    ASSERT_EQ(turns.segments.size(), 1u);
    EXPECT_EQ(turns.segments[0].speakerId, 0);
    // Maps ids back to the network's slots: entry i is the slot of speaker i.
    EXPECT_EQ(turns.modelSlots, (std::vector<std::int64_t>{2}));
    // Slot 0 speaks later: now slot 0 is speaker 0 and slot 2 speaker 1.
    const std::vector<float> later = track(0, {0.1f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    probs.insert(probs.end(), later.begin(), later.end());
    turns = SortformerDiarizer::binarizeWithSlots(probs, 12, 10, fourSlots(), thresholds);
    ASSERT_EQ(turns.segments.size(), 2u);
    // Segments are ordered by start time and ids by slot, so the first segment can belong to
    // speaker 1. The same turn had id 0 above; ids can shift as more audio arrives, and modelSlots
    // tells which slot is meant.
    EXPECT_EQ(turns.segments[0].speakerId, 1);
    // Slot 0 becomes active in the second row of the added block, frame 7: 7 x 0.08 = 0.56 s.
    EXPECT_FLOAT_EQ(turns.segments[1].startTime, 0.56f);
    EXPECT_EQ(turns.segments[1].speakerId, 0);
    EXPECT_EQ(turns.modelSlots, (std::vector<std::int64_t>{0, 2}));
}

TEST(SortformerDiarizer, LoadingReportsAMissingBundleAndAMissingBackend) {
    const SortformerConfig config = SortformerConfig::streaming();
    testing::TemporaryFolder folder;
    auto loader = testing::noBackend();
    try {
        SortformerDiarizer::fromFolder(loader, folder.path(), "kestrova/sortformer", config);
        ADD_FAILURE() << "loaded without a bundle";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.kind(), AudioModelError::Kind::modelLoadFailed);
        EXPECT_EQ(error.reason(), "CoreML model not found at " +
                                      (folder / "Sortformer_streaming.mlmodelc").string());
        EXPECT_FALSE(error.underlying());
    }
    // An empty folder is enough to get past the check for the bundle, so the next failure comes
    // from the loader and carries its cause.
    std::filesystem::create_directories(folder / "Sortformer_streaming.mlmodelc");
    try {
        SortformerDiarizer::fromFolder(loader, folder.path(), "kestrova/sortformer", config);
        ADD_FAILURE() << "loaded without a backend";
    } catch (const AudioModelError& error) {
        EXPECT_EQ(error.reason(), "Failed to load CoreML model");
        try {
            // Rethrowing is the way to see the type behind the stored exception. One of another
            // type would escape this handler and fail the test.
            std::rethrow_exception(error.underlying());
        } catch (const MLXCommon::ModelRunnerError& cause) {
            EXPECT_EQ(cause.kind(), MLXCommon::ModelRunnerError::Kind::notAvailableOnPlatform);
        }
    }
    EXPECT_FALSE(SortformerDiarizer::isAvailable(loader, config));

    // A registered network loads, and sessions share its model.
    testing::StandInBundle bundle("Sortformer_streaming.mlmodelc");
    auto network = std::make_shared<testing::SortformerStandIn>(config);
    bundle.registry->registerNetwork("Sortformer_streaming", [&](const auto&, const auto&) {
        // Hands out the same object the test holds, so calls made through the loaded model show up
        // in network->calls.
        return std::static_pointer_cast<MLXCommon::MLModel>(network);
    });
    EXPECT_TRUE(SortformerDiarizer::isAvailable(bundle.loader, config));
    // The default preset names another bundle, Sortformer.mlmodelc, which is not in this folder.
    EXPECT_FALSE(SortformerDiarizer::isAvailable(bundle.loader, SortformerConfig::defaultConfig()));
    std::vector<double> fractions;
    auto diarizer = SortformerDiarizer::fromFolder(
        bundle.loader, bundle.folder.path(), "kestrova/sortformer", config,
        MLXCommon::MLComputeUnits::cpuAndNeuralEngine,
        [&](double fraction, const std::string&) { fractions.push_back(fraction); });
    EXPECT_EQ(fractions, (std::vector<double>{0.8, 1.0}));
    auto session = diarizer->makeStreamingSession();
    // 17000 samples are just over the 16960 the first chunk needs, hence one call.
    session->push(conversation(17000));
    EXPECT_EQ(network->calls, 1);

    // Offline without the files: the downloader's error, unchanged.
    EXPECT_THROW(SortformerDiarizer::fromPretrained(loader, "kestrova/sortformer", folder / "empty",
                                                    true, config),
                 std::exception);
}

}  // namespace
}  // namespace ZadidiRIR
