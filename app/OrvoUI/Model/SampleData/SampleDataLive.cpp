/*
 * Supplies what a demo of a live meeting shows: summary cards, canned answers, banner texts,
 * speaker strips and waveform bars. The fixed tables sit in function-local statics, built on the
 * first call and returned by const reference, so later calls hand out the same object. Strips and
 * bars are computed instead: a seeded generator drives timeline, two fixed strips cache its
 * results, and waveform takes its speakers from the longer one. No clock or outside random source
 * enters, so a seed always gives the same picture. Citation ids and times are typed by hand and
 * have to agree between the tables.
 */
#include "OrvoUI/Model/SampleData/SampleDataLive.h"

#include "OrvoUI/Model/SampleData/SampleDataCites.h"

#include <array>
#include <cmath>

namespace OrvoUI::Model::SampleData {
using detail::cite;

namespace {

// Fills in the id, text and citation alone. liveSummary sets flags, owner and due text on the
// returned item, which is why items needing them get a named variable while the two topics are
// built in place.
LiveSummaryItem liveItem(const char* id, const char* text, Citation citation) {
    return LiveSummaryItem{id, text, std::move(citation)};
}

// The question comes from questionText, not from a literal, so an answer repeats the wording that
// belongs to its prompt.
Answer answer(Prompt prompt, const char* text, std::vector<Citation> cites) {
    Answer a;
    a.question = std::string(questionText(prompt));
    a.text = text;
    a.cites = std::move(cites);
    return a;
}

// The minimal-standard generator: each step multiplies the state by 16807
// modulo 2^31 - 1. The state stays below the modulus, so the product fits
// in 64 bits whatever seed it started from.
class MinimalStandard {
  public:
    // A prime, so multiplying by 16807 can never turn a nonzero state into 0.
    static constexpr std::int64_t modulus = 2147483647;

    // The first remainder is negative for a negative seed, hence the added modulus and the second
    // remainder: -1 becomes 2147483646, while 7 stays 7. A multiple of the modulus, 0 included,
    // gives state 0, and next() then stays at 0.
    explicit MinimalStandard(std::int64_t seed) : state_(((seed % modulus) + modulus) % modulus) {}

    // Advances first and returns the new state, so seed 7 yields 117649 and then 1977326743.
    std::int64_t next() {
        state_ = state_ * 16807 % modulus;
        return state_;
    }

    // The result is at least 0 and below 1 for a value taken from next(). It draws nothing itself:
    // 1977326743 gives about 0.92 however often it is asked.
    static double fraction(std::int64_t value) {
        return static_cast<double>(value) / static_cast<double>(modulus);
    }

