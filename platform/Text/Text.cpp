/*
 * Provides Unicode operations on UTF-8 text through ICU: grapheme and word boundaries, case
 * mapping, normalization, loose matching, trimming and the cleaning of direction controls.
 * Functions that map or compare whole texts convert to ICU's UTF-16 strings and back, while the
 * scanners decode the bytes in place, so their offsets and views refer to the caller's text. The
 * single-line and isolating functions both start by removing unpaired direction controls and rely
 * on that result. Lengths and positions are held as int32_t, so a text must fit that range. ICU
 * failures mostly surface as TextError.
 */
#include "Text/Text.h"

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace platform::text {
namespace {

// Ill-formed bytes become U+FFFD here, so a text that passes through UTF-16 comes back valid but
// not always byte for byte the same.
icu::UnicodeString fromUtf8(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

std::unique_ptr<icu::BreakIterator> characterIterator(const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) throw TextError("ICU character break iterator unavailable");
    // The iterator keeps a reference to `text`, so callers must keep that string alive and
    // unchanged while they iterate.
    it->setText(text);
    return it;
}

using NormalizerInstance = const icu::Normalizer2* (*)(UErrorCode&);

icu::UnicodeString normalize(const icu::UnicodeString& s, NormalizerInstance instance) {
    UErrorCode status = U_ZERO_ERROR;
    // The instance is a singleton owned by ICU and must not be deleted.
    const icu::Normalizer2* n = instance(status);
    if (U_FAILURE(status) || !n) throw TextError("ICU normalizer unavailable");
    icu::UnicodeString out = n->normalize(s, status);
    if (U_FAILURE(status)) throw TextError("ICU normalization failed");
    return out;
}

icu::UnicodeString normalize(const icu::UnicodeString& s, bool composed) {
    // This does not call itself: a function pointer could convert to bool, but the overload taking
    // the pointer is the exact match.
    return normalize(
        s, composed ? &icu::Normalizer2::getNFCInstance : &icu::Normalizer2::getNFDInstance);
}

}  // namespace

std::size_t graphemeCount(std::string_view utf8) {
    if (utf8.empty()) return 0;
    const icu::UnicodeString text = fromUtf8(utf8);
    auto it = characterIterator(text);
    std::size_t count = 0;
    // The iterator starts at 0 and each step gives the end of one cluster, so steps equal
    // clusters: "ab" gives 1, 2, then DONE, which is 2. An "e" followed by U+0301 is one step.
    for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) ++count;
    return count;
}

std::string graphemePrefix(std::string_view utf8, std::size_t count) {
    if (count == 0 || utf8.empty()) return {};
    const icu::UnicodeString text = fromUtf8(utf8);
    auto it = characterIterator(text);
    int32_t end = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int32_t p = it->next();
        // The text has fewer clusters than asked for, so all of it is the prefix.
        if (p == icu::BreakIterator::DONE) return toUtf8(text);
        // A UTF-16 offset, not a byte offset. For "e", U+0301, "x" and a count of 1 it is 2, which
        // keeps the accent with its letter.
        end = p;
    }
    return toUtf8(icu::UnicodeString(text, 0, end));
}

