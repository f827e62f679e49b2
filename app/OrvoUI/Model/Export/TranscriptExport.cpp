/*
 * Builds speaker turns from a stored meeting and writes them as lines of Markdown or plain text.
 * The store is read only in make, which fetches lines, marks and translations, groups the lines
 * and starts a new turn whenever the speaker changes. The writers see only the finished value, so
 * options that choose content act in make, while timestamps and speaker names act in the writers.
 * Names, times, texts and translations keep their raw form in the value and pass through
 * lineForFile or textForFile when they are written.
 */
#include "OrvoUI/Model/Export/TranscriptExport.h"

#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "Text/Text.h"

#include <algorithm>
#include <map>
#include <set>

namespace OrvoUI::Model {
namespace {

using ParagraphTranslations = std::map<std::string, StoredTranslation>;

// The stored paragraph translation when it has text, else the line
// translations that have text, in line order, joined by one space.
std::optional<std::string> exportedTranslation(const TranscriptParagraph& paragraph,
                                               const MeetingStore::LineTranslations& lines,
                                               const ParagraphTranslations& paragraphs) {
    // A paragraph translation is looked up by the id of the paragraph's first line, so the
    // paragraph must hold at least one line: front() on an empty vector is undefined.
    if (const auto found = paragraphs.find(paragraph.lines.front().id);
        found != paragraphs.end() && !found->second.text.empty())
        return found->second.text;
    std::vector<std::string> pieces;
    for (const TranscriptLine& line : paragraph.lines) {
        const auto found = lines.find(line.id);
        if (found != lines.end() && !found->second.text.empty())
            pieces.push_back(found->second.text);
    }
    // Nothing rather than an empty string, so that make does not count the paragraph as translated
    // and the writers add no line for it.
    if (pieces.empty()) return std::nullopt;
    return unicode::join(pieces, " ");
}

bool anyLineIn(const TranscriptParagraph& paragraph, const std::set<std::string>& ids) {
    return std::any_of(paragraph.lines.begin(), paragraph.lines.end(),
                       [&](const TranscriptLine& line) { return ids.contains(line.id); });
}

}  // namespace

// A "\r" before "\n" is dropped and the "\n" is copied on the next pass, while any other "\r" is
// written as "\n": "a\r\nb\rc" becomes "a\nb\nc".
std::string textForFile(std::string_view stored) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\r') {
            text.push_back(stored[i]);
        } else if (i + 1 == stored.size() || stored[i + 1] != '\n') {
            text.push_back('\n');
        }
    }
    // Line ends are ASCII: changing them first cuts or joins no sequence.
    return unicode::validUtf8(std::move(text));
}

// Replaces byte for byte, so "\r\n" gives two spaces. This cannot damage a character, since
// neither byte occurs inside a multi-byte UTF-8 sequence.
std::string lineForFile(std::string_view stored) {
    std::string line(stored);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return unicode::validUtf8(std::move(line));
}

// A paragraph counts once, however many stored lines were grouped into it.
std::size_t TranscriptExport::lineCount() const {
    std::size_t count = 0;
    for (const Turn& turn : turns) count += turn.paragraphs.size();
    return count;
}

