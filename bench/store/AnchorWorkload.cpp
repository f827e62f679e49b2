/*
 * Builds a repeatable search workload: a ranked word list, lines of text drawn from it, and
 * queries over the same words. One generator with a fixed seed supplies every draw, so the order
 * of the draws is part of the result: an added, dropped or moved draw changes all text after it.
 * The queries are drawn last and therefore also depend on how many lines were made. A separate
 * function turns a query into a full-text match expression and uses no randomness.
 */
#include "AnchorWorkload.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>

namespace orvo_bench {
namespace {

// CPython's random.Random on MT19937, seeded from an integer.
class PythonRandom {
  public:
    explicit PythonRandom(std::uint32_t seed) {
        // init_by_array with the one-word key [seed].
        initGenrand(19650218u);
        // The key has one word, so the key index stays 0 and adding the seed is the whole key
        // step.
        std::size_t i = 1;
        for (std::size_t k = state_.size(); k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1664525u)) + seed;
            // Word 0 takes the last word's value before the wrap, because the next step reads
            // state_[i - 1] with i back at 1.
            if (++i >= state_.size()) {
                state_[0] = state_[state_.size() - 1];
                i = 1;
            }
        }
        for (std::size_t k = state_.size() - 1; k > 0; --k) {
            state_[i] = (state_[i] ^ ((state_[i - 1] ^ (state_[i - 1] >> 30)) * 1566083941u)) -
                        static_cast<std::uint32_t>(i);
            if (++i >= state_.size()) {
                state_[0] = state_[state_.size() - 1];
                i = 1;
            }
        }
        // A set top bit keeps the state from being all zero, from which the generator would never
        // get away.
        state_[0] = 0x80000000u;
    }

    std::uint32_t next() {
        if (index_ >= state_.size()) twist();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        return y ^ (y >> 18);
    }

    double random() {
        const std::uint32_t a = next() >> 5, b = next() >> 6;
        // 27 high bits and 26 high bits make a 53-bit integer, a * 2^26 + b, scaled by 2^-53 into
        // [0, 1). a has to be drawn before b.
        return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
    }

    // _randbelow: getrandbits(n.bit_length()) until it is below n (n < 2^32).
    std::uint64_t below(std::uint64_t n) {
        // n must be at least 1, as 0 would leave a shift by 32. For n = 13, bits is 4, r runs from
        // 0 to 15, and 13 to 15 are drawn again, so the number of draws varies.
        int bits = 0;
        while ((n >> bits) != 0) ++bits;
        for (;;) {
            const std::uint64_t r = next() >> (32 - bits);
            if (r < n) return r;
        }
    }

    std::int64_t randint(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
    }

    template <class T>
    const T& choice(const std::vector<T>& from, std::size_t begin, std::size_t end) {
        return from[begin + below(end - begin)];
    }

    // choices(population, cum_weights=cumulative, k=1) over the whole list.
    std::size_t weighted(const std::vector<double>& cumulative) {
        const double total = cumulative.back() + 0.0;
        // Leaving out the last entry caps the result at n - 1, even if the product rounds up to
        // total. With cumulative weights 1, 1.5, 1.83, a draw of 0.6 gives 1.1 and picks index 1.
        const auto end = cumulative.end() - 1;  // hi = n - 1
        return static_cast<std::size_t>(
            std::upper_bound(cumulative.begin(), end, random() * total) - cumulative.begin());
    }

  private:
    void initGenrand(std::uint32_t s) {
        state_[0] = s;
        for (std::size_t i = 1; i < state_.size(); ++i) {
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) +
                        static_cast<std::uint32_t>(i);
        }
        // Marks the block as used up, so the first next() twists before it reads.
        index_ = state_.size();
    }

    void twist() {
        constexpr std::size_t n = 624, m = 397;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % n] & 0x7fffffffu);
            // Works in place: from i = 227 on, (i + m) % n points at words already renewed in this
            // pass, which the algorithm relies on.
            state_[i] = state_[(i + m) % n] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index_ = 0;
    }

    std::array<std::uint32_t, 624> state_{};
    std::size_t index_ = 624;
};