std::string lowercased(std::string_view utf8) {
    // ASCII text maps as the root locale maps it, without the round trip
    // through UTF-16: planning a large glossary import lowercases every term.
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    icu::UnicodeString s = fromUtf8(utf8);
    // The root locale keeps the result independent of the user's language; Turkish rules would map
    // "I" to a dotless i.
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

// The result can have more letters than the input, as "ß" becomes "SS".
std::string uppercased(std::string_view utf8) {
    icu::UnicodeString s = fromUtf8(utf8);
    s.toUpper(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string nfc(std::string_view utf8) {
    return toUtf8(normalize(fromUtf8(utf8), true));
}

std::string nfd(std::string_view utf8) {
    return toUtf8(normalize(fromUtf8(utf8), false));
}

// Unlike nfc, this also replaces compatibility characters, so the single ligature "ﬁ" becomes
// "fi"; the original form cannot be recovered.
std::string nfkc(std::string_view utf8) {
    return toUtf8(normalize(fromUtf8(utf8), &icu::Normalizer2::getNFKCInstance));
}

std::string foldCaseAndDiacritics(std::string_view utf8) {
    // Decomposing first turns "é" into "e" and a separate mark, which the loop can then drop.
    const icu::UnicodeString decomposed = normalize(fromUtf8(utf8), false);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // A character outside the basic plane takes two UTF-16 units, so the step is 1 or 2.
        i += U16_LENGTH(c);
        // Spacing combining marks have another category and are kept.
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        // Letters with a stroke have no decomposition but read as their base.
        switch (c) {
            // Both cases map to the lower-case base, since case is folded afterwards anyway.
            // "Łódź" becomes "lodz": the first letter through this switch, the accents through the
            // skip above.
            case 0x0110:
            case 0x0111:
                stripped.append(UChar32('d'));
                continue;
            case 0x0141:
            case 0x0142:
                stripped.append(UChar32('l'));
                continue;
            case 0x00D8:
            case 0x00F8:
                stripped.append(UChar32('o'));
                continue;
            default:
                stripped.append(c);
        }
    }
    stripped.foldCase();
    // Recomposes what the first step split but the loop kept, such as Hangul syllables, which
    // decompose into letters that are not marks.
    return toUtf8(normalize(stripped, true));
}

bool equalsIgnoringCaseAndDiacritics(std::string_view a, std::string_view b) {
    // Full case folding can change lengths, so "Straße" equals "STRASSE": both fold to "strasse".
    return foldCaseAndDiacritics(a) == foldCaseAndDiacritics(b);
}

bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle) {
    if (needle.empty()) return true;
    // The search runs on folded bytes; UTF-8 lead and continuation bytes differ, so a match cannot
    // begin inside a character. A needle made up only of dropped marks folds to nothing and is
    // found everywhere.
    return foldCaseAndDiacritics(haystack).find(foldCaseAndDiacritics(needle)) != std::string::npos;
}

// The search uses the collator without owning it. Members are destroyed in reverse order, so
// `search` must stay declared after `collator`.
struct CollatedSearch::Impl {
    icu::UnicodeString needle;
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::unique_ptr<icu::StringSearch> search;
};

CollatedSearch::CollatedSearch(std::string_view needle, std::string_view locale)
    : impl_(std::make_unique<Impl>()) {
    impl_->needle = fromUtf8(needle);
    // Leaves `search` null, which foundIn takes as a match for any text.
    if (impl_->needle.isEmpty()) return;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(std::string(locale).c_str());
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(where, status));
    auto* collator = dynamic_cast<icu::RuleBasedCollator*>(made.get());
    if (U_FAILURE(status) || !collator) throw TextError("ICU collator unavailable");
    // Ownership moves only after the cast is known to have worked; until then `made` frees the
    // collator if the check throws.
    made.release();
    impl_->collator.reset(collator);
    // Secondary strength ignores case but still tells accents apart: in English "resume" finds
    // "Resume" but not "résumé".
    collator->setStrength(icu::Collator::SECONDARY);
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    // A placeholder text: StringSearch refuses an empty one.
    const icu::UnicodeString start(u" ");
    impl_->search =
        std::make_unique<icu::StringSearch>(impl_->needle, start, collator, nullptr, status);
    // ICU calls do nothing once `status` holds a failure, so the one check below covers the
    // attributes and the construction too.
    impl_->search->setAttribute(USEARCH_CANONICAL_MATCH, USEARCH_ON, status);
    if (U_FAILURE(status)) throw TextError("ICU string search unavailable");
}

CollatedSearch::~CollatedSearch() = default;

// Each call sets a new text on the one search object, so an instance must not be used from two
// threads at once.
bool CollatedSearch::foundIn(std::string_view haystack) {
    if (!impl_->search) return true;
    const icu::UnicodeString text = fromUtf8(haystack);
    if (text.isEmpty()) return false;
    UErrorCode status = U_ZERO_ERROR;
    impl_->search->setText(text, status);
    // An ICU failure during a search counts as not found rather than throwing.
    if (U_FAILURE(status)) return false;
    const int32_t at = impl_->search->first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}

