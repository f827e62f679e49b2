/*
 * Feeds a segmenter audio and speech events and checks which stretches it cuts out, why, and with
 * which samples. In many tests each sample holds its own index, so the first and last value of a
 * segment show exactly where it was taken from: at 16000 samples a second, 12800 means 0.8 s. A
 * segment's span is the speech itself, while its samples may reach 0.2 s further on either side.
 * Speech starts and ends arrive through handle(), over-long regions are cut while append() runs,
 * and finish() flushes what is still open.
 */
#include "OrvoPipeline/Segmenter.h"

#include "Log/Log.h"

#include "AudioUnits.h"
#include "SampleRamps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

using namespace OrvoPipeline;
using orvo_test::indexed;
using orvo_test::rate;
using OrvoDomain::SplitReason;
using OrvoDomain::TimeSpan;
using OrvoDomain::Track;

namespace {

// With no region open, append() has nothing to cut and must return no segments, however much audio
// it gets.
Segmenter withIndexedAudio(double seconds) {
    Segmenter s(Track::others, {}, rate);
    EXPECT_TRUE(s.append(indexed(0, static_cast<std::int64_t>(seconds * rate))).empty());
    return s;
}

VADEvent ended(double start, double end) {
    return VADEvent::speechEnded(TimeSpan{start, end});
}

}  // namespace

TEST(Segmenter, SpeechEndWithoutOpenRegionPadsButNotBeforeTheLastEnd) {
    auto s = withIndexedAudio(3);
    auto first = s.handle({ended(1.0, 2.0)});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].span, (TimeSpan{1.0, 2.0}));
    EXPECT_EQ(first[0].splitReason, SplitReason::vad);
    EXPECT_EQ(first[0].track, Track::others);
    EXPECT_EQ(first[0].samples.front(), 12800);  // 0.8 s
    // Padding of 0.2 s on both sides makes 0.8 to 2.2 s, and 1.4 s × 16000 = 22400 samples; the
    // span stays unpadded.
    EXPECT_EQ(first[0].samples.size(), 22400u);  // to 2.2 s

    auto second = s.handle({ended(1.5, 2.5)});
    ASSERT_EQ(second.size(), 1u);
    // The event starts at 1.5 s, but audio up to 2.0 s already belongs to the first segment, so
    // the span begins there.
    EXPECT_EQ(second[0].span, (TimeSpan{2.0, 2.5}));
    EXPECT_EQ(second[0].samples.front(), 32000);  // padding clipped at the last end
}

TEST(Segmenter, SpeechStartRules) {
    auto s = withIndexedAudio(4);
    s.handle({VADEvent::speechStarted(1.0), VADEvent::speechStarted(1.5), ended(1.2, 2.0)});
    // The second start was ignored: the region kept its start.
    auto early = s.handle({VADEvent::speechStarted(1.0)});
    EXPECT_TRUE(early.empty());
    // A minimum length of 0 asks for the open region however short it is.
    auto open = s.openRegion(0);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->span.start, 2.0);  // a start before the last end opens at it
    EXPECT_EQ(open->samples.front(), 32000);
    EXPECT_EQ(open->splitReason, SplitReason::flush);
}

TEST(Segmenter, VadSegmentSpansTheOpenRegionWithPadding) {
    auto s = withIndexedAudio(2);
    s.handle({VADEvent::speechStarted(0.5)});
    auto out = s.handle({ended(0.6, 1.9)});
    ASSERT_EQ(out.size(), 1u);
    // The region's own start of 0.5 s wins over the 0.6 s named by the end event.
    EXPECT_EQ(out[0].span, (TimeSpan{0.5, 1.9}));
    EXPECT_EQ(out[0].samples.front(), 4800);  // 0.3 s
    // Padding would reach 2.1 s, but only 32000 samples have arrived.
    EXPECT_EQ(out[0].samples.back(), 31999);  // trailing padding stops at now (2.0 s)
}

