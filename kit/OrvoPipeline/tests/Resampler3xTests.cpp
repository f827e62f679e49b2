/*
 * Tests conversion between 16 and 48 kHz by a 127-tap low-pass filter, from the taps themselves up
 * to whole signals. The filter tests check symmetry, gain and stop band, on which the later delay
 * and level checks rest. The streaming tests feed one object block by block and require the same
 * floats as a single call, since history and phase carry over between calls; a direct, slow
 * version of the sums serves as the reference. The block tests cover the static functions, whose
 * output is aligned with the input instead of delayed.
 */
#include "OrvoPipeline/Resampler3x.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

namespace OrvoPipeline {
namespace {

using Direction = Resampler3x::Direction;

std::vector<float> tone(std::size_t count, double hertz, double rate, double amplitude = 0.5) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Computed in double and narrowed once at the end, so errors do not build up along the
        // signal.
        samples[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * hertz * i / rate));
    }
    return samples;
}

std::vector<float> concat(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> joined(a);
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

TEST(Resampler3xFilter, TapsAreSymmetricAndSumToOne) {
    const auto& h = Resampler3x::filter();
    for (int i = 0; i < Resampler3x::taps; ++i) {
        // Exact symmetry delays all frequencies alike, by (127 - 1) / 2 = 63 samples at 48 kHz.
        // The delay and alignment tests below depend on it.
        EXPECT_EQ(h[i], h[Resampler3x::taps - 1 - i]) << "tap " << i;
    }
    const double sum = std::accumulate(h.begin(), h.end(), 0.0);
    EXPECT_NEAR(sum, 1.0, 1e-6);
    // The middle tap lies close to 2 x 7600 / 48000 = 0.31667, the centre value of an ideal
    // low-pass that cuts off at 7600 Hz.
    EXPECT_NEAR(h[63], 0.316672, 1e-6);
    EXPECT_NEAR(h[0], h[126], 0.0);
    // The end taps carry the window's edge value: small but not zero.
    EXPECT_GT(std::abs(h[0]), 0.0f);
    EXPECT_LT(std::abs(h[0]), 1e-3f);
}

TEST(Resampler3xFilter, EachPolyphaseBranchSumsToAThird) {
    const auto& h = Resampler3x::filter();
    for (int branch = 0; branch < 3; ++branch) {
        double sum = 0.0;
        // Going up, two of every three inputs to the filter are stuffed zeros, so an output uses
        // only every third tap: 43 taps for branch 0 and 42 for each of the others. If the three
        // sums differed, a constant input would come out with a ripple that repeats every three
        // samples.
        for (int j = branch; j < Resampler3x::taps; j += 3) sum += h[j];
        EXPECT_NEAR(sum, 1.0 / 3.0, 2e-5) << "branch " << branch;
    }
}

TEST(Resampler3xFilter, StopsAliasesAndPassesSpeech) {
    // Magnitude response of the taps at 48 kHz.
    auto gainDB = [](double hertz) {
        const auto& h = Resampler3x::filter();
        double re = 0, im = 0;
        for (int j = 0; j < Resampler3x::taps; ++j) {
            // The phase advance of tap j at this frequency; the loop sums the taps' Fourier
            // transform at a single point.
            const double w = 2.0 * std::numbers::pi * hertz / 48000.0 * j;
            re += h[j] * std::cos(w);
            im -= h[j] * std::sin(w);
        }
        return 20.0 * std::log10(std::hypot(re, im));
    };
    EXPECT_NEAR(gainDB(1000), 0.0, 0.01);
    EXPECT_NEAR(gainDB(4000), 0.0, 0.01);
    // The cutoff itself sits at half amplitude, 20 log10(0.5) = -6.02 dB.
    EXPECT_NEAR(gainDB(7600), -6.0, 0.2);
    // Audio at 16 kHz can hold nothing above 8000 Hz. What the filter let through beyond that
    // would fold back into the band going down, or remain as a mirror image going up.
    for (double hertz : {8500.0, 10000.0, 16000.0, 20000.0, 24000.0}) {
        EXPECT_LT(gainDB(hertz), -60.0) << hertz << " Hz";
    }
}

TEST(Resampler3xStreaming, SplitCallsEqualOneCall) {
    const std::vector<float> input = tone(12, 440, 16000);
    // Five samples are no multiple of three, so going down the second call starts in the middle of
    // a group: positions 0 and 3 were kept, position 5 must be skipped and position 6 kept.
    const std::vector<float> first(input.begin(), input.begin() + 5);
    const std::vector<float> second(input.begin() + 5, input.end());

    for (Direction direction : {Direction::up, Direction::down}) {
        // Going down the same twelve samples stand for 48 kHz input.
        Resampler3x whole(direction);
        const std::vector<float> once = whole.process(input);

        Resampler3x split(direction);
        // The first call needs its own statement. Both calls change the resampler, and C++ does
        // not fix the order in which concat's arguments are evaluated.
        const std::vector<float> head = split.process(first);
        const std::vector<float> parts = concat(head, split.process(second));
        // Compared without a tolerance: splitting the input must not even change the order in
        // which the products are added up.
        EXPECT_EQ(parts, once) << (direction == Direction::up ? "up" : "down");
    }
    Resampler3x up(Direction::up);
    EXPECT_EQ(up.process(input).size(), 36u);
}

TEST(Resampler3xStreaming, ManyUnevenBlocksEqualOneCall) {
    const std::vector<float> input = tone(3000, 997, 48000);
    for (Direction direction : {Direction::up, Direction::down}) {
        Resampler3x whole(direction);
        const std::vector<float> once = whole.process(input);
        Resampler3x split(direction);
        std::vector<float> parts;
        std::size_t at = 0;
        // Sizes run 1, 2, ... 17 and start over, so blocks begin at varying phases and are much
        // shorter than the filter.
        for (std::size_t size = 1; at < input.size(); size = size % 17 + 1) {
            // The last block is cut to what is left of the input.
            const std::size_t take = std::min(size, input.size() - at);
            const std::vector<float> block(input.begin() + at, input.begin() + at + take);
            parts = concat(parts, split.process(block));
            at += take;
        }
        EXPECT_EQ(parts, once);
    }
}

TEST(Resampler3xStreaming, DownCarriesItsPhaseAcrossCalls) {
    // A ramp shows which input positions the kept outputs came from.
    std::vector<float> ramp(200);
    // Starts at 1, not 0, so that the first sample differs from the zeros in the initial history.
    std::iota(ramp.begin(), ramp.end(), 1.0f);
    Resampler3x reference(Direction::down);
    const std::vector<float> expected = reference.process(ramp);  // positions 0, 3, 6, ...

    Resampler3x down(Direction::down);
    const std::vector<float> a = down.process(std::span(ramp).subspan(0, 4));
    ASSERT_EQ(a.size(), 2u);  // positions 0 and 3, phase now 1
    EXPECT_EQ(a[0], expected[0]);
    EXPECT_EQ(a[1], expected[1]);
    // These are positions 4 and 5, the two between kept outputs. They yield nothing but must still
    // enter the history and advance the phase.
    EXPECT_TRUE(down.process(std::span(ramp).subspan(4, 2)).empty());  // phase back at 0
    const std::vector<float> c = down.process(std::span(ramp).subspan(6, 1));
    ASSERT_EQ(c.size(), 1u);
    // Position 6 comes out as the third output of the single call, which holds only if the two
    // silent samples before it were remembered.
    EXPECT_EQ(c[0], expected[2]);
}

// The conversions written out as directly as they are defined: the whole
// zero-stuffed (or plain) signal, one float32 sum per output, taps ascending.
class DirectResampler {
  public:
    explicit DirectResampler(Direction direction) : direction_(direction) {}

    std::vector<float> process(const std::vector<float>& samples) {
        const auto& h = Resampler3x::filter();
        // The buffer starts with the 126 samples before this block, so working[126] is the first
        // new one and even the oldest tap, 126, has something to read.
        std::vector<float> working = history_;
        std::vector<float> output;
        if (direction_ == Direction::up) {
            // Each sample is followed by two zeros, which spreads its level over three outputs;
            // the factor 3 makes up for that.
            for (float x : samples) working.insert(working.end(), {3.0f * x, 0.0f, 0.0f});
            for (std::size_t k = 0; k < 3 * samples.size(); ++k) {
                float acc = 0.0f;
                // Real samples sit at multiples of three in the buffer, history included, so only
                // taps with j % 3 == k % 3 meet one. For k = 4 the first is j = 1, which reads
                // working[129], the second new sample. The order of the additions matters, since
                // float sums depend on it.
                for (std::size_t j = k % 3; j < 127; j += 3) acc += h[j] * working[126 + k - j];
                output.push_back(acc);
            }
        } else {
            working.insert(working.end(), samples.begin(), samples.end());
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const int current = phase_;
                // The phase moves on for skipped samples too and is kept between calls, so every
                // third sample of the whole stream is used, however it is cut into blocks.
                phase_ = (phase_ + 1) % 3;
                if (current != 0) continue;
                float acc = 0.0f;
                for (std::size_t j = 0; j < 127; ++j) acc += h[j] * working[126 + i - j];
                output.push_back(acc);
            }
        }
        // Keeps the last 126 entries, one fewer than the taps. The buffer is never shorter than
        // that, since it began with as many, so a block of one sample going down leaves 125 old
        // entries and one new. Going up, the stuffed zeros are kept as well.
        history_.assign(working.end() - 126, working.end());
        return output;
    }

  private:
    Direction direction_;
    std::vector<float> history_ = std::vector<float>(126, 0.0f);
    int phase_ = 0;
};