TranscriptExport TranscriptExport::make(const std::string& meetingID, const MeetingStore& store,
                                        const Options& options,
                                        TranslationDestination translationTarget) {
    std::vector<TranscriptLine> lines = store.transcript(meetingID);
    const std::set<std::string> bookmarks = store.marks(LineMark::bookmark, meetingID);
    const std::set<std::string> highlights = store.marks(LineMark::highlight, meetingID);
    if (options.bookmarksOnly) {
        // Lines are dropped before the grouping, so paragraphs form from the bookmarked lines
        // alone.
        std::erase_if(lines,
                      [&](const TranscriptLine& line) { return !bookmarks.contains(line.id); });
    }

    std::vector<TranscriptParagraph> paragraphs;
    if (options.paragraphs) {
        TranscriptParagrapher paragrapher(TranscriptParagraphRules::standard());
        paragrapher.update(lines);
        paragraphs = paragrapher.paragraphs();
    } else {
        paragraphs = TranscriptParagrapher::singleLines(lines);
    }

    MeetingStore::LineTranslations lineTranslations;
    ParagraphTranslations paragraphTranslations;
    // With translations off both maps stay empty, so exportedTranslation finds nothing and
    // translationLanguage stays unset.
    if (options.translations) {
        const std::string target(rawValue(translationTarget));
        lineTranslations = store.storedLineTranslations(meetingID, target);
        paragraphTranslations = store.storedParagraphTranslations(meetingID, target);
    }

    TranscriptExport result;
    std::map<std::string, Turn> speakers;  // each speaker's turn without paragraphs
    bool translated = false;
    for (const TranscriptParagraph& paragraph : paragraphs) {
        Paragraph out;
        out.time = paragraph.time();
        out.text = paragraph.plainText(false);
        out.translation = exportedTranslation(paragraph, lineTranslations, paragraphTranslations);
        // The order follows Mark's fields, bookmarked and then highlighted.
        out.mark = {anyLineIn(paragraph, bookmarks), anyLineIn(paragraph, highlights)};
        translated = translated || out.translation.has_value();

        // Only the last turn is compared, so speakers A, A, B, A give three turns. The empty test
        // must come first, because back() needs an element.
        if (result.turns.empty() || result.turns.back().speakerID != paragraph.speakerID()) {
            // A speaker's turns share one look-up: the store's default
            // presence reads the whole transcript each time it is asked.
            auto known = speakers.find(paragraph.speakerID());
            if (known == speakers.end()) {
                const Person person = store.person(paragraph.speakerID());
                Turn turn;
                turn.speakerID = paragraph.speakerID();
                turn.name = person.name;
                turn.initials = person.initials;
                turn.slot = person.slot;
                if (person.slot != 0) {
                    if (const auto presence = store.speakerPresence(meetingID, turn.speakerID))
                        turn.presence = std::string(label(*presence));
                }
                // The key is still intact here: std::move only casts, and the pair copies its
                // first member before it moves the turn into the second.
                known = speakers.emplace(turn.speakerID, std::move(turn)).first;
            }
            // Pushes a copy, so the cached turn keeps its empty paragraph list for the next time
            // this speaker talks.
            result.turns.push_back(known->second);
        }
        result.turns.back().paragraphs.push_back(std::move(out));
    }
    if (translated) result.translationLanguage = std::string(label(translationTarget));
    return result;
}

// An empty line goes before each heading, paragraph and quote, because Markdown would otherwise
// join neighbouring lines into one block.
std::vector<std::string> TranscriptExport::markdown(const Options& options) const {
    std::vector<std::string> lines;
    for (const Turn& turn : turns) {
        if (options.speakerNames) {
            lines.emplace_back();
            lines.push_back("### " + lineForFile(turn.name) +
                            (turn.presence ? " \u00B7 " + *turn.presence : ""));
        }
        for (const Paragraph& paragraph : turn.paragraphs) {
            lines.emplace_back();
            std::string line = options.timestamps ? "`" + lineForFile(paragraph.time) + "` " : "";
            const std::string text = lineForFile(paragraph.text);
            line += paragraph.mark.highlighted ? "==" + text + "==" : text;
            // Added after the closing "==", so the star stays outside the highlight.
            if (paragraph.mark.bookmarked) line += " \u2605";
            lines.push_back(std::move(line));
            if (paragraph.translation) {
                std::string quoted = textForFile(*paragraph.translation);
                // Each further line needs its own "> " to stay in the quote: "a\nb" is written as
                // "> a\n> b", still one entry of the result.
                unicode::replaceAll(quoted, "\n", "\n> ");
                lines.emplace_back();
                lines.push_back("> " + quoted);
            }
        }
    }
    return lines;
}

// Here an empty line comes only before a speaker heading, so the paragraphs of a turn follow each
// other directly. Highlights are not written in this form.
std::vector<std::string> TranscriptExport::text(const Options& options) const {
    std::vector<std::string> lines;
    for (const Turn& turn : turns) {
        if (options.speakerNames) {
            lines.emplace_back();
            lines.push_back(lineForFile(turn.name) +
                            (turn.presence ? " (" + *turn.presence + ")" : ""));
        }
        for (const Paragraph& paragraph : turn.paragraphs) {
            std::string line = options.timestamps ? lineForFile(paragraph.time) + "  " : "";
            line += lineForFile(paragraph.text);
            if (paragraph.mark.bookmarked) line += "  *";
            lines.push_back(std::move(line));
            if (paragraph.translation)
                lines.push_back("    \u2192 " + textForFile(*paragraph.translation));
        }
    }
    return lines;
}

}  // namespace OrvoUI::Model
