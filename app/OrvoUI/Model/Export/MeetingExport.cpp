#include "OrvoUI/Model/Export/MeetingExport.h"

#include "OrvoUI/Model/CalendarFormatter.h"
#include "OrvoUI/Model/InlineMarkdown.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/SummaryRichText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "OrvoUI/Model/Utf16Text.h"
#include "Text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>
#include <utility>

namespace OrvoUI::Model {

std::string_view fileExtension(ExportFormat format) {
    switch (format) {
        case ExportFormat::markdown:
            return "md";
        case ExportFormat::pdf:
            return "pdf";
        case ExportFormat::text:
            return "txt";
        case ExportFormat::subtitles:
            return "srt";
        case ExportFormat::json:
            return "json";
    }
    return "txt";
}

namespace MeetingExport {
namespace {

constexpr std::string_view separator = " \u00B7 ";
// The meeting list's English names, so that a file's dates read as the
// list's do.
constexpr std::string_view namesLocale = "en_US_POSIX";
// The longest file name the file systems the app writes to accept, in bytes.
constexpr std::size_t maximumFileNameBytes = 255;

// What a document is made of, read from the store in the documented order.
struct Gathered {
    Meeting meeting;
    std::vector<TranscriptLine> lines;  // bookmarked ones only when asked
    std::vector<SummarySection> sections;
    std::vector<ActionItem> items;
};

std::optional<Gathered> gather(ExportFormat format, const std::string& meetingID,
                               const MeetingStore& store, const ExportOptions& options) {
    std::optional<Meeting> meeting = store.meeting(meetingID);
    if (!meeting) return std::nullopt;
    Gathered gathered{std::move(*meeting), {}, {}, {}};
    if (options.transcript || format == ExportFormat::subtitles) {
        gathered.lines = store.transcript(meetingID);
        if (options.bookmarksOnly) {
            const std::set<std::string> bookmarks = store.marks(LineMark::bookmark, meetingID);
            std::erase_if(gathered.lines,
                          [&](const TranscriptLine& line) { return !bookmarks.contains(line.id); });
        }
    }
    if (options.summary) gathered.sections = store.summary(meetingID);
    if (options.actionItems) gathered.items = actionItems(store, meetingID);
    return gathered;
}

// The whole document goes through textForFile too: the summary comes as
// one piece of stored text, lines and all.
std::string joinedLines(const std::vector<std::string>& lines) {
    return textForFile(unicode::join(lines, "\n") + "\n");
}

void append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
}

std::string markdownDocument(const Gathered& g, const MeetingStore& store,
                             const ExportOptions& options) {
    std::vector<std::string> lines = {"# " + lineForFile(g.meeting.title), "",
                                      lineForFile(metaLine(g.meeting, options.calendar))};
    if (!g.sections.empty()) {
        append(lines, {"", "## Summary", "", summaryMarkdown(store, g.meeting.id, g.sections)});
    }
    if (!g.items.empty()) {
        append(lines, {"", "## Action items", ""});
        for (const ActionItem& item : g.items)
            lines.push_back(lineForFile(actionItemLine(item, g.meeting, store, options.calendar)));
    }
    if (!g.lines.empty()) {
        const TranscriptExport transcript = TranscriptExport::make(
            g.meeting.id, store, options.transcriptOptions(), options.translationTarget);
        std::string heading = "## Transcript";
        if (transcript.translationLanguage)
            heading +=
                std::string(separator) + "with " + *transcript.translationLanguage + " translation";
        append(lines, {"", heading});
        append(lines, transcript.markdown(options.transcriptOptions()));
    }
    return joinedLines(lines);
}

// A paragraph's prefix less its list marker, which the rendered text already
// carries as "\u2022 " or "1. ": the quote marks and the nesting indent.
std::string_view leadOf(std::string_view prefix) {
    if (prefix.ends_with("- ")) return prefix.substr(0, prefix.size() - 2);
    if (!prefix.ends_with(". ")) return prefix;
    prefix.remove_suffix(2);
    while (!prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9') prefix.remove_suffix(1);
    return prefix;
}

// The summary as text: the user's edited document as the editor and the PDF
// show it, else the sections; headings in upper case after a blank line.
void appendSummaryText(std::vector<std::string>& lines, const Gathered& g,
                       const MeetingStore& store) {
    if (g.sections.empty()) return;
    const std::optional<std::string> edited = store.summaryMarkdown(g.meeting.id);
    if (!edited) {
        for (const SummarySection& section : g.sections) {
            // Stored as inline Markdown: a text file gets the text the
            // overview shows, as its Copy puts it on the clipboard.
            append(lines,
                   {"", platform::text::uppercased(InlineMarkdown::plainText(section.title))});
            for (const SummaryItem& item : section.items)
                lines.push_back("\u2022 " + InlineMarkdown::plainText(item.text));
        }
        return;
    }
    const AttributedText document = SummaryRichText::render(*edited).attributed;
    const std::u16string& text = document.string();
    bool spaced = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        const std::size_t first = std::exchange(start, end + 1);
        if (end == first) continue;
        const TextAttributes& attributes = document.attributesAt(first);
        std::string paragraph = utf16::toUtf8(std::u16string_view(text).substr(first, end - first));
        if (SummaryRichText::headingLevel(attributes.block.value_or("")) > 0) {
            append(lines, {"", platform::text::uppercased(paragraph)});
        } else {
            if (!spaced) lines.emplace_back();
            unicode::replaceAll(paragraph, "\u2028", "\n");
            lines.push_back(std::string(leadOf(attributes.prefix.value_or(""))) + paragraph);
        }
        spaced = true;
    }
}

std::string textDocument(const Gathered& g, const MeetingStore& store,
                         const ExportOptions& options) {
    std::vector<std::string> lines = {lineForFile(g.meeting.title),
                                      lineForFile(metaLine(g.meeting, options.calendar))};
    appendSummaryText(lines, g, store);
    if (!g.items.empty()) {
        append(lines, {"", "ACTION ITEMS"});
        for (const ActionItem& item : g.items)
            lines.push_back((store.isDone(item) ? "[x] " : "[ ] ") + lineForFile(item.task));
    }
    if (!g.lines.empty()) {
        const TranscriptExport transcript = TranscriptExport::make(
            g.meeting.id, store, options.transcriptOptions(), options.translationTarget);
        std::string heading = "TRANSCRIPT";
        if (transcript.translationLanguage)
            heading += " (with " + *transcript.translationLanguage + " translation)";
        append(lines, {"", heading});
        append(lines, transcript.text(options.transcriptOptions()));
    }
    return joinedLines(lines);
}

std::string srtTime(std::int64_t seconds) {
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 - hours * 60;
    char text[64];
    std::snprintf(text, sizeof text, "%02" PRId64 ":%02" PRId64 ":%02" PRId64 ",000", hours,
                  minutes, seconds % 60);
    return text;
}

std::string subtitlesDocument(const Gathered& g, const MeetingStore& store,
                              const ExportOptions& options) {
    std::vector<std::string> cues;
    for (std::size_t i = 0; i < g.lines.size(); ++i) {
        const TranscriptLine& line = g.lines[i];
        const std::int64_t start = line.seconds();
        const std::int64_t next = i + 1 < g.lines.size() ? g.lines[i + 1].seconds() : start + 4;
        const std::int64_t end = std::max(start + 1, std::min(start + 10, next));
        // A blank line ends a cue, so a line break of the text must not reach it.
        std::string text = lineForFile(line.plainText(false));
        if (options.speakerNames)
            text = lineForFile(store.person(line.speakerID).name) + ": " + text;
        cues.push_back(std::to_string(i + 1) + "\n" + srtTime(start) + " --> " + srtTime(end) +
                       "\n" + text + "\n");
    }
    return unicode::join(cues, "\n");
}

// Whole seconds, rounded down, in UTC: "2024-03-05T09:30:00Z". None for a
// time the calendar cannot hold.
std::optional<std::string> internetDateTime(double secondsSince1970) {
    const double floored = std::floor(secondsSince1970);
    if (!std::isfinite(floored) ||
        floored < static_cast<double>(std::numeric_limits<std::int32_t>::min()) * 1000 ||
        floored > static_cast<double>(std::numeric_limits<std::int32_t>::max()) * 1000)
        return std::nullopt;
    const auto time = static_cast<std::time_t>(floored);
    std::tm tm{};
    if (!gmtime_r(&time, &tm)) return std::nullopt;
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) return std::nullopt;
    return std::string(text);
}

std::optional<std::string> jsonDocument(const Gathered& g, const MeetingStore& store,
                                        const ExportOptions& options) {
    // nlohmann::json keeps an object's keys sorted, at every level.
    nlohmann::json document = nlohmann::json::object();
    if (options.actionItems) {
        nlohmann::json items = nlohmann::json::array();
        for (const ActionItem& item : g.items) {
            items.push_back({{"done", store.isDone(item)},
                             {"due", dueText(item, g.meeting, options.calendar)},
                             {"owner", item.ownerID.empty() ? "" : store.person(item.ownerID).name},
                             {"task", item.task}});
        }
        document["actionItems"] = std::move(items);
    }
    document["durationSeconds"] = g.meeting.durationSeconds;
    if (g.meeting.startedAt) {
        const std::optional<std::string> startedAt = internetDateTime(*g.meeting.startedAt);
        if (!startedAt) return std::nullopt;
        document["startedAt"] = *startedAt;
    }
    if (options.summary) {
        nlohmann::json sections = nlohmann::json::array();
        for (const SummarySection& section : g.sections) {
            nlohmann::json items = nlohmann::json::array();
            for (const SummaryItem& item : section.items) items.push_back(item.text);
            sections.push_back({{"items", std::move(items)}, {"title", section.title}});
        }
        document["summary"] = std::move(sections);
        document["summaryMarkdown"] = summaryMarkdown(store, g.meeting.id, g.sections);
    }
    document["tags"] = g.meeting.tags;
    document["template"] = g.meeting.template_;
    document["title"] = g.meeting.title;
    if (options.transcript) {
        nlohmann::json lines = nlohmann::json::array();
        for (const TranscriptLine& line : g.lines) {
            nlohmann::json entry = {{"text", line.plainText(false)}};
            if (options.timestamps) entry["time"] = line.time;
            if (options.speakerNames) entry["speaker"] = store.person(line.speakerID).name;
            lines.push_back(std::move(entry));
        }
        document["transcript"] = std::move(lines);
    }
    document["when"] = dateText(g.meeting, options.calendar);
    try {
        // Text from the store that is not UTF-8 is written as U+FFFD rather
        // than costing the user the whole export.
        return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

constexpr std::array<std::string_view, 7> weekdays = {"monday", "tuesday",  "wednesday", "thursday",
                                                      "friday", "saturday", "sunday"};

// Whether the lowercased due text is a weekday, whole or of three letters.
bool namesWeekday(std::string_view word) {
    return std::any_of(weekdays.begin(), weekdays.end(), [&](std::string_view day) {
        return word == day || word == day.substr(0, 3);
    });
}

// The day a lowercased relative due word names, counted from the day of
// `from`; none for any other text or when the calendar cannot tell. A
// weekday alone is left to the summary's own resolution: which week it
// meant is a guess a file should not make.
std::optional<double> dayNamed(std::string_view word, double from, CalendarFormatter& formatter) {
    if (word == "today") return from;
    if (word == "tomorrow") return formatter.addingDays(from, 1);
    if (word == "yesterday") return formatter.addingDays(from, -1);
    return std::nullopt;
}

}  // namespace

std::string dateText(const Meeting& meeting, const Calendar& calendar) {
    if (!meeting.startedAt) return meeting.when;
    std::string text = formatDate(*meeting.startedAt, calendar, "EEE d MMM y, HH:mm", namesLocale);
    return text.empty() ? meeting.when : text;
}

std::string metaLine(const Meeting& meeting, const Calendar& calendar) {
    return dateText(meeting, calendar) + std::string(separator) + meeting.duration +
           std::string(separator) + meeting.template_;
}

std::string dueText(const ActionItem& item, const Meeting& meeting, const Calendar& calendar) {
    // Due texts are the summary's own words; only those that count from the
    // day they were said on would read false later.
    const std::string word =
        platform::text::lowercased(platform::text::trimmedWhiteSpace(item.due));
    const bool relative =
        word == "today" || word == "tomorrow" || word == "yesterday" || namesWeekday(word);
    if (!relative) return item.due;
    CalendarFormatter formatter(calendar, namesLocale);
    std::optional<double> day = item.dueDate;
    if (!day && meeting.startedAt) day = dayNamed(word, *meeting.startedAt, formatter);
    if (!day) return item.due;
    std::string text = formatter.format(*day, "EEE d MMM y");
    return text.empty() ? item.due : text;
}

std::vector<ActionItem> actionItems(const MeetingStore& store, const std::string& meetingID) {
    std::vector<ActionItem> items = store.actionItems();
    std::erase_if(items, [&](const ActionItem& item) { return item.meetingID != meetingID; });
    return items;
}

std::string actionItemLine(const ActionItem& item, const Meeting& meeting,
                           const MeetingStore& store, const Calendar& calendar) {
    std::string line = std::string("- [") + (store.isDone(item) ? "x" : " ") + "] " + item.task;
    std::vector<std::string> parts;
    if (!item.ownerID.empty()) parts.push_back(store.person(item.ownerID).name);
    if (!item.due.empty()) parts.push_back("due " + dueText(item, meeting, calendar));
    if (!parts.empty()) line += " (" + unicode::join(parts, separator) + ")";
    return line;
}

std::string summaryMarkdown(const MeetingStore& store, const std::string& meetingID,
                            const std::vector<SummarySection>& sections) {
    if (std::optional<std::string> edited = store.summaryMarkdown(meetingID)) return *edited;
    return SummaryDocument::markdown(sections);
}

std::optional<std::string> render(ExportFormat format, const std::string& meetingID,
                                  const MeetingStore& store, const ExportOptions& options) {
    const std::optional<Gathered> gathered = gather(format, meetingID, store, options);
    if (!gathered) return std::nullopt;
    switch (format) {
        case ExportFormat::markdown:
        case ExportFormat::pdf:
            return markdownDocument(*gathered, store, options);
        case ExportFormat::text:
            return textDocument(*gathered, store, options);
        case ExportFormat::subtitles:
            return subtitlesDocument(*gathered, store, options);
        case ExportFormat::json:
            return jsonDocument(*gathered, store, options);
    }
    return std::nullopt;
}

std::string fileName(const Meeting& meeting, ExportFormat format) {
    // Re-encoded first, so that bytes which are not UTF-8 become U+FFFD and
    // the cut below meets whole characters only.
    std::u32string scalars = unicode::scalars(meeting.title);
    // Besides the separators, what FAT, exFAT and NTFS refuse in a name, so
    // that the file can be saved to a stick and read on another computer.
    std::replace_if(
        scalars.begin(), scalars.end(),
        [](char32_t c) {
            return std::u32string_view(U"/:\\\"*<>?|").find(c) != std::u32string_view::npos;
        },
        U'-');
    std::string trimmed(platform::text::trimmedWhiteSpace(unicode::utf8(scalars)));
    // A leading dot hides the file from a folder's listing.
    while (trimmed.starts_with('.'))
        trimmed = std::string(platform::text::trimmedWhiteSpace(trimmed.substr(1)));
    std::u32string name = unicode::scalars(trimmed);
    // Inner line breaks, tabs and NUL would make a name no file system or
    // file manager shows as typed.
    std::replace_if(name.begin(), name.end(), isControl, U'-');
    std::string base = unicode::utf8(name);

    const std::string suffix = "." + std::string(fileExtension(format));
    if (base.size() + suffix.size() > maximumFileNameBytes) {
        std::string cut;
        for (std::string_view character : unicode::graphemes(base)) {
            if (cut.size() + character.size() + suffix.size() > maximumFileNameBytes) break;
            cut += character;
        }
        base = std::string(platform::text::trimmedWhiteSpace(cut));
    }
    if (base.empty()) base = "Meeting";
    return base + suffix;
}

}  // namespace MeetingExport
}  // namespace OrvoUI::Model