TEST(Resampler3xStreaming, EqualsTheDirectSumsBitForBit) {
    // Noise at full scale, blocks of every size from 1 to 37 samples (shorter
    // and longer than the history and than a group of outputs) and the
    // capture's 320, so every path through the conversions is compared.
    std::mt19937 generator(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> input(6000);
    for (float& x : input) x = noise(generator);
    for (Direction direction : {Direction::up, Direction::down}) {
        Resampler3x fast(direction);
        DirectResampler direct(direction);
        std::size_t at = 0;
        // Sizes rise from 1 to 37, then comes 320. As 320 % 37 + 1 = 25, they continue with 25 to
        // 37 and 320 again until the input is used up.
        for (std::size_t size = 1; at < input.size(); size = size == 37 ? 320 : size % 37 + 1) {
            const std::size_t take = std::min(size, input.size() - at);
            const std::vector<float> block(input.begin() + at, input.begin() + at + take);
            const std::vector<float> expected = direct.process(block);
            const std::vector<float> actual = fast.process(block);
            // Stops the test on a difference in length, because the loop below indexes both
            // vectors by the expected size.
            ASSERT_EQ(actual.size(), expected.size()) << "block at " << at;
            for (std::size_t k = 0; k < expected.size(); ++k) {
                // Bit patterns, so that even the sign of a zero must agree.
                ASSERT_EQ(std::bit_cast<std::uint32_t>(actual[k]),
                          std::bit_cast<std::uint32_t>(expected[k]))
                    << (direction == Direction::up ? "up" : "down") << ", block at " << at
                    << ", output " << k;
            }
            at += take;
        }
    }
}

TEST(Resampler3xStreaming, EmptyInputChangesNothing) {
    for (Direction direction : {Direction::up, Direction::down}) {
        const std::vector<float> input = tone(50, 300, 16000);
        Resampler3x plain(direction);
        const std::vector<float> expected = plain.process(input);
        Resampler3x touched(direction);
        // The empty call comes first, so any change it made to history or phase would show in the
        // comparison that follows.
        EXPECT_TRUE(touched.process({}).empty());
        EXPECT_EQ(touched.process(input), expected);
        EXPECT_EQ(touched.direction(), direction);
    }
}

TEST(Resampler3xStreaming, DcSettlesToUnityOnEveryPhase) {
    Resampler3x up(Direction::up);
    const std::vector<float> output = up.process(std::vector<float>(200, 1.0f));
    ASSERT_EQ(output.size(), 600u);
    // The first 126 outputs still reach back into the zero history. From there on all taps see
    // ones, and each output is three times a branch sum of one third.
    for (std::size_t k = 126; k < output.size(); ++k) {
        EXPECT_NEAR(output[k], 1.0f, 2e-5) << "sample " << k;
    }
}

TEST(Resampler3xStreaming, UpDelaysByTheFilterGroupDelay) {
    // A 16 kHz impulse at sample 10 peaks at 48 kHz sample 30 + 63.
    std::vector<float> impulse(64, 0.0f);
    impulse[10] = 1.0f;
    Resampler3x up(Direction::up);
    const std::vector<float> output = up.process(impulse);
    const auto peak = std::max_element(output.begin(), output.end(),
                                       [](float a, float b) { return std::abs(a) < std::abs(b); });
    // Sample 10 lands at 3 x 10 = 30 after zero stuffing, and the centre tap adds 63, so the peak
    // is at 93.
    EXPECT_EQ(peak - output.begin(), 30 + Resampler3x::delay48k);
}

TEST(Resampler3xBlock, OutputLengths) {
    struct Case {
        bool up;
        std::size_t in, out;
    };
    // Going up gives three outputs for each input. Going down keeps the first sample of each group
    // of three, so a partial group still counts: 481 gives 161, and both 1 and 2 give 1.
    for (const Case& c :
         {Case{true, 160, 480}, Case{true, 1, 3}, Case{true, 0, 0}, Case{false, 480, 160},
          Case{false, 481, 161}, Case{false, 1, 1}, Case{false, 2, 1}, Case{false, 0, 0}}) {
        const std::vector<float> input(c.in, 0.25f);
        const std::vector<float> output =
            c.up ? Resampler3x::upsampleBlock(input) : Resampler3x::downsampleBlock(input);
        EXPECT_EQ(output.size(), c.out) << (c.up ? "up " : "down ") << c.in;
    }
}

TEST(Resampler3xBlock, RoundTripOfAToneIsTransparentAwayFromTheEdges) {
    const std::vector<float> x = tone(1600, 1000, 16000);
    const std::vector<float> up = Resampler3x::upsampleBlock(x);
    const std::vector<float> back = Resampler3x::downsampleBlock(up);
    ASSERT_EQ(back.size(), x.size());
    // Each pass reaches 63 samples to either side at 48 kHz, or 21 at 16 kHz. Two passes make 42,
    // and nearer to the ends the filters run past the signal.
    for (std::size_t i = 42; i + 42 < x.size(); ++i) {
        EXPECT_NEAR(back[i], x[i], 1e-4) << "sample " << i;
    }
    // The upsampled block is aligned with its input: every third sample is x.
    const std::vector<float> upTone = tone(4800, 1000, 48000);
    // 126 samples at 48 kHz are the same 42 samples at 16 kHz. Comparing with a tone made directly
    // at 48 kHz checks the samples in between as well.
    for (std::size_t k = 126; k + 126 < up.size(); ++k) {
        EXPECT_NEAR(up[k], upTone[k], 1e-4) << "sample " << k;
    }
}

}  // namespace
}  // namespace OrvoPipeline
