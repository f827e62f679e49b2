#pragma once
// A stored transcript as it leaves the app: speaker turns of paragraphs with
// their marks and translations, read once from the store, and that model
// written as the lines of a Markdown or a plain-text transcript. The meeting
// export builds it once per export and hands the same value to the PDF.
//
// `make` reads the store and so runs on the main thread; it writes nothing
// and cannot fail. The writers work on the value alone, on any thread, and
// return lines without terminators (a line holds "\n" only where a
// translation's own text has one). Nothing is escaped: names, times, texts
// and translations are written as the user's own words, in well-formed
// UTF-8 with "\n" as the one line end (lineForFile, textForFile).

#include "OrvoUI/Model/TranslationLanguages.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class MeetingStore;

struct TranscriptExport {
    struct Mark {
        bool bookmarked = false;   // some line of the paragraph is
        bool highlighted = false;  // likewise

        bool operator==(const Mark&) const = default;
    };

    struct Paragraph {
        std::string time{};  // the display time of its first line
        std::string text{};  // without filler words
        std::optional<std::string> translation{};
        Mark mark{};

        bool operator==(const Paragraph&) const = default;
    };

    // Consecutive paragraphs of one speaker.
    struct Turn {
        std::string speakerID{};
        std::string name{};
        std::string initials{};
        std::int64_t slot = 1;  // colour slot; 0 is the user
        // "in the room", "remote" or "in the room + remote"; never for the user.
        std::optional<std::string> presence{};
        std::vector<Paragraph> paragraphs{};

        bool operator==(const Turn&) const = default;
    };

    struct Options {
        bool timestamps = true;      // each paragraph begins with its time
        bool speakerNames = true;    // each turn begins with a speaker heading
        bool translations = true;    // stored translations are attached (make)
        bool bookmarksOnly = false;  // only bookmarked lines are exported (make)
        bool paragraphs = true;      // lines are grouped into paragraphs (make)

        bool operator==(const Options&) const = default;
    };

    std::vector<Turn> turns{};
    // The target's English name when at least one paragraph has a translation.
    std::optional<std::string> translationLanguage{};

    // The paragraphs over all turns.
    std::size_t lineCount() const;

    static TranscriptExport make(const std::string& meetingID, const MeetingStore& store,
                                 const Options& options, TranslationDestination translationTarget);

    std::vector<std::string> markdown(const Options& options) const;
    std::vector<std::string> text(const Options& options) const;

    bool operator==(const TranscriptExport&) const = default;
};

// Stored text as an export file holds it. Text written by an older build or
// pasted may hold bytes that are not UTF-8, which other programs refuse or
// garble a whole file for: they become U+FFFD. A carriage return, alone or
// before a line feed, ends a line as "\n" does, since a lone one splits a
// subtitle cue or a Markdown line for some readers and not for others.
std::string textForFile(std::string_view stored);
// The same for a field written on one line of the file (a title, a name, a
// time, a line's text): each "\r" and each "\n" becomes a space.
std::string lineForFile(std::string_view stored);

}  // namespace OrvoUI::Model
