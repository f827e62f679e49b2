/*
 * Tests the Nemotron 3 diarizer and its streaming session, mostly on a deterministic backend that
 * keeps the network's tensor layout, so chunking, cached state, turn building and recovery from
 * errors can be checked without trained weights. Audio becomes mel frames, eight mel frames become
 * one embedding row, and the head turns the packed speaker cache, FIFO and chunk rows into
 * probabilities for eight speakers. Streaming results are compared with the offline pass, with a
 * replay of the state updater and with turns rebuilt from scratch. When a script supplies the
 * probabilities, predictHead relies on the preceding preencode call, so the two must alternate.
 * The last test runs the MLX backend from a random checkpoint.
 */
#include "Conversation.h"
#include "Log/Log.h"
#include "MLXCommon/SafeTensors.h"
#include "Nemotron3RandomCheckpoint.h"
#include "Nemotron3TestSupport.h"
#include "RunnerStandIn.h"
#include "TemporaryFolder.h"
#include "ZadidiRIR/Nemotron3Diarizer.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"
#include "ZadidiRIR/Nemotron3StreamingSession.h"
#include "ZadidiRIR/SortformerDiarizer.h"

#include <ATen/ATen.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZadidiRIR {
namespace {

using AudioCommon::DiarizedSegment;
using Kind = Nemotron3DiarizationError::Kind;
namespace geometry = Nemotron3Geometry;

// A backend that answers like the network in layout. Embeddings come from
// each encoder frame's mel values; the head's rows from a projection of the
// row plus the mean over every valid row, so what the speaker cache and FIFO
// hold changes the chunk's probabilities. Padding rows are zero. It records
// its inputs and can fail or spoil chosen calls.
class StandInBackend final : public Nemotron3InferenceBackend {
  public:
    std::vector<float> silence = std::vector<float>(512, 0.0f);
    std::int64_t preencodeCalls = 0;
    std::int64_t headCalls = 0;
    std::vector<std::int64_t> windowFrames;       // mel frames carrying audio, per pre-encoder call
    std::vector<std::vector<float>> firstFrames;  // the window's first mel frame
    std::vector<std::int64_t> validLengths;
    bool recordIo = false;
    std::vector<std::vector<float>> embeddings;  // outputs, when recordIo
    std::vector<std::vector<float>> packedInputs;
    std::vector<std::vector<float>> lows;
    std::function<bool(std::int64_t call)> headFails;
    // These sizes, when set, cut or extend the corresponding output just before it is returned,
    // which imitates a graph with the wrong shape.
    std::optional<std::size_t> preencodeSize;
    std::optional<std::size_t> lowSize;
    std::optional<std::size_t> highSize;
    // When set, the 10 ms rows of each chunk's core come from this function
    // of (global 10 ms frame, speaker), chunks being `coreFrames` long.
    std::function<float(std::int64_t frame, std::int64_t speaker)> script;
    // This must equal eight times the session's core length, for example 48 for a core of 6. The
    // script's frame number is the head call index times this value, so it also assumes that no
    // earlier call failed and that one session or pass uses the backend.
    std::int64_t coreFrames = 0;

    const std::vector<float>& learnedSilenceEmbedding() const override { return silence; }

    std::vector<float> preencode(std::span<const float> chunk) override {
        ++preencodeCalls;
        EXPECT_EQ(chunk.size(), static_cast<std::size_t>(geometry::chunkValues));
        std::int64_t frames = geometry::windowFrames;
        // A short window is filled up with zeros, so trailing frames of 128 exact zeros are
        // counted as padding. What remains is the number of mel frames that carry audio.
        while (frames > 0 &&
               std::all_of(chunk.begin() + (frames - 1) * 128, chunk.begin() + frames * 128,
                           [](float v) { return v == 0.0f; }))
            --frames;
        windowFrames.push_back(frames);
        firstFrames.emplace_back(chunk.begin(), chunk.begin() + 128);
        // A partly filled group of eight mel frames still takes a whole row: 101 frames give 13
        // rows.
        lastAudioFrames_ = (frames + 7) / 8;
        std::vector<float> out(static_cast<std::size_t>(geometry::embeddingValues));
        for (std::int64_t t = 0; t < 380; ++t) {
            for (std::int64_t j = 0; j < 512; ++j) {
                // Each column mixes two mel bins over the row's eight frames. A row of pure
                // padding still comes out as tanh(0.1), about 0.0997, not zero, so a caller that
                // packed padding rows as if they were audio would change the head's result.
                double a = 0, b = 0;
                for (std::int64_t f = 8 * t; f < 8 * t + 8; ++f) {
                    a += chunk[static_cast<std::size_t>(f * 128 + (j * 5) % 128)];
                    b += chunk[static_cast<std::size_t>(f * 128 + (j * 11 + 3) % 128)];
                }
                out[static_cast<std::size_t>(t * 512 + j)] =
                    static_cast<float>(std::tanh(0.02 * (a - b) + 0.01 * (a / 8 + 10)));
            }
        }
        if (preencodeSize) out.resize(*preencodeSize);
        if (recordIo) embeddings.push_back(out);
        return out;
    }