std::string joined(const std::vector<std::string>& words, const std::vector<std::size_t>& picks) {
    std::string out;
    for (const std::size_t p : picks) {
        if (!out.empty()) out += ' ';
        out += words[p];
    }
    return out;
}

}  // namespace

AnchorWorkload anchorWorkload(int meetings, int linesPerMeeting) {
    AnchorWorkload w;
    PythonRandom random(7);
    if (std::ifstream dictionary("/usr/share/dict/words"); dictionary) {
        for (std::string line; std::getline(dictionary, line);) {
            const auto first = line.find_first_not_of(" \t\r");
            const auto last = line.find_last_not_of(" \t\r");
            // A blank line stays as an empty word, so the words after it keep their rank.
            w.words.push_back(first == std::string::npos ? ""
                                                         : line.substr(first, last - first + 1));
        }
    }
    if (w.words.empty()) {
        const std::vector<std::string> syllables = {"ba", "ke", "lo", "mi", "tu", "ra",
                                                    "ne", "so", "vi", "da", "ph", "ng",
                                                    "an", "em", "ot", "ul", "qu", "tr"};
        // The set drops duplicates and hands the words over sorted; a word's place in that order
        // decides its weight.
        std::set<std::string> made;
        for (int i = 0; i < 30000; ++i) {
            const auto count = random.randint(1, 4);
            std::string word;
            for (std::int64_t s = 0; s < count; ++s) {
                word += random.choice(syllables, 0, syllables.size());
            }
            made.insert(word);
        }
        w.words.assign(made.begin(), made.end());
    }
    std::vector<double> cumulative;
    double total = 0;
    for (std::size_t i = 0; i < w.words.size(); ++i) {
        // The running sums start 1, 1.5, 1.83, so the first word is drawn twice as often as the
        // second.
        total += 1.0 / static_cast<double>(i + 1);
        cumulative.push_back(total);
    }
    w.lines.reserve(static_cast<std::size_t>(meetings) * static_cast<std::size_t>(linesPerMeeting));
    std::vector<std::size_t> picks;
    for (int m = 0; m < meetings; ++m) {
        for (int i = 0; i < linesPerMeeting; ++i) {
            // The word count is drawn before the words themselves.
            picks.resize(static_cast<std::size_t>(random.randint(6, 18)));
            for (auto& p : picks) p = random.weighted(cumulative);
            w.lines.push_back(joined(w.words, picks));
        }
    }
    const std::size_t n = w.words.size();
    // The first hundred queries are single words from the 2,000 heaviest ranks, the next hundred
    // from the ranks after those, up to 20,000.
    for (int i = 0; i < 100; ++i)
        w.queries.push_back(random.choice(w.words, 0, std::min(n, std::size_t{2000})));
    for (int i = 0; i < 100; ++i) {
        w.queries.push_back(random.choice(w.words, std::min(n, std::size_t{2000}),
                                          std::min(n, std::size_t{20000})));
    }
    // choices(words[:5000], k=2) without weights: floor(random() * n) each.
    const std::size_t head = std::min(n, std::size_t{5000});
    for (int i = 0; i < 100; ++i) {
        std::vector<std::size_t> two;
        for (int k = 0; k < 2; ++k)
            two.push_back(static_cast<std::size_t>(random.random() * static_cast<double>(head)));
        w.queries.push_back(joined(w.words, two));
    }
    return w;
}

std::string anchorExpression(const std::string& query) {
    std::istringstream words(query);
    std::string expression;
    for (std::string word; words >> word;) {
        if (!expression.empty()) expression += ' ';
        // Quoting makes each word a plain FTS5 string, not an operator, and a quote inside is
        // doubled: ab c"d becomes "ab" "c""d". An empty query gives an empty expression.
        expression += '"';
        for (const char c : word) {
            expression += c;
            if (c == '"') expression += '"';
        }
        expression += '"';
    }
    return expression;
}

}  // namespace orvo_bench
