/*
 * Runs the streaming processor on scripted speech probabilities and scripted end-of-turn answers,
 * so that each expected event can be worked out by hand in chunks of 512 samples at 16 kHz, 32 ms
 * each. Stream ties the pieces together: it owns the two scripted providers and the processor,
 * feeds numbered samples and records which chunk produced which event. The scorer picks its answer
 * by how many chunks it has seen, so a script entry and a chunk index mean the same position. Most
 * tests compare exact event lists; the last one feeds random scripts in uneven blocks and checks
 * only rules that must hold for any stream.
 */
#include "ZadidiRIR/StreamingVADProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace ZadidiRIR {
namespace {

// Answers a script of probabilities, one per chunk, and keeps what it saw.
class ScriptedScorer final : public AudioCommon::StreamingVADProvider {
  public:
    std::vector<float> script;
    // Serves both as the record of scored audio and, through its size, as the position in the
    // script.
    std::vector<std::vector<float>> chunks;
    int resets = 0;

    std::int64_t inputSampleRate() const override { return 16000; }
    std::int64_t chunkSize() const override { return 512; }
    // The chunk is stored first, so the first call finds size 1 and returns script[0]. Past the
    // end of the script the answer is 0, which reads as silence.
    float processChunk(std::span<const float> chunk) override {
        chunks.emplace_back(chunk.begin(), chunk.end());
        return chunks.size() <= script.size() ? script[chunks.size() - 1] : 0.0f;
    }
    // Only counts the call. The script position is not rewound, so after a reset the next chunk
    // gets the next script entry.
    void resetState() override { ++resets; }
};

class ScriptedTurn final : public AudioCommon::TurnCompletionProvider {
  public:
    // By default each query gets 0.2, which the processor takes as an unfinished turn, so a pause
    // is held unless a test sets another answer.
    std::function<float(std::size_t query)> answer = [](std::size_t) { return 0.2f; };
    std::vector<std::vector<float>> asked;

    // The audio is recorded before the answer is computed, so a query whose answer throws is still
    // counted in asked. Queries are numbered from 0.
    float turnCompleteProbability(std::span<const float> audio, std::int64_t rate) override {
        EXPECT_EQ(rate, 16000);
        asked.emplace_back(audio.begin(), audio.end());
        return answer(asked.size() - 1);
    }
};

// Expands runs of {probability, chunk count} into one probability per chunk: {{0.1, 3}, {0.9, 9}}
// gives 12 entries.
std::vector<float> repeat(std::initializer_list<std::pair<float, int>> runs) {
    std::vector<float> out;
    for (auto [p, count] : runs) out.insert(out.end(), static_cast<std::size_t>(count), p);
    return out;
}

// Start time of a chunk in seconds, 512 / 16000 = 0.032 each, so at(10) is 0.32. It is also the
// end time of the chunk before it.
float at(int chunk) {
    return 0.032f * static_cast<float>(chunk);
}

// These two helpers return the variant type, so starts and ends can stand side by side in one
// expected list.
VADEvent started(float t) {
    return SpeechStarted{t};
}
VADEvent ended(float s, float e) {
    return SpeechEnded{{s, e}};
}

// Feeds one chunk per call; each sample holds its absolute index, so turn
// audio shows where it starts. Returns the events with the chunk that gave them.
struct Stream {
    std::shared_ptr<ScriptedScorer> scorer = std::make_shared<ScriptedScorer>();
    // Stays null unless withTurn is set; the processor then runs without end-of-turn queries.
    std::shared_ptr<ScriptedTurn> turn;
    std::unique_ptr<StreamingVADProcessor> processor;
    std::vector<std::pair<int, VADEvent>> events;
    // Index of the next chunk to feed. It runs on across feed calls and is not set back when the
    // processor is reset.
    int chunks = 0;