    Nemotron3HeadOutput predictHead(std::span<const float> packed,
                                    std::int64_t validLength) override {
        // The count goes up before a possible failure, so a retry of the same chunk gets a new
        // call number. The recorded lengths and inputs below hold only the calls that did not
        // fail.
        const std::int64_t call = headCalls++;
        if (headFails && headFails(call)) throw std::runtime_error("stand-in head failure");
        validLengths.push_back(validLength);
        if (recordIo) packedInputs.emplace_back(packed.begin(), packed.end());
        std::vector<double> base(static_cast<std::size_t>(validLength * 8));
        std::vector<double> mean(8, 0.0);
        // Projects the row onto a fixed cosine pattern for each speaker and sums the results, so
        // that the mean over the valid rows can be added to each row afterwards.
        for (std::int64_t r = 0; r < validLength; ++r) {
            for (std::int64_t s = 0; s < 8; ++s) {
                double v = 0;
                for (std::int64_t j = 0; j < 512; ++j)
                    v += std::cos(1.7 * static_cast<double>((s + 1) * (j + 1))) *
                         packed[static_cast<std::size_t>(r * 512 + j)];
                base[static_cast<std::size_t>(r * 8 + s)] = 3.0 * v / std::sqrt(512.0);
                mean[static_cast<std::size_t>(s)] += base[static_cast<std::size_t>(r * 8 + s)];
            }
        }
        // With no valid rows the divisor becomes 1, which leaves the mean at zero instead of
        // dividing by zero.
        for (double& m : mean) m /= static_cast<double>(std::max<std::int64_t>(1, validLength));
        Nemotron3HeadOutput out;
        // Rows from validLength onwards keep these zeros, as the loops below stop there.
        out.high.assign(static_cast<std::size_t>(geometry::highValues), 0.0f);
        out.low.assign(static_cast<std::size_t>(geometry::lowValues), 0.0f);
        auto sigmoid = [](double x) { return static_cast<float>(1 / (1 + std::exp(-x))); };
        for (std::int64_t r = 0; r < validLength; ++r) {
            for (std::int64_t s = 0; s < 8; ++s) {
                const double x = base[static_cast<std::size_t>(r * 8 + s)] +
                                 0.5 * mean[static_cast<std::size_t>(s)];
                out.low[static_cast<std::size_t>(r * 8 + s)] = sigmoid(x);
                // One 80 ms row spreads into eight 10 ms rows. The sine makes them differ by
                // sub-frame and speaker, so rows read at a wrong offset do not match.
                for (std::int64_t k = 0; k < 8; ++k)
                    out.high[static_cast<std::size_t>((r * 8 + k) * 8 + s)] =
                        sigmoid(x + 0.4 * std::sin(static_cast<double>(k + 3 * s)));
            }
        }
        if (script) {
            // The chunk's rows are packed last, after the cache and FIFO. With 50 valid rows of
            // which 13 belong to the chunk, its first 10 ms row is 8 * 37 = 296. The look-ahead
            // rows are scripted too, at the same global frame numbers they will have when a later
            // chunk confirms them.
            const std::int64_t coreStart = 8 * (validLength - lastAudioFrames_);
            for (std::int64_t f = 0; f < 8 * lastAudioFrames_ && coreStart + f < 684 * 8; ++f)
                for (std::int64_t s = 0; s < 8; ++s)
                    out.high[static_cast<std::size_t>((coreStart + f) * 8 + s)] =
                        script(call * coreFrames + f, s);
        }
        // Recorded before any resizing, so the replay gets the full output.
        if (recordIo) lows.push_back(out.low);
        if (lowSize) out.low.resize(*lowSize);
        if (highSize) out.high.resize(*highSize);
        return out;
    }