std::u32string scalars(std::string_view utf8) {
    std::u32string out;
    // A scalar takes at least one byte, so the byte count is an upper bound and the string does
    // not grow again.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        // The macro moves `i` past the sequence and gives U+FFFD for ill-formed bytes.
        U8_NEXT_OR_FFFD(s, i, length, c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

std::vector<ScalarRange> scalarRanges(std::string_view utf8) {
    std::vector<ScalarRange> out;
    const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t begin = i;
        UChar32 c;
        U8_NEXT_OR_FFFD(s, i, length, c);
        // Ranges are byte offsets that join without gaps: "aé" gives 0 to 1 and 1 to 3. A replaced
        // sequence keeps the range of its original bytes.
        out.push_back({static_cast<char32_t>(c),
                       {static_cast<std::size_t>(begin), static_cast<std::size_t>(i)}});
    }
    return out;
}

bool isValidUtf8(std::string_view bytes) {
    int32_t i = 0;
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT gives a negative value for ill-formed input, including overlong forms and
        // encoded surrogates. An empty text never gets here and is valid.
        if (c < 0) return false;
    }
    return true;
}

namespace {

// Returns a view into the caller's bytes, so it is valid only as long as they are. Ill-formed
// bytes stop the trimming on either side and are kept.
template <class Predicate>
std::string_view trimmed(std::string_view text, Predicate isTrimmed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmed(c)) break;
        begin = next;
    }
    int32_t end = length;
    // If the first loop consumed everything, `begin` equals `end` and the result is empty. U8_PREV
    // gets `begin` as its limit, so it cannot step back into the trimmed front.
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !isTrimmed(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string_view withoutCutUtf8Sequence(std::string_view bytes) {
    // Walks back from the end to the last lead byte; a UTF-8 sequence has at most four bytes, so
    // looking further is pointless.
    for (std::size_t back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        const std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        // The lead byte tells how long its sequence should be. After E2 82 the lead is 2 back but
        // needs 3, so both bytes go; after E2 82 AC it is 3 back and all stay.
        return length > back ? bytes.substr(0, bytes.size() - back) : bytes;
    }
    // Reached for an empty text or one whose last bytes are all continuation bytes; nothing is
    // removed then.
    return bytes;
}

std::string_view trimmedHorizontalSpace(std::string_view utf8) {
    // Line breaks are not matched and stay. The space separator category includes the no-break
    // space and the ideographic space.
    return trimmed(utf8, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

std::string_view trimmedWhiteSpace(std::string_view utf8) {
    return trimmed(utf8, [](UChar32 c) { return u_isUWhiteSpace(c) != 0; });
}

// Replaces each run of white space that holds a tab, break or control with one space, while runs
// of plain spaces keep their length; the ends are trimmed. "a", space, newline, tab, "b", two
// spaces, "c" becomes "a b", two spaces, "c".
std::string singleLine(std::string_view typed) {
    // Before the breaks are joined: a break ends every control before it.
    const std::string kept = withoutStrayDirectionControls(typed);
    const std::string_view utf8 = kept;
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    std::string out;
    out.reserve(utf8.size());
    int32_t at = 0;
    while (at < length) {
        const int32_t runStart = at;
        bool breaksLine = false;
        while (at < length) {
            int32_t next = at;
            UChar32 c;
            U8_NEXT(bytes, next, length, c);
            // An ill-formed byte ends the run and is copied unchanged by the code further down.
            if (c < 0) break;
            const bool control = u_charType(c) == U_CONTROL_CHAR;
            if (!control && u_isUWhiteSpace(c) == 0) break;
            // Only space separators (Zs) are plain spaces; tabs, line breaks,
            // other controls and the line and paragraph separators are not.
            breaksLine = breaksLine || control || u_charType(c) != U_SPACE_SEPARATOR;
            at = next;
        }
        if (at > runStart) {
            if (breaksLine)
                out.push_back(' ');
            else
                out.append(utf8.substr(static_cast<std::size_t>(runStart),
                                       static_cast<std::size_t>(at - runStart)));
            continue;
        }
        // Reached only when no run starts at `at`. U8_NEXT consumes at least one byte even when
        // ill-formed, so the loop ends.
        int32_t next = at;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        out.append(utf8.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(next - at)));
        at = next;
    }
    // The trimmed view points into `out`, so it is copied before `out` goes away.
    return std::string(trimmedWhiteSpace(out));
}

namespace {

// Embeddings and overrides share one class because the same control closes both, whereas isolates
// have their own closer.
enum class DirectionControl { none, embedding, pop, isolate, popIsolate, paragraphEnd };

DirectionControl directionControl(UChar32 c) {
    switch (c) {
        case 0x202A:
        case 0x202B:
        case 0x202D:
        case 0x202E:
            return DirectionControl::embedding;
        case 0x202C:
            return DirectionControl::pop;
        case 0x2066:
        case 0x2067:
        case 0x2068:
            return DirectionControl::isolate;
        case 0x2069:
            return DirectionControl::popIsolate;
        // These characters end a paragraph in the Unicode bidirectional algorithm, and with it
        // each open control. U+2028 is not among them: it breaks a line but not the paragraph.
        case 0x0A:
        case 0x0D:
        case 0x1C:
        case 0x1D:
        case 0x1E:
        case 0x85:
        case 0x2029:
            return DirectionControl::paragraphEnd;
        default:
            return DirectionControl::none;
    }
}

// Every direction control is encoded as E2 80 xx or E2 81 xx.
bool mayHoldDirectionControls(std::string_view utf8) {
    // A quick filter that may let other text through: curly quotes also begin with E2 and merely
    // cost the full scan.
    return utf8.find('\xE2') != std::string_view::npos;
}

}  // namespace

// Keeps direction controls that form pairs within a paragraph and drops the rest. `open` is a
// stack of openers still waiting for their closer; an opener left on it at a paragraph's end or
// the text's end is stray.
std::string withoutStrayDirectionControls(std::string_view utf8) {
    if (!mayHoldDirectionControls(utf8)) return std::string(utf8);
    struct Open {
        int32_t at;
        bool isolate;
    };
    std::vector<Open> open;
    std::vector<int32_t> stray;  // offsets of the controls to drop
    // Marks the openers from index `from` upwards as stray and takes them off the stack; with
    // `from` equal to the size it does nothing.
    const auto dropOpen = [&](std::size_t from) {
        for (std::size_t i = from; i < open.size(); ++i) stray.push_back(open[i].at);
        open.resize(from);
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const auto length = static_cast<int32_t>(utf8.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        // Ill-formed bytes are no controls; they are passed over here and copied with the rest.
        if (c < 0) continue;
        switch (directionControl(c)) {
            case DirectionControl::none:
                break;
            case DirectionControl::embedding:
                open.push_back({start, false});
                break;
            case DirectionControl::pop:
                // Within an isolate it closes only what was opened there.
                if (!open.empty() && !open.back().isolate)
                    open.pop_back();
                else
                    stray.push_back(start);
                break;
            case DirectionControl::isolate:
                open.push_back({start, true});
                break;
            case DirectionControl::popIsolate: {
                // Finds the innermost open isolate, passing over embeddings opened inside it,
                // since closing an isolate ends those too.
                const auto last = std::find_if(open.rbegin(), open.rend(),
                                               [](const Open& o) { return o.isolate; });
                if (last == open.rend()) {
                    stray.push_back(start);
                    break;
                }
                // Turns the reverse iterator into an index. With three entries and the isolate at
                // index 1, rend minus last is 2, so the result is 1.
                const auto isolateAt = static_cast<std::size_t>(open.rend() - last - 1);
                dropOpen(isolateAt + 1);
                // The isolate has its closer now, so it leaves the stack without being marked and
                // both controls stay in the text.
                open.pop_back();
                break;
            }
            case DirectionControl::paragraphEnd:
                dropOpen(0);
                break;
        }
    }
    dropOpen(0);
    if (stray.empty()) return std::string(utf8);
    // Openers are marked late, so offsets can be out of order: an isolate at 0 that is never
    // closed, with a stray pop at 3, gives 3 then 0. The copy below needs them ascending.
    std::sort(stray.begin(), stray.end());
    std::string out;
    out.reserve(utf8.size());
    int32_t from = 0;
    for (const int32_t at : stray) {
        out.append(
            utf8.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(at - from)));
        from = at + 3;  // each control is three bytes long
    }
    out.append(utf8.substr(static_cast<std::size_t>(from)));
    return out;
}

// Wraps a text in a first-strong isolate and its closer when it holds right-to-left characters or
// direction controls, so it cannot reorder the text around it. Unpaired controls go first, as a
// stray closer inside would end the wrapper early.
std::string directionIsolated(std::string_view utf8) {
    std::string kept = withoutStrayDirectionControls(utf8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(kept.data());
    const auto length = static_cast<int32_t>(kept.size());
    bool turns = false;
    for (int32_t at = 0; at < length && !turns;) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) continue;
        switch (u_charDirection(c)) {
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
            case U_ARABIC_NUMBER:
            // Paired controls survive the cleaning and can turn the text even when its letters are
            // all left-to-right.
            case U_LEFT_TO_RIGHT_EMBEDDING:
            case U_LEFT_TO_RIGHT_OVERRIDE:
            case U_RIGHT_TO_LEFT_EMBEDDING:
            case U_RIGHT_TO_LEFT_OVERRIDE:
            case U_POP_DIRECTIONAL_FORMAT:
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
            case U_FIRST_STRONG_ISOLATE:
            case U_POP_DIRECTIONAL_ISOLATE:
                turns = true;
                break;
            default:
                break;
        }
    }
    // Text that cannot turn stays free of invisible characters.
    if (!turns) return kept;
    return "\u2068" + kept + "\u2069";
}

namespace {

const char* localeName(WordLanguage language) {
    switch (language) {
        case WordLanguage::japanese:
            return "ja";
        case WordLanguage::korean:
            return "ko";
        case WordLanguage::thai:
            return "th";
        case WordLanguage::lao:
            return "lo";
        case WordLanguage::khmer:
            return "km";
        case WordLanguage::burmese:
            return "my";
        case WordLanguage::tibetan:
            return "bo";
    }
    // A language without a case above gets the root rules.
    return "root";
}

struct UTextCloser {
    void operator()(UText* t) const { utext_close(t); }
};

// Walks the breaks of `it` over the UTF-8 bytes themselves, so the
// positions it reports are byte offsets.
template <class Visit>
void forEachSegment(icu::BreakIterator& it, std::string_view utf8, Visit visit) {
    if (utf8.empty()) return;
    UErrorCode status = U_ZERO_ERROR;
    // The UText reads the caller's bytes without copying them, so `it` must not outlive them; both
    // callers drop it when they return.
    std::unique_ptr<UText, UTextCloser> text(
        utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status));
    if (U_FAILURE(status)) throw TextError("ICU could not open the text");
    it.setText(text.get(), status);
    if (U_FAILURE(status)) throw TextError("ICU could not set the text");
    int32_t begin = it.first();
    // Each segment begins where the last one ended, so none is skipped. The rule status belongs to
    // the boundary just reached and so describes the segment ending there.
    for (int32_t end = it.next(); end != icu::BreakIterator::DONE; begin = end, end = it.next()) {
        visit(TextRange{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)},
              it.getRuleStatus());
    }
}

}  // namespace