TEST(Segmenter, TinyRegionsAreDroppedAndCloseTheRegion) {
    auto s = withIndexedAudio(2);
    struct Case {
        double start, end;
        std::size_t segments;
    };
    // Lengths of 0, about 7.8 and 10 ms are dropped, about 23.4 ms is kept. The speech alone is
    // measured, since padding would lift each case far above these values.
    for (const Case c : {Case{0.5, 0.5, 0}, Case{0.5, 0.5078125, 0}, Case{0.0, 0.01, 0},
                         Case{1.0, 1.0234375, 1}}) {
        Segmenter fresh = withIndexedAudio(2);
        fresh.handle({VADEvent::speechStarted(c.start)});
        EXPECT_EQ(fresh.handle({ended(c.start, c.end)}).size(), c.segments) << c.end;
        EXPECT_FALSE(fresh.openRegion(0));
    }
}

TEST(Segmenter, LongRegionIsCutAtTheQuietestFrameBeforeTheLimit) {
    Segmenter s(Track::me, {}, rate);
    s.handle({VADEvent::speechStarted(0)});
    std::vector<float> audio(20 * 16000, 0.5f);
    // One frame is 320 samples (20 ms). The search starts at 12 s, sample 192000, so this stretch
    // is exactly its frame 75.
    std::fill(audio.begin() + 216000, audio.begin() + 216320, 0.0f);  // quiet frame at 13.5 s
    std::vector<OrvoDomain::AudioSegment> cuts;
    for (int second = 0; second < 20; ++second) {
        auto out = s.append(std::span<const float>(audio).subspan(second * 16000, 16000));
        cuts.insert(cuts.end(), out.begin(), out.end());
        // After chunk 14 the region is exactly 15 s long and still whole; only audio beyond the
        // limit triggers the cut.
        if (second < 15) {
            EXPECT_TRUE(out.empty());
        }
    }
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].splitReason, SplitReason::maxLength);
    EXPECT_DOUBLE_EQ(cuts[0].span.start, 0);
    // The cut falls in the middle of the quiet frame: (216000 + 160) / 16000 = 13.51.
    EXPECT_DOUBLE_EQ(cuts[0].span.end, 13.51);
    EXPECT_EQ(cuts[0].samples.size(), 216160u);

    auto rest = s.handle({ended(0, 20)});
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_DOUBLE_EQ(rest[0].span.start, 13.51);
    // A length cut gets no padding on either side, so the two pieces share no sample and lose
    // none.
    EXPECT_EQ(rest[0].samples.size(), 320000u - 216160u);  // starts exactly at the cut
}

TEST(Segmenter, OneLongChunkYieldsEverySplitAndTiesPickTheEarliestFrame) {
    Segmenter s(Track::me, {}, rate);
    s.handle({VADEvent::speechStarted(0)});
    auto cuts = s.append(std::vector<float>(40 * 16000, 0.0f));
    // The cuts fall at about 12.01, 24.02 and 36.03 s; the remaining 4 s or so are below the limit
    // and stay open.
    ASSERT_EQ(cuts.size(), 3u);
    // Each search starts at the truncated sample index of start + 12 s; in
    // silence the first frame of it wins, and the cut is its middle.
    double start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(cuts[i].span.start, start);
        // 160 is half a frame. The truncation matters because the product can land just below a
        // whole sample.
        const double expected = (std::trunc((start + 12) * rate) + 160) / rate;
        EXPECT_DOUBLE_EQ(cuts[i].span.end, expected);
        start = cuts[i].span.end;
    }
    EXPECT_DOUBLE_EQ(cuts[0].span.end, 12.01);
}

TEST(Segmenter, SearchWindowShorterThanAFrameCutsAtTheLimit) {
    Segmenter::Config config;
    config.frame = 1.0;
    // No whole 1 s frame fits into the last 0.5 s, so there is no quietest frame to pick and the
    // cut falls at 15 s.
    config.splitSearchWindow = 0.5;
    Segmenter s(Track::me, config, rate);
    s.handle({VADEvent::speechStarted(0)});
    auto cuts = s.append(std::vector<float>(16 * 16000, 0.1f));
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_DOUBLE_EQ(cuts[0].span.end, 15.0);
}