  private:
    // Stays within 0 to modulus - 1; the bound on fraction(), and through it the speaker index in
    // timeline, rests on this.
    std::int64_t state_;
};

}  // namespace

// The lambda lets single items be adjusted before the sections are put together. The braced lists
// copy d1, d2 and the rest, so a flag set after that point would not reach the result.
const std::vector<LiveSummarySection>& liveSummary() {
    static const std::vector<LiveSummarySection> sections = [] {
        LiveSummaryItem d1 = liveItem("d1", "e-KYC moved to Phase 2", cite("l8", "12:41"));
        d1.isNew = true;
        LiveSummaryItem d2 =
            liveItem("d2", "Phase 1 = upload + manual review", cite("l8", "12:41"));
        d2.edited = true;
        d2.pinned = true;
        LiveSummaryItem q1 =
            liveItem("q1", "Max file size and accepted formats?", cite("l6", "12:15"));
        q1.isNew = true;
        LiveSummaryItem s1 = liveItem("s1", "Update BRD and send for review", cite("l9", "12:55"));
        // A speaker id, the same "me" that the strips use, not a display name.
        s1.ownerID = "me";
        s1.due = "Fri";
        LiveSummaryItem s2 =
            liveItem("s2", "Estimate vendor e-KYC API integration", cite("l7", "12:27"));
        s2.ownerID = "marek";
        return std::vector<LiveSummarySection>{
            {"topics",
             "Topics",
             Icon::topic,
             {liveItem("t1", "Self-service document upload", cite("l5", "12:04")),
              liveItem("t2", "e-KYC scope and vendor dependency", cite("l7", "12:27"))}},
            {"decisions", "Decisions", Icon::gavel, {d1, d2}},
            {"questions", "Open questions", Icon::help, {q1}},
            {"actions", "Action items", Icon::taskAlt, {s1, s2}},
        };
    }();
    return sections;
}

// The map key and the argument of answer() are written separately and must name the same prompt,
// or an answer would carry another prompt's question. As person has no entry, at() would throw for
// it; use find(). Citations follow the statements they back, not the clock: the sum answer cites
// 12:41 before 12:27.
const std::map<Prompt, Answer>& answers() {
    static const std::map<Prompt, Answer> byPrompt{
        {Prompt::miss,
         answer(
             Prompt::miss,
             "The client wants customers to upload loan documents directly in the app instead "
             "of visiting a branch. Marek flagged that the vendor e-KYC API needs about two "
             "sprints, so Zofia moved e-KYC to Phase 2. Phase 1 is upload plus manual review. "
             "You committed to updating the BRD and sending it for review by Friday.",
             {cite("l5", "12:04"), cite("l7", "12:27"), cite("l8", "12:41"), cite("l9", "12:55")})},
        {Prompt::sum,
         answer(Prompt::sum,
                "Scope for Phase 1 is now self-service document upload with manual review by "
                "back-office staff. e-KYC is deferred to Phase 2 because of a two-sprint vendor "
                "dependency, logged as a risk. One open question: file size limits and accepted "
                "formats.",
                {cite("l5", "12:04"), cite("l8", "12:41"), cite("l7", "12:27")})},
        {Prompt::oq,
         answer(Prompt::oq,
                "1. What is the maximum file size per document? 2. Which formats are accepted "
                "(PDF, JPG, PNG)? 3. Who in the back office owns manual review, and what is the "
                "SLA?",
                {cite("l6", "12:15"), cite("l3", "11:41")})},
        {Prompt::draft,
         answer(Prompt::draft,
                "Hi Thanh, thanks for today. To confirm: Phase 1 covers in-app document upload "
                "with manual review; e-KYC moves to Phase 2. I will send the updated BRD for "
                "review by Friday. Could you confirm the max file size and accepted formats?",
                {cite("l8", "12:41"), cite("l9", "12:55")})},
    };
    return byPrompt;
}

// Entries are typed in falling order of their time (12:58, 12:31, 11:50) and nothing sorts them,
// so a newer one goes on top. Cited times are plain strings here, each earlier than the time of
// its question.
const std::vector<HistoryAnswer>& answerHistory() {
    static const std::vector<HistoryAnswer> history{
        {"What did I miss (last 5 min)?",
         "12:58",
         "e-KYC moved to Phase 2; Phase 1 is upload + manual review. You owe the BRD by Friday.",
         {"12:27", "12:41", "12:55"}},
        {"What did Marek say about the vendor?",
         "12:31",
         "The vendor e-KYC API needs about two sprints; he wants it logged as a risk.",
         {"12:27"}},
        {"Summarize so far",
         "11:50",
         "Branch-based document checks take 3–5 days; the client wants self-service upload.",
         {"11:20", "11:48"}},
    };
    return history;
}

// Figures in the texts, such as 45 seconds or 1.4 GB, are literal words that follow no setting.
// std::nullopt in the fourth place means the banner offers no action. A kind listed twice would
// silently lose one of its texts, as the map keeps one entry per key.
const std::map<BannerKind, Banner>& banners() {
    using Tone = Banner::Tone;
    static const std::map<BannerKind, Banner> byKind{
        {BannerKind::echo,
         {Icon::headphones, "Echo detected",
          "Your mic is picking up the call audio, which can create duplicate lines. Use "
          "headphones, or switch to speaker mode.",
          "Use speaker mode", Tone::warn}},
        // System audio here is the sound server's monitor of the output, which
        // needs no permission: what goes wrong is the call playing elsewhere.
        {BannerKind::silent,
         {Icon::volumeOff, "“Others” has been silent for 45 seconds",
          "Zoom is active but no system audio is arriving. Check that the call plays through the "
          "sound output Orvo records.",
          "Open Sound Settings", Tone::danger}},
        {BannerKind::memory,
         {Icon::memory, "Memory pressure on this computer",
          "8 GB RAM is nearly full and transcription is falling behind. The Standard model uses "
          "1.4 GB instead of 3.2 GB.",
          "Switch to Standard", Tone::warn}},
        {BannerKind::long_,
         {Icon::segment, "Very long segment",
          "Speaker 3 has talked for 4 minutes without a pause. Orvo will split the line at the "
          "next sentence.",
          "Split now", Tone::info}},
        {BannerKind::offline,
         {Icon::wifiOff, "You’re offline",
          "Transcription keeps running on this computer. Live summary and questions are queued "
          "and will run when you’re back online.",
          std::nullopt, Tone::neutral}},
        {BannerKind::modelMissing,
         {Icon::download, "Speech model not installed",
          "Orvo transcribes on this computer and needs its speech files. Download them in "
          "Settings › Storage.",
          "Open Settings", Tone::warn}},
        {BannerKind::micDenied,
         {Icon::micOff, "Microphone access is off",
          "Allow Orvo to use the microphone in your system's sound settings, then start again.",
          "Open Sound Settings", Tone::danger}},
        // The disk banners, and the one of a recording that gets no audio,
        // always show their condition's own words; these stand in only where
        // a banner is shown without one.
        {BannerKind::lowDiskSpace,
         {Icon::hardDrive, "The disk is almost full",
          "Orvo stops the recording before the library's disk is full.", std::nullopt, Tone::warn}},
        {BannerKind::writeFailed,
         {Icon::error, "Recording stopped",
          "Orvo could not write the recording. What was stored until then is kept.", std::nullopt,
          Tone::danger}},
        {BannerKind::nothingRecorded,
         {Icon::block, "Nothing is being recorded",
          "Neither the microphone nor the system audio is sending audio.", "Open Sound Settings",
          Tone::danger}},
    };
    return byKind;
}

// Works in two passes: the first draws a speaker and a raw width for each turn, the second divides
// by the summed widths, which are known only once all turns are drawn.
std::vector<TimelineSegment> timeline(std::int64_t count, std::int64_t seed) {
    static constexpr std::array<const char*, 8> speakers{"zofia", "thanh", "me", "marek",
                                                         "thanh", "zofia", "me", "marek"};
    // Has to come before the reserve calls, where a negative count would turn into a huge size.
    if (count < 1) return {};
    MinimalStandard generator(seed);
    std::vector<TimelineSegment> turns;
    std::vector<double> weights;
    turns.reserve(static_cast<std::size_t>(count));
    weights.reserve(static_cast<std::size_t>(count));
    for (std::int64_t k = 0; k < count; ++k) {
        // Two draws per turn, width first and speaker second; swapping them would change every
        // strip. With seed 7 the first turn gets c near 0.00005 and a near 0.92.
        const double c = MinimalStandard::fraction(generator.next());
        const double a = MinimalStandard::fraction(generator.next());
        // Truncation picks one of eight slots, so 0.92 gives 7.37 and slot 7. Each of the four
        // speakers fills two slots and is equally likely; neighbouring turns may share a speaker.
        const auto index = static_cast<std::size_t>(a * 8);  // a is below 1
        turns.push_back(TimelineSegment{speakers[index], 0, 0});
        // Between 0.3 and 2.7, so no turn vanishes and the total is above 0 for the division
        // below.
        weights.push_back(c * 2.4 + 0.3);
    }
    double total = 0;
    for (double w : weights) total += w;
    // The running sum is added up in the same order as the total, so the last
    // end is the total divided by itself: exactly 1.
    double before = 0;
    for (std::size_t k = 0; k < turns.size(); ++k) {
        // This is the same quotient as the previous turn's end, so the turns meet without gap or
        // overlap.
        turns[k].start = before / total;
        before += weights[k];
        turns[k].end = before / total;
    }
    return turns;
}

// Raising the count would keep the first 46 speakers, since the draws come in the same order, but
// would shrink their shares.
const std::vector<TimelineSegment>& liveTimeline() {
    static const std::vector<TimelineSegment> strip = timeline(46, 7);
    return strip;
}

// waveform reads this strip, so another count or seed here recolours its bars but leaves their
// heights alone.
const std::vector<TimelineSegment>& meetingTimeline() {
    static const std::vector<TimelineSegment> strip = timeline(120, 11);
    return strip;
}

// Samples the strip at 150 evenly spaced points, from 0 to 149/150. A turn narrower than 1/150 can
// fall between two points and colour no bar.
const std::vector<WaveBar>& waveform() {
    static const std::vector<WaveBar> bars = [] {
        constexpr int barCount = 150;
        const auto& strip = meetingTimeline();
        MinimalStandard generator(3);
        std::vector<WaveBar> out;
        out.reserve(barCount);
        for (int i = 0; i < barCount; ++i) {
            const double x = static_cast<double>(i) / barCount;
            // Starting value in case no turn contains x; the empty check protects front().
            std::string speaker = strip.empty() ? std::string() : strip.front().speakerID;
            for (const TimelineSegment& turn : strip) {
                // Start counts and end does not, so a point on a border belongs to the later turn
                // alone.
                if (turn.start <= x && x < turn.end) {
                    speaker = turn.speakerID;
                    break;
                }
            }
            const double a = MinimalStandard::fraction(generator.next());
            // Heights run from 0.18 to 0.96 in steps of 0.01. With seed 3 the second draw is about
            // 0.39, so 48.78 rounds to 49 and the bar is 0.49 high.
            out.push_back(WaveBar{std::round(a * 78 + 18) / 100, std::move(speaker), x});
        }
        return out;
    }();
    return bars;
}

}  // namespace OrvoUI::Model::SampleData