std::vector<TextRange> wordRanges(std::string_view utf8, WordLanguage language) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createWordInstance(icu::Locale(localeName(language)), status));
    if (U_FAILURE(status) || !it) throw TextError("ICU word break iterator unavailable");
    std::vector<TextRange> out;
    forEachSegment(*it, utf8, [&](TextRange range, int32_t ruleStatus) {
        // This status range marks spaces and punctuation, so only words and numbers remain: "Hi,
        // you" gives 0 to 2 and 4 to 7.
        if (ruleStatus >= UBRK_WORD_NONE && ruleStatus < UBRK_WORD_NONE_LIMIT) return;
        out.push_back(range);
    });
    return out;
}

std::vector<TextRange> graphemeRanges(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) throw TextError("ICU character break iterator unavailable");
    std::vector<TextRange> out;
    // Byte ranges over the original text, unlike the UTF-16 positions in graphemePrefix: a
    // precomposed "é" followed by "a" gives 0 to 2 and 2 to 3.
    forEachSegment(*it, utf8, [&](TextRange range, int32_t) { out.push_back(range); });
    return out;
}

bool isLetterMarkOrNumber(char32_t scalar) {
    const auto mask = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    // The macro yields one bit for the scalar's general category, so a single test covers the
    // three groups of categories.
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & mask) != 0;
}

bool isWhiteSpace(char32_t scalar) {
    return u_isUWhiteSpace(static_cast<UChar32>(scalar)) != 0;
}

}  // namespace platform::text