  private:
    std::int64_t lastAudioFrames_ = 0;
};

std::vector<float> longPartConversation(std::size_t count, std::uint32_t seed = 5) {
    return testing::conversation(count, seed, 13000);
}

struct Rig {
    std::shared_ptr<StandInBackend> backend = std::make_shared<StandInBackend>();
    // The diarizer and the sessions made below share one backend, so its call counts and records
    // add up over both. The backend is declared first because the diarizer is built from it.
    Nemotron3Diarizer diarizer{backend};
    Nemotron3StreamingSession session(std::int64_t c, std::int64_t r) const {
        return Nemotron3StreamingSession(backend, c, r);
    }
};

void expectSameResult(const DiarizationResult& a, const DiarizationResult& b) {
    ASSERT_EQ(a.segments.size(), b.segments.size());
    for (std::size_t i = 0; i < a.segments.size(); ++i) {
        EXPECT_EQ(a.segments[i].startTime, b.segments[i].startTime) << i;
        EXPECT_EQ(a.segments[i].endTime, b.segments[i].endTime) << i;
        EXPECT_EQ(a.segments[i].speakerId, b.segments[i].speakerId) << i;
    }
    EXPECT_EQ(a.numSpeakers, b.numSpeakers);
    EXPECT_TRUE(a.speakerEmbeddings.empty());
}

void pushInBlocks(Nemotron3StreamingSession& session, std::span<const float> audio,
                  const std::function<std::size_t()>& nextBlock,
                  const std::function<void(const DiarizationResult&)>& check = {}) {
    for (std::size_t at = 0; at < audio.size();) {
        // The last block is cut to what is left. A block size of zero would keep the loop from
        // ending.
        const std::size_t n = std::min(nextBlock(), audio.size() - at);
        const DiarizationResult result = session.push(audio.subspan(at, n));
        if (check) check(result);
        at += n;
    }
}

template <class Error = Nemotron3DiarizationError>
Error errorOf(const std::function<void()>& call) {
    // Only the requested error type is caught, so an exception of another type passes through and
    // fails the calling test.
    try {
        call();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no error";
    return Nemotron3DiarizationError::runtime("none");
}

TEST(Nemotron3StreamingSession, TheFirstChunkIsConfirmedAtExactlyItsSampleCount) {
    // Both numbers equal 160 * (8 * (c + r) + 2), the mel frames of core and look-ahead plus two
    // hops. For 6 and 7 that is 160 * 106 = 16960.
    EXPECT_EQ(Nemotron3StreamingSession::firstConfirmationSampleCount(340, 40), 486720);
    EXPECT_EQ(Nemotron3StreamingSession::firstConfirmationSampleCount(6, 7), 16960);
    // The argument is a thousandth of the largest integer, and 8 * 160 = 1280 samples per core row
    // take it past the limit. The call ends the process instead of wrapping round.
    EXPECT_DEATH(Nemotron3StreamingSession::firstConfirmationSampleCount(
                     std::numeric_limits<std::int64_t>::max() / 1000, 0),
                 "overflows");
    for (auto [c, r] : {std::pair<std::int64_t, std::int64_t>{6, 7}, {6, 0}, {25, 3}}) {
        SCOPED_TRACE(c * 100 + r);
        Rig rig;
        auto session = rig.session(c, r);
        const auto needed =
            static_cast<std::size_t>(Nemotron3StreamingSession::firstConfirmationSampleCount(c, r));
        const std::vector<float> audio = longPartConversation(needed);
        // One sample short of the threshold, not even the head may have run.
        const DiarizationResult before =
            session.push(std::span<const float>(audio).first(needed - 1));
        EXPECT_TRUE(before.segments.empty());
        EXPECT_EQ(rig.backend->headCalls, 0);
        EXPECT_EQ(session.confirmedThroughSample(), 0);
        // The missing sample completes the chunk. Only the core is confirmed, not the look-ahead:
        // for a core of 6 that is 48 frames, or 7680 samples.
        session.push(std::span<const float>(audio).last(1));
        EXPECT_EQ(rig.backend->headCalls, 1);
        EXPECT_EQ(session.confirmedThroughSample(), 8 * c * 160);
        EXPECT_EQ(session.confirmedProbabilities().size(), static_cast<std::size_t>(8 * c * 8));
    }
}

TEST(Nemotron3StreamingSession, PushGranularityChangesNothingAndFinishingMatchesTheOfflinePass) {
    Rig rig;
    const std::vector<float> audio = longPartConversation(70001);
    auto whole = rig.session(6, 7);
    const DiarizationResult streamed = whole.push(audio);
    // A copy, because finish() goes on to add rows to the session's own probabilities.
    const std::vector<float> confirmed = whole.confirmedProbabilities();
    ASSERT_FALSE(confirmed.empty());
    const DiarizationResult final = whole.finish();
    ASSERT_FALSE(final.segments.empty());
    // 70001 is not a multiple of the 160-sample hop, yet finishing confirms up to the exact end of
    // the audio.
    EXPECT_EQ(whole.confirmedThroughSample(), 70001);

    std::mt19937 random(42);
    const std::function<std::size_t()> blocks[] = {
        [] { return std::size_t{1}; },
        [] { return std::size_t{160}; },
        [&] { return std::uniform_int_distribution<std::size_t>(1, 6000)(random); },
    };
    for (const auto& block : blocks) {
        // A new session per block size starts with empty state while sharing the backend, whose
        // answers here depend only on the input.
        auto session = rig.session(6, 7);
        pushInBlocks(session, audio, block);
        EXPECT_EQ(session.confirmedProbabilities(), confirmed);
        expectSameResult(session.currentResult(), streamed);
        expectSameResult(session.finish(), final);
        // The bound that follows is 109 hops, or 17440 samples, plus the largest block of 6000.
        // That makes 23440, well below the 70001 samples pushed.
        EXPECT_EQ(session.confirmedProbabilities(), whole.confirmedProbabilities());
        // Only the next chunk's margin, core and look-ahead stay buffered.
        EXPECT_LE(session.retainedSamples(), (2 + 48 + 56 + 2 + 1) * 160 + 6000);
    }

    // The offline pass confirms the same rows, one per 10 ms mel frame.
    const auto offline = rig.diarizer.frameProbabilities(audio, 16000, 6, 7);
    EXPECT_EQ(offline.probs, whole.confirmedProbabilities());
    // 70001 / 160 + 1 = 438 rows, the last one centred on sample 69920.
    EXPECT_EQ(offline.probs.size(), (70001u / 160 + 1) * 8);
    EXPECT_FALSE(
        rig.diarizer.diarize(audio, 16000, DiarizationConfig::sortformer(), 6, 7).segments.empty());
}

// The ids of a result renumbered the way the session does.
DiarizationResult fromScratch(const std::vector<float>& probs, std::int64_t confirmedSamples,
                              const DiarizationConfig& b) {
    const std::int64_t frames = static_cast<std::int64_t>(probs.size()) / 8;
    // Finished turns and those still running at the last frame are gathered apart. The running
    // ones are appended later, so the stable sort places a finished turn first when two start
    // together.
    std::vector<DiarizedSegment> closed, open;
    for (std::int64_t s = 0; s < 8; ++s) {
        std::vector<DiarizedSegment> mine;
        std::optional<std::int64_t> begin;
        for (std::int64_t t = 0; t < frames; ++t) {
            float p = probs[static_cast<std::size_t>(t * 8 + s)];
            // Values more than 0.001 outside [0, 1] are taken for logits, and smaller excursions
            // are merely clamped: 1.5 becomes about 0.82 through the sigmoid, while 1.0005 becomes
            // 1.
            if (p < -0.001f || p > 1.001f) p = 1 / (1 + std::exp(-p));
            p = std::clamp(p, 0.0f, 1.0f);
            if (!begin) {
                // Two thresholds make the hysteresis: a run begins at onset and ends below offset,
                // so with onset above offset a value between them keeps the current state.
                if (p >= b.onset) begin = t;
            } else if (p < b.offset) {
                const float start = 0.01f * static_cast<float>(*begin);
                const float end = 0.01f * static_cast<float>(t);
                begin.reset();
                // Short runs are dropped before gaps are looked at, so two short bursts close
                // together do not add up to a turn.
                if (end - start < b.minSpeechDuration) continue;
                // A pause shorter than the minimum silence is bridged by moving the end of the
                // previous turn.
                if (!mine.empty() && start - mine.back().endTime < b.minSilenceDuration)
                    mine.back().endTime = end;
                else
                    mine.push_back({start, end, s});
            }
        }
        // A run still open at the last frame has its duration measured on the frame grid, while
        // its displayed end is held to the confirmed audio. With 16050 samples the grid ends at
        // 1.01 s and the turn at 1.003125 s.
        if (begin) {
            float start = 0.01f * static_cast<float>(*begin);
            const float f = 0.01f * static_cast<float>(frames);
            if (f - start >= b.minSpeechDuration) {
                if (!mine.empty() && start - mine.back().endTime < b.minSilenceDuration) {
                    // The open run takes over the start of the finished turn it joins, and that
                    // turn is removed so that the speech is not listed twice.
                    start = mine.back().startTime;
                    mine.pop_back();
                }
                open.push_back(
                    {start, std::min(static_cast<float>(confirmedSamples) / 16000.0f, f), s});
            }
        }
        closed.insert(closed.end(), mine.begin(), mine.end());
    }
    closed.insert(closed.end(), open.begin(), open.end());
    std::stable_sort(closed.begin(), closed.end(),
                     [](const auto& x, const auto& y) { return x.startTime < y.startTime; });
    // Replaces the model's speaker slots by consecutive ids, and the count of slots in use becomes
    // the number of speakers. Slots 1, 2 and 4 would become ids 0, 1 and 2.
    auto turns = SortformerDiarizer::withSlots(closed);
    DiarizationResult result;
    result.segments = turns.segments;
    result.numSpeakers = static_cast<std::int64_t>(turns.modelSlots.size());
    return result;
}

// Per speaker, 0.4 s blocks of speech or pause, seeded, with one-frame
// dips and blips, logits (1.5, -0.2) and values a hair outside [0, 1].
float randomTrack(std::int64_t frame, std::int64_t speaker) {
    // Seeding from the arguments makes the value a pure function of frame and speaker. The order
    // of calls does not matter, and a frame seen first as look-ahead gets the same value when its
    // own chunk asks again.
    std::mt19937 block(static_cast<std::uint32_t>(frame / 40 * 31 + speaker * 1000003));
    const bool speaking = std::uniform_int_distribution<int>(0, 1)(block) == 0;
    std::mt19937 fine(static_cast<std::uint32_t>(frame * 8 + speaker + 77));
    const int pick = std::uniform_int_distribution<int>(0, 19)(fine);
    const float share = static_cast<float>(pick) / 20;
    // The ordinary speech values run from 0.56 to 0.88 and the ordinary pause values from 0.0675
    // to 0.4275. The first three picks of each side are the awkward ones: logits, near-boundary
    // values, and a dip or blip lasting one frame.
    if (speaking) {
        if (pick == 0) return 1.5f;
        if (pick == 1) return 0.3f;
        if (pick == 2) return 1.0005f;
        return 0.5f + 0.4f * share;
    }
    if (pick == 0) return -0.2f;
    if (pick == 1) return -0.0005f;
    if (pick == 2) return 0.7f;
    return 0.45f * share;
}

bool sameSegments(const DiarizationResult& a, const DiarizationResult& b) {
    // The form of std::equal with four iterators also returns false for different lengths. The
    // result is a plain bool because one test needs two results to differ, which expectSameResult
    // would report as a failure.
    return std::equal(a.segments.begin(), a.segments.end(), b.segments.begin(), b.segments.end(),
                      [](const DiarizedSegment& x, const DiarizedSegment& y) {
                          return x.startTime == y.startTime && x.endTime == y.endTime &&
                                 x.speakerId == y.speakerId;
                      });
}

TEST(Nemotron3StreamingSession, IncrementalTurnsEqualAFromScratchBinarisationAfterEveryPush) {
    Rig rig;
    rig.backend->script = randomTrack;
    // A core of 6 rows is 48 frames, which keeps the script's frame numbers in step with the
    // session's.
    rig.backend->coreFrames = 48;
    const std::vector<float> audio = longPartConversation(150000, 8);
    auto session = rig.session(6, 7);
    std::mt19937 random(3);
    std::size_t checks = 0;
    pushInBlocks(
        session, audio,
        [&] { return std::uniform_int_distribution<std::size_t>(100, 9000)(random); },
        [&](const DiarizationResult& result) {
            // Counting the checks shows that the callback ran often enough: 150000 samples in
            // blocks averaging about 4550 make some 33 pushes.
            ++checks;
            expectSameResult(result,
                             fromScratch(session.confirmedProbabilities(),
                                         session.confirmedThroughSample(), session.binarization()));
        });
    EXPECT_GT(checks, 20u);
    const DiarizationResult streamed = session.currentResult();
    EXPECT_GE(streamed.numSpeakers, 4);
    const DiarizationResult final = session.finish();
    // Finishing confirms all 150000 samples, so the reference now clamps open turns to the end of
    // the audio.
    expectSameResult(final,
                     fromScratch(session.confirmedProbabilities(), 150000, session.binarization()));
    // Each id's slot is known and ascending.
    EXPECT_EQ(static_cast<std::int64_t>(session.speakerSlots().size()), final.numSpeakers);
    EXPECT_TRUE(std::is_sorted(session.speakerSlots().begin(), session.speakerSlots().end()));

    // New thresholds mid-stream equal a session that had them from the start.
    DiarizationConfig other = DiarizationConfig::sortformer();
    other.onset = 0.7f;
    other.offset = 0.4f;
    other.minSpeechDuration = 0.12f;
    other.minSilenceDuration = 0.05f;
    // Each session gets its own backend here, because the script's frame numbers follow the
    // backend's call count. Two sessions on one backend would push each other's numbering forward.
    Rig second;
    second.backend->script = randomTrack;
    second.backend->coreFrames = 48;
    auto changed = second.session(6, 7);
    Rig third;
    third.backend->script = randomTrack;
    third.backend->coreFrames = 48;
    auto fresh = third.session(6, 7);
    fresh.setBinarization(other);
    const std::span<const float> all(audio);
    changed.push(all.first(60000));
    fresh.push(all.first(60000));
    const DiarizationResult old = changed.currentResult();
    // Changing the thresholds must rebuild the turns from the rows already confirmed. The session
    // that had these thresholds from the start shows what the rebuilt turns should be.
    changed.setBinarization(other);
    EXPECT_EQ(changed.binarization(), other);
    const DiarizationResult rebuilt = changed.currentResult();
    expectSameResult(rebuilt, fresh.currentResult());
    // Makes sure the new thresholds matter for this audio, as the equality above would otherwise
    // hold even if they were ignored.
    EXPECT_FALSE(sameSegments(rebuilt, old));
    for (std::size_t at = 60000; at < audio.size(); at += 7000) {
        const auto n = std::min<std::size_t>(7000, audio.size() - at);
        expectSameResult(changed.push(all.subspan(at, n)), fresh.push(all.subspan(at, n)));
    }
    expectSameResult(changed.finish(), fresh.finish());
}

TEST(Nemotron3StreamingSession, RunsAndGapsFollowTheInitialThresholds) {
    // Per speaker, 10 ms frames that are speech; everything else 0.1.
    struct Run {
        std::int64_t speaker, from, to;  // [from, to)
        float value;
    };
    const std::vector<Run> runs = {
        {0, 10, 30, 0.9f},   // 0.2 s: dropped
        {1, 10, 50, 0.9f},   // 0.4 s, a 0.1 s gap, 0.4 s: one turn
        {1, 60, 100, 0.9f},  //
        {2, 10, 50, 1.5f},   // logits: 1.5 is speech, then 0.2 s apart
        {2, 70, 110, 0.9f},  //
        {3, 20, 60, -0.2f},  // -0.2 is about 0.45: never speech
        {4, 50, 200, 0.9f},  // open through the end
    };
    Rig rig;
    rig.backend->coreFrames = 48;
    // Runs are given in global 10 ms frames with an exclusive end, so frames 10 to 50 are speech
    // from 0.1 s to 0.5 s.
    rig.backend->script = [&](std::int64_t f, std::int64_t s) {
        for (const Run& run : runs)
            if (run.speaker == s && f >= run.from && f < run.to) return run.value;
        return 0.1f;
    };
    // No look-ahead, so 100 frames of audio confirm two chunks.
    auto session = rig.session(6, 0);
    EXPECT_EQ(session.binarization(), DiarizationConfig::sortformer());
    // Without look-ahead the first chunk needs 160 * 50 = 8000 samples and the second 160 * 98 =
    // 15680. The 16050 pushed here reach both but not the third, so 96 frames are confirmed before
    // finish().
    const DiarizationResult result = session.push(longPartConversation(16050));
    // 100 frames confirmed so far: speaker 4's run is shown up to there.
    ASSERT_EQ(session.confirmedThroughSample(), 96 * 160);
    const DiarizationResult final = session.finish();
    EXPECT_EQ(session.confirmedThroughSample(), 16050);
    // Speaker 0's run is too short and speaker 3 stays below the onset, so neither appears.
    // Speaker 1's two runs join across 0.1 s, while speaker 2's stay apart across 0.2 s.
    ASSERT_EQ(final.segments.size(), 4u);
    const auto& s = final.segments;
    EXPECT_FLOAT_EQ(s[0].startTime, 0.1f);  // speaker 1
    EXPECT_FLOAT_EQ(s[0].endTime, 1.0f);
    EXPECT_FLOAT_EQ(s[1].startTime, 0.1f);  // speaker 2, first run
    EXPECT_FLOAT_EQ(s[1].endTime, 0.5f);
    EXPECT_FLOAT_EQ(s[2].startTime, 0.5f);  // speaker 4, clamped to the audio
    EXPECT_FLOAT_EQ(s[2].endTime, 16050.0f / 16000.0f);
    EXPECT_FLOAT_EQ(s[3].startTime, 0.7f);  // speaker 2, second run, still open
    EXPECT_FLOAT_EQ(s[3].endTime, 16050.0f / 16000.0f);
    EXPECT_EQ(s[0].speakerId, 0);
    EXPECT_EQ(s[1].speakerId, 1);
    EXPECT_EQ(s[2].speakerId, 2);
    EXPECT_EQ(s[3].speakerId, 1);
    // The index in this list is the id used in the segments and the value is the model's slot, so
    // id 2 is slot 4.
    EXPECT_EQ(session.speakerSlots(), (std::vector<std::int64_t>{1, 2, 4}));
    EXPECT_FALSE(result.segments.empty());
}

TEST(Nemotron3StreamingSession, ChunksPackCacheFifoAndChunkAndFeedTheWholeLowOutputToTheState) {
    Rig rig;
    rig.backend->recordIo = true;
    auto session = rig.session(6, 7);
    // 60 chunks fill the FIFO and then the speaker cache past compression;
    // finish() adds one with 14 frames of look-ahead and a short last one.
    const std::vector<float> audio =
        longPartConversation(60 * 48 * 160 + 56 * 160 + 2 * 160 + 3 * 160);
    // The audio is 2941 hops long, which gives 2942 mel frames. A chunk needs its 48 frames, 56 of
    // look-ahead and two hops more, so this push confirms 60 chunks, or 2880 frames, and leaves 62
    // to finish().
    session.push(audio);
    session.finish();
    const auto& backend = *rig.backend;
    ASSERT_GE(backend.headCalls, 62);

    // Replay with the state updater from the recorded outputs.
    const SortformerConfig config = SortformerConfig::nemotron3Offline();
    // The replay starts from an empty state and changes it only through the updater, so a
    // difference from the session appears at the first chunk that packs or updates otherwise.
    SortformerStreamingState state(config);
    SortformerStateUpdater updater{config, backend.silence};
    std::vector<float> expected;
    bool cacheUsed = false;
    for (std::size_t call = 0; call < backend.packedInputs.size(); ++call) {
        SCOPED_TRACE(call);
        const std::int64_t w = backend.windowFrames[call];
        const std::int64_t q = (w + 7) / 8;
        // Counts the mel frames this chunk confirms: 48 for each but the last, which takes what
        // remains, 2942 - 48 * 61 = 14.
        const std::int64_t k = call + 1 < backend.packedInputs.size()
                                   ? 48
                                   : static_cast<std::int64_t>(audio.size()) / 160 + 1 - 48 * call;
        const std::int64_t n = w - k;
        // Only rows that hold audio count towards the valid length, so the chunk adds q rows and
        // not the full 380 the pre-encoder returns.
        ASSERT_EQ(backend.validLengths[call], state.spkcacheLength + state.fifoLength + q);
        cacheUsed = cacheUsed || state.spkcacheLength > 0;
        std::vector<float> packed(684 * 512, 0.0f);
        // The packing order is speaker cache, FIFO, then chunk, with no gaps between them. The
        // rest of the 684 rows must stay zero.
        auto at = std::copy_n(state.spkcache.begin(), state.spkcacheLength * 512, packed.begin());
        at = std::copy_n(state.fifo.begin(), state.fifoLength * 512, at);
        std::copy_n(backend.embeddings[call].begin(), q * 512, at);
        ASSERT_EQ(backend.packedInputs[call], packed);
        // One packed row corresponds to eight 10 ms rows of eight speakers, hence 64 values for
        // each row in front of the chunk.
        const std::int64_t first = 64 * (state.spkcacheLength + state.fifoLength);
        const std::vector<float> high = [&] {
            // The stand-in's own 10 ms rows, recomputed from its input.
            StandInBackend again;
            return again.predictHead(packed, backend.validLengths[call]).high;
        }();
        // Only the core's rows are kept. The look-ahead rows are left out because the next chunk
        // computes them again with more audio behind them.
        expected.insert(expected.end(), high.begin() + first, high.begin() + first + 8 * k);
        // The update comes after the comparison because it changes the cache and FIFO that the
        // next chunk packs. It takes the whole low output, including the cache and FIFO rows, and
        // the look-ahead rounded up to rows: 14 frames count as 2.
        updater.update(state,
                       std::span<const float>(backend.embeddings[call])
                           .first(static_cast<std::size_t>(q * 512)),
                       backend.lows[call], 0, (n + 7) / 8);
    }
    // Guards the replay itself: without a filled speaker cache the packing checks would not cover
    // that part.
    EXPECT_TRUE(cacheUsed);
    EXPECT_EQ(session.confirmedProbabilities(), expected);
    const auto calls = backend.windowFrames.size();
    EXPECT_EQ(calls, 62u);
    EXPECT_EQ(backend.windowFrames[calls - 2], 48 + 14);
    EXPECT_EQ(backend.windowFrames[calls - 1], 14);
}

TEST(Nemotron3Diarizer, OfflineChunksStartEveryCoreAndOnlyTheLastIsShort) {
    Rig rig;
    rig.backend->recordIo = true;
    const std::vector<float> audio = longPartConversation(16000 * 3 + 77);
    const auto pass = rig.diarizer.frameProbabilities(audio, 16000, 25, 3);
    SortformerMelExtractor mel(SortformerConfig::nemotron3Offline());
    const SortformerMelSpectrum spectrum = mel.extract(audio);
    const std::int64_t f = spectrum.nFrames;  // 301
    ASSERT_EQ(f, 301);
    EXPECT_EQ(pass.probs.size(), static_cast<std::size_t>(f * 8));
    // A core of 25 rows is 200 frames and a look-ahead of 3 rows is 24, so the first window
    // carries 224 frames. The second starts at frame 200 and finds the remaining 101.
    EXPECT_EQ(rig.backend->windowFrames, (std::vector<std::int64_t>{224, 101}));
    for (std::size_t call = 0; call < 2; ++call) {
        // Windows begin directly at their core, with no earlier context, so window number call
        // starts at mel frame 200 * call.
        const auto start = spectrum.melSpec.begin() + static_cast<std::ptrdiff_t>(call * 200 * 128);
        EXPECT_TRUE(std::equal(start, start + 128, rig.backend->firstFrames[call].begin()));
    }
    // The diarizer's state starts empty on every pass.
    const auto again = rig.diarizer.frameProbabilities(audio, 16000, 25, 3);
    EXPECT_EQ(again.probs, pass.probs);
    // Call 2 is the first chunk of the second pass. A valid length equal to that of call 0 means
    // no cache or FIFO rows were carried over.
    EXPECT_EQ(rig.backend->validLengths[2], rig.backend->validLengths[0]);

    // Other rates are resampled first.
    std::vector<float> at8k(audio.size() / 2);
    // Dropping every other sample without a filter may alias, which is harmless as only the
    // resampled length is checked.
    for (std::size_t i = 0; i < at8k.size(); ++i) at8k[i] = audio[2 * i];
    EXPECT_NEAR(static_cast<double>(rig.diarizer.frameProbabilities(at8k, 8000, 25, 3).samples),
                static_cast<double>(audio.size()), 20.0);
}

TEST(Nemotron3Diarizer, GeometryEmptyAudioAndWrongOutputsFailWithTheirTexts) {
    Rig rig;
    const std::vector<float> audio = longPartConversation(20000);
    // Core and look-ahead are limited separately: 6 with 41 is refused although the sum is small.
    // The other pairs are a core over 340, an empty core and a negative look-ahead.
    for (auto [c, r] : {std::pair<std::int64_t, std::int64_t>{341, 0}, {0, 0}, {6, 41}, {6, -1}}) {
        SCOPED_TRACE(c * 100 + r);
        EXPECT_EQ(errorOf([&] { rig.diarizer.diarize(audio, 16000, {}, c, r); }).userDescription(),
                  "Invalid Nemotron 3 artifact configuration: chunk geometry exceeds the fixed "
                  "Core ML/MLX pre-encoder input");
        const auto error = errorOf([&] { rig.diarizer.makeStreamingSession(c, r); });
        EXPECT_EQ(error.kind(), Kind::invalidConfiguration);
        EXPECT_EQ(error.message(), "stream chunk geometry exceeds the fixed pre-encoder input");
    }
    // The geometry is checked before any inference, so the backend has not been touched.
    EXPECT_EQ(rig.backend->preencodeCalls, 0);
    // Empty audio is not an error: with a valid geometry it gives an empty result without running
    // the network.
    const DiarizationResult none = rig.diarizer.diarize({}, 16000, {}, 340, 40);
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(none.numSpeakers, 0);
    EXPECT_EQ(rig.backend->preencodeCalls, 0);
    EXPECT_NO_THROW(rig.diarizer.makeStreamingSession(340, 40));
    EXPECT_NO_THROW(rig.diarizer.makeStreamingSession(1, 0));

    struct Case {
        const char* name;
        std::function<void(StandInBackend&)> spoil;
        const char* offline;
        const char* stream;
    };
    // Each case is one value off the fixed sizes of 194560, 5472 and 43776. The offline pass and
    // the stream word their errors differently, so both texts are listed.
    const Case cases[] = {
        {"short embeddings", [](auto& b) { b.preencodeSize = 194559; },
         "pre-encoder returned 194559 values", "stream pre-encoder returned an unexpected shape"},
        {"long embeddings", [](auto& b) { b.preencodeSize = 194561; },
         "pre-encoder returned 194561 values", "stream pre-encoder returned an unexpected shape"},
        {"short 80 ms rows", [](auto& b) { b.lowSize = 5471; },
         "head returned an unexpected output shape", "stream head returned an unexpected shape"},
        {"short 10 ms rows", [](auto& b) { b.highSize = 43775; },
         "head returned an unexpected output shape", "stream head returned an unexpected shape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig spoilt;
        c.spoil(*spoilt.backend);
        const auto offline = errorOf([&] { spoilt.diarizer.diarize(audio, 16000, {}, 6, 7); });
        EXPECT_EQ(offline.kind(), Kind::runtime);
        EXPECT_EQ(offline.message(), c.offline);
        auto session = spoilt.session(6, 7);
        EXPECT_EQ(errorOf([&] { session.push(audio); }).message(), c.stream);
        EXPECT_TRUE(session.confirmedProbabilities().empty());
        // The failed chunk leaves the whole push in the buffer, which is what makes a later retry
        // possible.
        EXPECT_EQ(session.retainedSamples(), 20000);
    }
}

TEST(Nemotron3StreamingSession, AFailedChunkLeavesTheSessionAsItWasAndIsRetried) {
    Rig reference;
    const std::vector<float> audio = longPartConversation(40000);
    auto expected = reference.session(6, 7);
    const DiarizationResult good = expected.push(audio);

    Rig failing;
    bool failedOnce = false;
    // Calls are counted from zero, so the fourth chunk fails once. Its retry arrives as call 4 and
    // passes.
    failing.backend->headFails = [&](std::int64_t call) {
        if (call != 3 || failedOnce) return false;
        failedOnce = true;
        return true;
    };
    auto session = failing.session(6, 7);
    EXPECT_THROW(session.push(audio), std::runtime_error);
    EXPECT_EQ(session.confirmedProbabilities().size(), 3u * 48 * 8);
    EXPECT_EQ(session.confirmedThroughSample(), 3 * 48 * 160);
    // Although three chunks are confirmed, the failed push leaves all its samples in the buffer.
    EXPECT_EQ(session.retainedSamples(), 40000);
    // Pushing no samples is enough to retry the pending chunk, and the session then catches up
    // with the one that had no failure.
    expectSameResult(session.push({}), good);
    EXPECT_EQ(session.confirmedProbabilities(), expected.confirmedProbabilities());

    // Three failures in a row give the chunk up as non-speech, logged once.
    Rig stuck;
    // Calls 0 and 1 pass. Calls 2, 3 and 4 are three attempts at the third chunk, so the chunk
    // after it starts with call 5.
    stuck.backend->headFails = [](std::int64_t call) { return call >= 2 && call <= 4; };
    auto skipped = stuck.session(6, 7);
    std::vector<platform::LogRecord> records;
    platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
    EXPECT_THROW(skipped.push(audio), std::runtime_error);
    EXPECT_THROW(skipped.push({}), std::runtime_error);
    // The third failure is swallowed: the chunk is given up and the same push goes on with the
    // chunks behind it.
    EXPECT_NO_THROW(skipped.push({}));
    // The sink holds a reference to records, so it has to be replaced before that vector goes out
    // of scope.
    platform::setLogSink({});
    const auto& rows = skipped.confirmedProbabilities();
    const auto& want = expected.confirmedProbabilities();
    ASSERT_EQ(rows.size(), want.size());
    // A chunk fills 48 * 8 = 384 values. The two before the skipped one must match exactly. Those
    // after it are not compared, since the skipped chunk can change what later ones find in the
    // cache and FIFO.
    EXPECT_TRUE(std::equal(want.begin(), want.begin() + 2 * 384, rows.begin()));
    EXPECT_TRUE(std::all_of(rows.begin() + 2 * 384, rows.begin() + 3 * 384,
                            [](float v) { return v == 0.0f; }));
    ASSERT_EQ(records.size(), 1u);
    // The frame named is where the skipped chunk starts: two chunks of 48 frames come before it.
    EXPECT_NE(records[0].message.find("Nemotron 3 chunk at mel frame 96 failed 3 times in a row"),
              std::string::npos)
        << records[0].message;

    // A failing finish stays open and can be called again.
    Rig tail;
    auto open = tail.session(6, 7);
    open.push(audio);
    const std::int64_t before = tail.backend->headCalls;
    // The current call count is also the index of the next call, so the first attempt to finish
    // fails and the second, with a higher index, passes.
    tail.backend->headFails = [&](std::int64_t call) { return call == before; };
    EXPECT_THROW(open.finish(), std::runtime_error);
    EXPECT_FALSE(open.isFinished());
    const DiarizationResult finished = open.finish();
    EXPECT_TRUE(open.isFinished());
    expectSameResult(finished, expected.finish());
    // Finishing again returns the same result, whereas pushing afterwards ends the process instead
    // of throwing.
    expectSameResult(open.finish(), finished);
    EXPECT_DEATH(open.push(audio), "push after finish");
}

TEST(Nemotron3StreamingSession, FinishingWithNothingAndResetting) {
    Rig rig;
    auto session = rig.session(6, 7);
    // Without audio there is nothing to confirm: finishing succeeds, closes the session and leaves
    // the backend alone.
    const DiarizationResult none = session.finish();
    EXPECT_TRUE(none.segments.empty());
    EXPECT_EQ(none.numSpeakers, 0);
    EXPECT_TRUE(session.isFinished());
    EXPECT_TRUE(session.finish().segments.empty());
    EXPECT_EQ(rig.backend->preencodeCalls, 0);

    DiarizationConfig thresholds = DiarizationConfig::sortformer();
    thresholds.minSpeechDuration = 0.1f;
    session.setBinarization(thresholds);
    // Resetting reopens a finished session and clears its audio and results but keeps the
    // thresholds set before.
    session.reset();
    EXPECT_FALSE(session.isFinished());
    EXPECT_EQ(session.binarization(), thresholds);
    const std::vector<float> audio = longPartConversation(30000);
    session.push(audio);
    const DiarizationResult first = session.finish();
    // Copied before the reset that empties the session's own rows. The same audio must then give
    // exactly these values again, which shows that no state survived.
    const std::vector<float> rows = session.confirmedProbabilities();
    session.reset();
    EXPECT_TRUE(session.confirmedProbabilities().empty());
    EXPECT_EQ(session.confirmedThroughSample(), 0);
    EXPECT_TRUE(session.currentResult().segments.empty());
    session.push(audio);
    expectSameResult(session.finish(), first);
    EXPECT_EQ(session.confirmedProbabilities(), rows);
}

TEST(Nemotron3Diarizer, CoreMLLoadersFailWithTheBackendsErrorAndMLXLoadersNeedTheirFiles) {
    testing::TemporaryFolder folder;
    std::ofstream(folder / "config.json") << testing::nemotron3ArtifactConfig().dump();
    std::filesystem::create_directories(folder / "Nemotron3PreEncoder.mlmodelc");
    std::filesystem::create_directories(folder / "Nemotron3Head.mlmodelc");
    // The graph files only have to exist. With the expected files in place, the error below comes
    // from the loader having no backend and not from a missing artifact.
    std::ofstream(folder / "Nemotron3PreEncoder.mlmodelc" / "model.mil") << "graph";
    std::ofstream(folder / "Nemotron3Head.mlmodelc" / "model.mil") << "graph";
    std::ofstream(folder / "learnable_silence.f32", std::ios::binary) << std::string(2048, '\0');
    const auto loader = testing::noBackend();
    const std::string notHere =
        "could not load compiled Core ML graph: Model 'Nemotron3PreEncoder' is not available on "
        "this platform";
    EXPECT_EQ(
        errorOf([&] { Nemotron3Diarizer::fromCoreMLDirectory(loader, folder.path()); }).message(),
        notHere);
    std::vector<std::pair<double, std::string>> reports;
    // The pretrained route finds its files already in the folder and must end in the same error as
    // the direct one. The progress reports stop at 0.8, because the load announced there fails.
    const auto error = errorOf([&] {
        Nemotron3Diarizer::fromCoreMLPretrained(
            loader, std::string(Nemotron3Diarizer::defaultCoreMLModelId), folder.path(), true,
            MLXCommon::MLComputeUnits::all, [&](double fraction, const std::string& text) {
                reports.emplace_back(fraction, text);
            });
    });
    EXPECT_EQ(error.message(), notHere);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(),
              (std::pair<double, std::string>{0.0, "Downloading Nemotron 3 Core ML bundle..."}));
    EXPECT_EQ(reports.back(),
              (std::pair<double, std::string>{0.8, "Loading Nemotron 3 Core ML graphs..."}));

    // The MLX artifact without its weights: the downloader's offline miss.
    EXPECT_THROW(Nemotron3Diarizer::fromMLXPretrained("kestrova/none", folder / "empty", true),
                 std::exception);
    // This folder has a configuration and the Core ML graphs but no MLX weights, and that is
    // reported as a missing artifact.
    EXPECT_EQ(errorOf([&] { Nemotron3Diarizer::fromMLXDirectory(folder.path()); }).kind(),
              Kind::missingArtifact);
}

TEST(Nemotron3Diarizer, FortySecondsThroughTheMLXBackendFromARealSizeCheckpoint) {
    testing::TemporaryFolder folder;
    std::ofstream(folder / "config.json") << testing::nemotron3ArtifactConfig().dump();
    // The weights are random at the network's full default shape, so the speakers found mean
    // nothing. The test checks only sizes, time limits and the path from file to result.
    MLXCommon::writeSafeTensors(folder / "model.safetensors",
                                testing::nemotron3RandomCheckpoint(Nemotron3NetworkShape{}));
    std::vector<double> fractions;
    auto diarizer = Nemotron3Diarizer::fromMLXPretrained(
        std::string(Nemotron3Diarizer::defaultMLXModelId), folder.path(), true,
        [&](double fraction, const std::string&) { fractions.push_back(fraction); });
    ASSERT_GE(fractions.size(), 3u);
    EXPECT_EQ(fractions.front(), 0.0);
    // A successful load adds a last report of 1.0 after the 0.8 that precedes loading.
    EXPECT_EQ(fractions[fractions.size() - 2], 0.8);
    EXPECT_EQ(fractions.back(), 1.0);
    const std::vector<float> audio = longPartConversation(16000 * 40);
    // A core of 340 rows covers 2720 of the 4001 mel frames, so the pass takes a second, shorter
    // chunk that runs with state left by the first.
    const DiarizationResult result =
        diarizer->diarize(audio, 16000, DiarizationConfig::sortformer(), 340, 40);
    for (const auto& segment : result.segments) {
        EXPECT_LE(segment.startTime, segment.endTime);
        // The frame grid reaches 40.01 s, so a turn running to the end must be clamped to the
        // audio to pass this.
        EXPECT_LE(segment.endTime, 40.0f);
    }
    EXPECT_EQ(diarizer->frameProbabilities(audio, 16000, 340, 40).probs.size(), 4001u * 8);
}

}  // namespace
}  // namespace ZadidiRIR
