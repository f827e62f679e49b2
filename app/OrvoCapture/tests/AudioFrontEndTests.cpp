/*
 * Checks that a gated canceller gives back echo-cancelled samples while its gate is open and raw
 * microphone samples while it is closed, with the same delay either way. A fake canceller with a
 * known latency and a simple subtraction makes each expected output computable by hand. The tests
 * set the gate's flags, feed microphone and reference blocks through the wrapper, then flush it.
 * Along the way they compare the output, the count of samples still pending and the notes left on
 * the gate.
 */
#include "OrvoCapture/AudioFrontEnd.h"

#include <gtest/gtest.h>

#include <deque>
#include <numeric>
#include <stdexcept>

namespace OrvoCapture {
namespace {

// A canceller with a fixed latency that subtracts half the reference: its
// output is told apart from the raw microphone, and it holds `latency`
// samples back until flushed, plus `flushExtra` samples of its own tail.
class DelayCanceller final : public OrvoPipeline::EchoCanceller {
  public:
    DelayCanceller(std::size_t latency, std::size_t flushExtra = 0)
        : latency_(latency), flushExtra_(flushExtra) {}

    std::vector<float> process(std::span<const float> microphone,
                               std::span<const float> reference) override {
        for (std::size_t i = 0; i < microphone.size(); ++i) {
            // The loop runs over the microphone's length, so the reference must be at least as
            // long.
            held_.push_back(microphone[i] - 0.5f * reference[i]);
        }
        // Like the real canceller, a failed call keeps the frames it took.
        if (failNext) {
            // Cleared before the throw, so just one call fails and the next one runs normally.
            failNext = false;
            throw std::runtime_error("canceller failed");
        }
        std::vector<float> out;
        // With latency 3, five samples in give two out and leave three held.
        while (held_.size() > latency_) {
            out.push_back(held_.front());
            held_.pop_front();
        }
        return out;
    }
    std::vector<float> flush() override {
        std::vector<float> out(held_.begin(), held_.end());
        held_.clear();
        // The constant 0.25 is neither a ramp value nor zero, so this tail can be recognised in a
        // result.
        out.insert(out.end(), flushExtra_, 0.25f);
        return out;
    }

    bool failNext = false;

  private:
    std::size_t latency_;
    std::size_t flushExtra_;
    std::deque<float> held_;
};

// Consecutive whole numbers, exact as floats at these sizes: a lost, repeated or swapped sample
// breaks the sequence.
std::vector<float> ramp(std::size_t n, float from) {
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), from);
    return v;
}

std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Gated {
    std::shared_ptr<DelayCanceller> inner;
    std::shared_ptr<EchoReferenceGate> gate = std::make_shared<EchoReferenceGate>();
    // Declared after `inner` and `gate` because members are initialised in declaration order and
    // this one is built from both.
    GatedEchoCanceller canceller;

    explicit Gated(std::size_t latency, std::size_t flushExtra = 0)
        : inner(std::make_shared<DelayCanceller>(latency, flushExtra)), canceller(inner, gate) {}
};

TEST(EchoReferenceGate, FlagsAreSetOneByOneAndOpenOnlyTogether) {
    EchoReferenceGate gate;
    EXPECT_TRUE(gate.isOpen());
    gate.set(false, std::nullopt);
    EXPECT_FALSE(gate.isOpen());
    gate.set(std::nullopt, false);
    // The second flag is still false, so raising the first must not open the gate; an empty
    // optional leaves its flag as it was.
    gate.set(true, std::nullopt);
    EXPECT_FALSE(gate.isOpen());
    gate.set(std::nullopt, true);
    EXPECT_TRUE(gate.isOpen());
    gate.set(std::nullopt, std::nullopt);
    EXPECT_TRUE(gate.isOpen());
    EXPECT_TRUE(gate.notes().empty());
}

TEST(GatedEchoCanceller, OpenGatePassesTheCancellerOutputAndKeepsItsLatency) {
    Gated g(3);
    const auto mic = ramp(5, 1);
    // Half of 2 is subtracted, so the microphone's 1 to 5 becomes 0 to 4: two samples come out and
    // three wait for the flush.
    const std::vector<float> ref(5, 2.0f);
    const auto out = g.canceller.process(mic, ref);
    EXPECT_EQ(out, (std::vector<float>{0, 1}));  // 1 - 1, 2 - 1
    EXPECT_EQ(g.canceller.pendingSamples(), 3u);
    EXPECT_EQ(g.canceller.flush(), (std::vector<float>{2, 3, 4}));
    EXPECT_EQ(g.canceller.pendingSamples(), 0u);
    EXPECT_TRUE(g.gate->notes().empty());
}