TEST(Segmenter, FinishFlushesTheOpenRegionWithoutTrailingPadding) {
    auto idle = withIndexedAudio(1);
    EXPECT_TRUE(idle.finish().empty());

    auto s = withIndexedAudio(1);
    s.handle({VADEvent::speechStarted(0.5)});
    s.append(indexed(16000, 8000));
    auto out = s.finish();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].splitReason, SplitReason::flush);
    // The region ends at the last audio received, 16000 + 8000 samples or 1.5 s.
    EXPECT_EQ(out[0].span, (TimeSpan{0.5, 1.5}));
    EXPECT_EQ(out[0].samples.front(), 4800);
    EXPECT_EQ(out[0].samples.back(), 23999);
    EXPECT_FALSE(s.openRegion(0));
    EXPECT_TRUE(s.finish().empty());

    auto tiny = withIndexedAudio(1);
    // Only 5 ms of speech lie between this start and the end of the audio, too little for a
    // segment.
    tiny.handle({VADEvent::speechStarted(0.995)});
    EXPECT_TRUE(tiny.finish().empty());
}

TEST(Segmenter, OpenRegionIsInclusiveAndChangesNothing) {
    auto s = withIndexedAudio(2);
    s.handle({VADEvent::speechStarted(1.5)});
    // The region runs from 1.5 to 2.0 s. Its unpadded 0.5 s is compared; with padding it would
    // pass this limit too.
    EXPECT_FALSE(s.openRegion(0.5000001));
    auto a = s.openRegion(0.5);
    auto b = s.openRegion(0.5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->span, b->span);
    EXPECT_EQ(a->samples, b->samples);
    EXPECT_EQ(a->samples.front(), 20800);  // padded start, 1.3 s
    // Had openRegion() closed or consumed the region, nothing would be left to flush.
    EXPECT_EQ(s.finish().size(), 1u);
}

TEST(Segmenter, EventsOlderThanTheRetainedAudioGetWhatIsLeft) {
    Segmenter s(Track::me, {}, rate);
    for (int second = 0; second < 30; ++second) s.append(indexed(second * 16000, 16000));
    auto out = s.handle({ended(0, 5), ended(26, 27)});
    ASSERT_EQ(out.size(), 2u);
    // A segment is still returned when its audio is gone, so callers must cope with empty samples.
    EXPECT_TRUE(out[0].samples.empty());  // long since trimmed
    // 26 s less 0.2 s of padding is 25.8 s, sample 412800, which is still retained.
    EXPECT_EQ(out[1].samples.front(), 412800);
    EXPECT_EQ(out[1].samples.size(), 22400u);
}

TEST(Segmenter, EventAheadOfTheAudioDoesNotBreakTrimming) {
    Segmenter s(Track::me, {}, rate);
    s.append(indexed(0, 16000));
    s.handle({VADEvent::speechStarted(100)});
    // Trimming runs here while the open region starts at 100 s, far past the 2 s of audio held.
    s.append(indexed(16000, 16000));
    EXPECT_TRUE(s.finish().empty());
    // This event still yields a segment, so the abandoned region did not leave 100 s behind as the
    // last end, which would have clipped it away.
    auto later = s.handle({ended(1.5, 1.8)});
    ASSERT_EQ(later.size(), 1u);
}

TEST(Segmenter, UnusableEventTimesAreDroppedCountedAndLoggedOnce) {
    std::mutex m;
    std::vector<platform::LogRecord> records;
    platform::setLogSink([&](const platform::LogRecord& r) {
        std::lock_guard lock(m);
        records.push_back(r);
    });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto s = withIndexedAudio(2);
    // Dropped are both events with NaN, the infinite end and the finite but huge pair. The valid
    // start and end among them still form one segment.
    auto out = s.handle({VADEvent::speechStarted(nan), ended(0.5, inf), ended(1e300, 1e301),
                         VADEvent::speechStarted(0.5), ended(nan, 1.0), ended(0.5, 1.0)});
    // The sink refers to the local mutex and vector, so it is removed before they go out of scope.
    platform::setLogSink({});
    EXPECT_EQ(s.droppedEvents(), 4);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].span, (TimeSpan{0.5, 1.0}));
    std::lock_guard lock(m);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, platform::LogLevel::error);
}

TEST(SegmenterDeathTest, SearchWindowMustBeShorterThanTheMaximum) {
    Segmenter::Config config;
    // Equal lengths are already refused: the search would then begin at the region's own start.
    config.splitSearchWindow = config.maxSegment;
    EXPECT_DEATH(Segmenter(Track::me, config, rate), "splitSearchWindow");
}