    explicit Stream(std::vector<float> script, bool withTurn = false,
                    TurnCompletionConfig turnConfig = TurnCompletionConfig::defaultConfig()) {
        scorer->script = std::move(script);
        if (withTurn) turn = std::make_shared<ScriptedTurn>();
        processor = std::make_unique<StreamingVADProcessor>(scorer, VADConfig::sileroDefault(),
                                                            turn, turnConfig);
    }
    void feed(int count) {
        for (int i = 0; i < count; ++i, ++chunks) {
            std::vector<float> chunk(512);
            // Float holds whole numbers exactly up to 2^24, far above the sample counts used here,
            // so indices read back from turn audio are exact.
            for (int k = 0; k < 512; ++k) chunk[k] = static_cast<float>(chunks * 512 + k);
            for (VADEvent& e : processor->process(chunk)) events.emplace_back(chunks, e);
        }
    }
    // Feeds only what is left of the script, so it can follow a partial feed.
    void feedAll() { feed(static_cast<int>(scorer->script.size()) - chunks); }
    std::vector<VADEvent> list() const {
        std::vector<VADEvent> out;
        for (const auto& [chunk, e] : events) out.push_back(e);
        return out;
    }
};

TEST(StreamingVADProcessor, TransitionsGiveExactEventsAtTheRightChunk) {
    struct Case {
        const char* name;
        std::vector<float> script;
        // Each event is paired with the index of the chunk whose process call returned it, which
        // is later than the time the event carries.
        std::vector<std::pair<int, VADEvent>> expected;
    };
    // A start needs eight chunks and is dated back to the first: speech from chunk 3 is reported
    // at chunk 10 as at(3). An end needs four pause chunks and is dated to the pause start: a
    // pause from chunk 10 is reported at 13. In the cancelled case the pause of chunks 10 to 12 is
    // dropped by the 0.5 at chunk 13, so the clock starts anew at 14 and the end comes at 17.
    const std::vector<Case> cases = {
        {"start is confirmed with the eighth chunk",
         repeat({{0.1f, 3}, {0.9f, 9}}),
         {{10, started(at(3))}}},
        {"end at the pause start on the fourth pause chunk",
         repeat({{0.9f, 10}, {0.2f, 6}}),
         {{7, started(0)}, {13, ended(0, at(10))}}},
        {"0.35 to 0.5 is still pause and does not restart its clock",
         repeat({{0.9f, 10}, {0.2f, 1}, {0.4f, 1}, {0.45f, 1}, {0.49f, 1}, {0.2f, 2}}),
         {{7, started(0)}, {13, ended(0, at(10))}}},
        {"an onset chunk cancels the pause",
         repeat({{0.9f, 10}, {0.2f, 3}, {0.5f, 1}, {0.2f, 4}}),
         {{7, started(0)}, {17, ended(0, at(14))}}},
        {"a candidate below the offset falls back", repeat({{0.6f, 1}, {0.3f, 10}}), {}},
        {"exactly the onset starts and exactly the offset continues",
         repeat({{0.5f, 1}, {0.35f, 8}, {0.0f, 4}}),
         {{7, started(0)}, {12, ended(0, at(9))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream run(c.script);
        run.feedAll();
        // The whole list is compared, so an extra event fails as surely as a missing or late one.
        EXPECT_EQ(run.events, c.expected);
    }
}

TEST(StreamingVADProcessor, BuffersPartialChunksAndFlushPadsThem) {
    auto scorer = std::make_shared<ScriptedScorer>();
    StreamingVADProcessor processor(scorer);
    std::vector<float> a(300, 1.0f), b(300, 2.0f);
    EXPECT_TRUE(processor.process(a).empty());
    EXPECT_TRUE(scorer->chunks.empty());
    processor.process(b);
    // 300 + 300 samples make one chunk of 512 and leave 88. Samples 299 and 300 are the seam
    // between the two blocks.
    ASSERT_EQ(scorer->chunks.size(), 1u);
    EXPECT_EQ(scorer->chunks[0][299], 1.0f);
    EXPECT_EQ(scorer->chunks[0][300], 2.0f);
    // Time advances by scored chunks; the 88 waiting samples are not counted yet.
    EXPECT_EQ(processor.currentTime(), at(1));

    // 88 samples stay; a flush scores them padded with zeros.
    processor.flush();
    ASSERT_EQ(scorer->chunks.size(), 2u);
    const std::vector<float>& padded = scorer->chunks[1];
    EXPECT_EQ(padded[87], 2.0f);
    EXPECT_EQ(padded[88], 0.0f);
    EXPECT_EQ(padded[511], 0.0f);
    // The padded chunk counts at its full length, so time moves on by 32 ms and not by 88 samples.
    EXPECT_EQ(processor.currentTime(), at(2));
    processor.flush();  // nothing buffered: nothing scored
    EXPECT_EQ(scorer->chunks.size(), 2u);
}

TEST(StreamingVADProcessor, FlushClosesTheOpenRegionOfEveryState) {
    // All pauses in this table begin at chunk 10, so each region that is closed from a pause ends
    // here and not at the time of the flush.
    const float q = at(10);
    struct Case {
        const char* name;
        std::vector<float> script;
        bool withTurn;
        float maxSilence;
        std::vector<VADEvent> closing;
    };
    // Five chunks are too few to confirm a start, so that candidate vanishes without events. The
    // held cases rely on the default answer of 0.2, without which the pause would have ended at
    // its fourth chunk. Two chunks of resumed speech are also too few to move the end past the
    // pause start.
    const std::vector<Case> cases = {
        {"silence", repeat({{0.1f, 5}}), false, 2, {}},
        {"short candidate", repeat({{0.9f, 5}}), false, 2, {}},
        {"speech ends at the consumed audio", repeat({{0.9f, 12}}), false, 2, {ended(0, at(12))}},
        {"candidate pause ends at its start",
         repeat({{0.9f, 10}, {0.2f, 2}}),
         false,
         2,
         {ended(0, q)}},
        {"held turn", repeat({{0.9f, 10}, {0.2f, 8}}), true, 2, {ended(0, q)}},
        {"held turn resuming", repeat({{0.9f, 10}, {0.2f, 8}, {0.9f, 2}}), true, 2, {ended(0, q)}},
        {"held without a time limit", repeat({{0.9f, 10}, {0.2f, 200}}), true, 0, {ended(0, q)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TurnCompletionConfig turnConfig;
        // Zero means no limit, which lets the last case hold a pause of 200 chunks, 6.4 s, until
        // the flush.
        turnConfig.maxSilenceDuration = c.maxSilence;
        Stream run(c.script, c.withTurn, turnConfig);
        run.feedAll();
        // Before the flush there may be a start but no end; otherwise the closing event would not
        // be the flush's own work.
        std::vector<VADEvent> before = run.list();
        EXPECT_TRUE(before.empty() || std::holds_alternative<SpeechStarted>(before.back()));
        EXPECT_EQ(run.processor->flush(), c.closing);
        EXPECT_FALSE(run.processor->isHoldingTurn());
        // A second flush finds nothing open, so a region is closed only once.
        EXPECT_TRUE(run.processor->flush().empty());
    }
}

TEST(StreamingVADProcessor, EndOfTurnAnswersHoldOrEndThePause) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<float(std::size_t)> answer;
        bool held;
        std::optional<float> last;  // NaN: a NaN was kept
    };
    // The threshold of 0.5 is inclusive. A NaN or an exception ends the pause as if no turn
    // provider were there, so a failing provider cannot keep a region open. The NaN is still kept
    // as the last probability, while after an exception there is none.
    const std::vector<Case> cases = {
        {"not finished", [](std::size_t) { return 0.2f; }, true, 0.2f},
        {"finished", [](std::size_t) { return 0.9f; }, false, 0.9f},
        {"at the threshold", [](std::size_t) { return 0.5f; }, false, 0.5f},
        {"not a number", [nan](std::size_t) { return nan; }, false, nan},
        {"throws", [](std::size_t) -> float { throw std::runtime_error("no"); }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script stops at the fourth pause chunk, the one that triggers the query, so exactly
        // one question is asked.
        Stream run(repeat({{0.9f, 10}, {0.2f, 4}}), true);
        run.turn->answer = c.answer;
        run.feedAll();
        EXPECT_EQ(run.turn->asked.size(), 1u);
        EXPECT_EQ(run.processor->isHoldingTurn(), c.held);
        const std::vector<VADEvent> expected =
            c.held ? std::vector<VADEvent>{started(0)}
                   : std::vector<VADEvent>{started(0), ended(0, at(10))};
        EXPECT_EQ(run.list(), expected);
        const auto last = run.processor->lastTurnCompletionProbability();
        // An assertion that stops the test here, because the lines below dereference last.
        ASSERT_EQ(last.has_value(), c.last.has_value());
        // NaN is unequal to itself, so it needs a check of its own.
        if (c.last && std::isnan(*c.last)) {
            EXPECT_TRUE(std::isnan(*last));
        } else if (c.last) {
            EXPECT_EQ(*last, *c.last);
        }
    }
}

TEST(StreamingVADProcessor, AHeldTurnEndsAtTheLimitOrContinuesWithoutASecondStart) {
    // Ends when the pause reaches 2 s: t1 - 0.32 >= 2.0 first holds at chunk 72.
    Stream expiring(repeat({{0.9f, 10}, {0.2f, 70}}), true);
    expiring.feedAll();
    // After chunk 72 the consumed time is 73 * 0.032 = 2.336 s and the pause 2.016 s long; one
    // chunk earlier it was 1.984 s.
    std::vector<std::pair<int, VADEvent>> expected{{7, started(0)}, {72, ended(0, at(10))}};
    EXPECT_EQ(expiring.events, expected);
    EXPECT_EQ(expiring.turn->asked.size(), 1u);  // asked once per pause

    // Speech resumes for the minimum duration: one region, asked again at the
    // next pause, ending there.
    Stream resuming(repeat({{0.9f, 10}, {0.2f, 10}, {0.9f, 10}, {0.2f, 4}}), true);
    resuming.turn->answer = [](std::size_t query) { return query == 0 ? 0.2f : 0.9f; };
    resuming.feedAll();
    // The pause from chunk 10 is held, speech returns at 20 and lasts ten chunks, and the next
    // pause begins at 30. Its fourth chunk, 33, brings the second query, whose 0.9 ends the region
    // that began at 0.
    expected = {{7, started(0)}, {33, ended(0, at(30))}};
    EXPECT_EQ(resuming.events, expected);
    EXPECT_EQ(resuming.turn->asked.size(), 2u);

    // A resumption shorter than the minimum falls back to the held pause.
    Stream faltering(repeat({{0.9f, 10}, {0.2f, 10}, {0.9f, 3}, {0.2f, 40}, {0.2f, 20}}), true);
    faltering.feedAll();
    // The three speech chunks, 20 to 22, leave the pause clock alone: the limit is still counted
    // from chunk 10 and reached at 72.
    expected = {{7, started(0)}, {72, ended(0, at(10))}};
    EXPECT_EQ(faltering.events, expected);

    // The limit passes while a resumption is pending: the old turn ends, and
    // the resumption becomes a new candidate from its own start.
    Stream replaced(repeat({{0.9f, 10}, {0.2f, 60}, {0.9f, 12}}), true);
    replaced.feedAll();
    // Speech returns at chunk 70, so only three of its chunks are in when the limit falls at 72.
    // Counting goes on from 70, and the eighth chunk, 77, confirms the new start.
    expected = {{7, started(0)}, {72, ended(0, at(10))}, {77, started(at(70))}};
    EXPECT_EQ(replaced.events, expected);
}

TEST(StreamingVADProcessor, WithoutATimeLimitAHeldTurnWaitsForAVerdict) {
    TurnCompletionConfig noLimit;
    noLimit.maxSilenceDuration = 0;
    Stream run(repeat({{0.9f, 10}, {0.2f, 300}, {0.9f, 10}, {0.2f, 4}}), true, noLimit);
    run.turn->answer = [](std::size_t query) { return query == 0 ? 0.2f : 0.9f; };
    run.feedAll();
    // The first pause lasts 300 chunks, 9.6 s, without ending the turn. The next one starts at
    // chunk 320, and the answer at its fourth chunk ends it.
    std::vector<std::pair<int, VADEvent>> expected{{7, started(0)}, {323, ended(0, at(320))}};
    EXPECT_EQ(run.events, expected);
}

TEST(StreamingVADProcessor, TurnAudioStartsHalfASecondBeforeTheOpeningChunk) {
    Stream run(repeat({{0.1f, 20}, {0.9f, 10}, {0.2f, 4}}), true);
    run.feedAll();
    ASSERT_EQ(run.turn->asked.size(), 1u);
    const std::vector<float>& audio = run.turn->asked[0];
    // Speech opens at sample 10240, and 8000 samples are half a second, so the audio begins at
    // sample 2240, inside the silence.
    EXPECT_EQ(audio.front(), 20 * 512 - 8000);
    // The audio runs to the end of chunk 33, the fourth pause chunk, so the provider hears the
    // pause as well.
    EXPECT_EQ(audio.back(), 34 * 512 - 1);
    // Near the stream start the turn starts at sample 0.
    Stream early(repeat({{0.9f, 10}, {0.2f, 4}}), true);
    early.feedAll();
    EXPECT_EQ(early.turn->asked[0].front(), 0);
    EXPECT_EQ(early.turn->asked[0].size(), 14u * 512);
}

TEST(StreamingVADProcessor, ResetForgetsTheRegionAndRestartsTime) {
    Stream run(repeat({{0.9f, 12}, {0.9f, 12}}), true);
    run.feed(12);
    EXPECT_EQ(run.list(), std::vector<VADEvent>{started(0)});
    run.processor->reset();
    // The processor passes its reset on to the scorer, exactly once.
    EXPECT_EQ(run.scorer->resets, 1);
    EXPECT_EQ(run.processor->currentTime(), 0.0f);
    // The open region is dropped, not closed: no end event follows the start already reported.
    EXPECT_TRUE(run.processor->flush().empty());
    run.events.clear();
    // The scorer goes on with entries 12 to 23 of the script while the processor counts from zero
    // again, so the same start time of 0 is expected.
    run.feed(12);
    EXPECT_EQ(run.list(), std::vector<VADEvent>{started(0)});
    EXPECT_EQ(run.processor->flush(), std::vector<VADEvent>{ended(0, at(12))});
}

TEST(StreamingVADProcessor, RandomStreamsPairEveryStartWithOneEnd) {
    // A fixed seed keeps the scripts, block sizes and answers the same on each run with the same
    // library.
    std::mt19937 random(20261217);
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<float> script;
        while (script.size() < 1500) {
            // The levels lie below the offset of 0.35, between offset and onset, exactly on the
            // onset of 0.5 and above it, so the random runs cross each kind of transition.
            const float levels[] = {0.05f, 0.3f, 0.4f, 0.5f, 0.7f, 0.95f};
            const float p = levels[random() % 6];
            script.insert(script.end(), 1 + random() % 40, p);
        }
        Stream run(script, trial % 2 == 0);
        if (run.turn) {
            // Captured by reference, so answers and block sizes draw from one generator; it
            // outlives each Stream.
            run.turn->answer = [&random](std::size_t) -> float {
                switch (random() % 4) {
                    case 0:
                        return 0.2f;
                    case 1:
                        return 0.9f;
                    case 2:
                        return std::numeric_limits<float>::quiet_NaN();
                    default:
                        throw std::runtime_error("no answer");
                }
            };
        }
        // Blocks of any size, not just whole chunks.
        std::vector<VADEvent> events;
        std::size_t fed = 0;
        // Stopping 100 samples short leaves a last chunk of 412 samples for the flush to pad.
        const std::size_t total = script.size() * 512 - 100;
        while (fed < total) {
            // A block of 1 to 3000 samples may complete no chunk or several, so one process call
            // can return events from more than one chunk.
            const std::size_t count = std::min<std::size_t>(total - fed, 1 + random() % 3000);
            std::vector<float> block(count);
            for (std::size_t k = 0; k < count; ++k) block[k] = static_cast<float>(fed + k);
            for (VADEvent& e : run.processor->process(block)) events.push_back(e);
            fed += count;
        }
        for (VADEvent& e : run.processor->flush()) events.push_back(e);

        // Holds the start time of the region now open. A second start before an end, or an end
        // without a start, stops the test.
        std::optional<float> open;
        for (const VADEvent& e : events) {
            if (auto* s = std::get_if<SpeechStarted>(&e)) {
                ASSERT_FALSE(open) << "trial " << trial;
                open = s->time;
            } else {
                const auto& end = std::get<SpeechEnded>(e);
                ASSERT_TRUE(open) << "trial " << trial;
                EXPECT_EQ(end.segment.startTime, *open);
                EXPECT_GE(end.segment.endTime, end.segment.startTime);
                open.reset();
            }
        }
        // After the flush no region may be left open, whatever state the stream stopped in.
        EXPECT_FALSE(open);
        if (!run.turn) continue;
        for (const std::vector<float>& audio : run.turn->asked) {
            ASSERT_FALSE(audio.empty());
            // However long a turn is held, a query gets at most 8 s of audio, 128000 samples.
            EXPECT_LE(audio.size(), 8u * 16000);
            // Contiguous audio ending with the chunk that asked.
            EXPECT_EQ(audio.back() - audio.front(), static_cast<float>(audio.size() - 1));
            // Samples hold their index, so the last one plus 1 is the number of samples consumed,
            // which must be a whole number of chunks even though the blocks were not.
            EXPECT_EQ(static_cast<std::int64_t>(audio.back() + 1) % 512, 0);
        }
    }
}

}  // namespace
}  // namespace ZadidiRIR
