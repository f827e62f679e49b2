#pragma once
// One stored meeting as an export document: Markdown, plain text, SRT
// subtitles or JSON, and the file name the save panel proposes. Other
// programs read these files, so every heading, separator and key is part of
// the format. The PDF is drawn by `MeetingExport::pdf` in OrvoUI/Model/Export/PDF,
// from the same gathering (the helpers at the end).
//
// Main thread only: every call reads the store afresh and keeps nothing. A
// meeting the store does not know gives no document; missing parts of a
// meeting are no failure, they leave their sections out.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Export/TranscriptExport.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class MeetingStore;

enum class ExportFormat { markdown, pdf, text, subtitles, json };

// The export sheet's labels.
constexpr auto rawValueTable(ExportFormat) {
    return platform::rawValues<ExportFormat>({
        {ExportFormat::markdown, "Markdown"},
        {ExportFormat::pdf, "PDF"},
        {ExportFormat::text, "TXT"},
        {ExportFormat::subtitles, "SRT/VTT"},
        {ExportFormat::json, "JSON"},
    });
}

// "md", "pdf", "txt", "srt" (no WebVTT variant is written), "json".
std::string_view fileExtension(ExportFormat format);

// What an export contains.
struct ExportOptions {
    bool summary = true;
    bool transcript = true;
    bool actionItems = true;
    bool timestamps = true;
    bool speakerNames = true;
    bool bookmarksOnly = false;
    bool paragraphs = true;
    bool translations = true;
    TranslationDestination translationTarget = TranslationDestination::vietnamese;
    // The user's calendar: the meeting's date and due days are written in
    // its time zone.
    Calendar calendar{};

    // The transcript builders' options of the same names.
    TranscriptExport::Options transcriptOptions() const {
        return {timestamps, speakerNames, translations, bookmarksOnly, paragraphs};
    }

    bool operator==(const ExportOptions&) const = default;
};

namespace MeetingExport {

// The document as text; for `pdf` the Markdown document (what the sheet
// copies for that format). None when the meeting does not exist or the JSON
// cannot be written. The summary of the Markdown, PDF and text documents is
// `summaryMarkdown`, so the user's edits; the text one writes it as the
// editor shows it, without marks. The JSON has both: `summary`, the
// generated sections as data, and `summaryMarkdown`, the document the user
// may have edited since.
std::optional<std::string> render(ExportFormat format, const std::string& meetingID,
                                  const MeetingStore& store, const ExportOptions& options);

// The title with "/", ":", "\" and control characters made "-", trimmed,
// "Meeting" when nothing is left, cut on a character boundary so that the
// whole name fits 255 bytes, then "." and the extension.
std::string fileName(const Meeting& meeting, ExportFormat format);

// The pieces the PDF shares with the text formats.
// The meeting's start in the calendar with the list's names and the year,
// "Sat 2 Jan 2027, 14:45": a file is read on other days than the one it was
// written on, so the list's "Today, 14:45" would turn false. `when` when the
// start is not known.
std::string dateText(const Meeting& meeting, const Calendar& calendar);
// `dateText`, `duration` and `template` joined by " · ".
std::string metaLine(const Meeting& meeting, const Calendar& calendar);
// `due`, or, when it names a day only relative to the day it was said on
// ("Today", "Tomorrow", "Yesterday", a weekday whole or of three letters, in
// any case), that day as "Fri 8 Mar 2024": the item's resolved due day when
// known, else counted from the meeting's day, a weekday being the first one
// after it. The word stays when neither day is known.
std::string dueText(const ActionItem& item, const Meeting& meeting, const Calendar& calendar);
// The store's action items of the meeting, in the store's order.
std::vector<ActionItem> actionItems(const MeetingStore& store, const std::string& meetingID);
// "- [x] task (owner · due Fri 8 Mar 2024)", the due as `dueText` writes it.
std::string actionItemLine(const ActionItem& item, const Meeting& meeting,
                           const MeetingStore& store, const Calendar& calendar);
// The user's edited summary document, else the Markdown of the sections.
std::string summaryMarkdown(const MeetingStore& store, const std::string& meetingID,
                            const std::vector<SummarySection>& sections);

}  // namespace MeetingExport
}  // namespace OrvoUI::Model