TEST(GatedEchoCanceller, ClosedGateGivesTheRawMicrophoneWithTheCancellersTiming) {
    struct Case {
        const char* name;
        bool enabled;
        bool systemAudio;
        bool note;
    };
    const Case cases[] = {
        {"no reference while cancellation is wanted", true, false, true},
        {"cancellation switched off by the user", false, true, false},
        {"both off", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gated g(4);
        g.gate->set(c.enabled, c.systemAudio);
        const auto first = ramp(6, 10);
        const auto second = ramp(6, 20);
        // Half of 8 would lower a sample by 4, so cancelled output could not pass for raw.
        const std::vector<float> ref(6, 8.0f);
        // Nothing comes out of the canceller yet: no output, no flag.
        EXPECT_TRUE(
            g.canceller.process(std::span(first).first(3), std::span(ref).first(3)).empty());
        EXPECT_TRUE(g.gate->notes().empty());
        // Six samples are now in against a latency of 4, so two come out here, six with the next
        // block and the last four on flush.
        auto out = g.canceller.process(std::span(first).subspan(3), std::span(ref).first(3));
        out = concat(out, g.canceller.process(second, ref));
        out = concat(out, g.canceller.flush());
        EXPECT_EQ(out, concat(first, second));
        EXPECT_EQ(g.canceller.pendingSamples(), 0u);
        // Several calls gave raw output, yet the note is expected once, and only where
        // cancellation is enabled without system audio.
        EXPECT_EQ(g.gate->notes(), c.note ? std::vector<std::string>{EchoReferenceGate::pausedNote}
                                          : std::vector<std::string>{});
    }
}

TEST(GatedEchoCanceller, ThePauseNoteStaysOnceTheReferenceReturns) {
    Gated g(0);
    g.gate->set(std::nullopt, false);
    EXPECT_EQ(g.canceller.process(ramp(2, 1), std::vector<float>(2, 2.0f)), ramp(2, 1));
    g.gate->set(std::nullopt, true);
    // The same input now gives 0 and 1 instead of 1 and 2, which shows that cancelling resumed at
    // once.
    EXPECT_EQ(g.canceller.process(ramp(2, 1), std::vector<float>(2, 2.0f)),
              (std::vector<float>{0, 1}));
    EXPECT_EQ(g.gate->notes(), std::vector<std::string>{EchoReferenceGate::pausedNote});
}

TEST(GatedEchoCanceller, ATailLongerThanTheCapturedSamplesEndsInZeros) {
    Gated g(2, 3);
    g.gate->set(std::nullopt, false);
    // A silent reference makes raw and cancelled samples equal, so only the tail differs between
    // the closed and open cases.
    EXPECT_EQ(g.canceller.process(ramp(4, 1), std::vector<float>(4, 0.0f)), ramp(2, 1));
    // The canceller's own tail of three samples has no microphone behind it.
    EXPECT_EQ(g.canceller.flush(), (std::vector<float>{3, 4, 0, 0, 0}));
    EXPECT_EQ(g.canceller.pendingSamples(), 0u);

    // Open, the tail is the canceller's.
    Gated open(1, 2);
    EXPECT_EQ(open.canceller.process(ramp(2, 1), std::vector<float>(2, 0.0f)), ramp(1, 1));
    EXPECT_EQ(open.canceller.flush(), (std::vector<float>{2, 0.25f, 0.25f}));
}

TEST(GatedEchoCanceller, AFailingCancellerKeepsTheCapturedSamples) {
    Gated g(0);
    g.gate->set(std::nullopt, false);
    // The fake takes the three frames and then throws, so the wrapper must still count them as
    // pending although nothing came out.
    g.inner->failNext = true;
    EXPECT_THROW(g.canceller.process(ramp(3, 1), std::vector<float>(3, 0.0f)), std::runtime_error);
    EXPECT_EQ(g.canceller.pendingSamples(), 3u);
    EXPECT_TRUE(g.gate->notes().empty());
    // The canceller gives the failed call's frames with the next ones, and
    // the raw samples stay matched with them.
    EXPECT_EQ(g.canceller.process(ramp(2, 4), std::vector<float>(2, 0.0f)), ramp(5, 1));
    EXPECT_EQ(g.canceller.pendingSamples(), 0u);
}

}  // namespace
}  // namespace OrvoCapture
