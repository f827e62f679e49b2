/*
 * Fills a store that has no meetings with sample rows, in one store.write call, and turns the
 * sample's display labels into stored values: "Yesterday, 14:30" into epoch seconds, "1 h 5 min"
 * into a length in seconds. The low-level helpers return no value on bad input, and parseWhen and
 * parseDuration replace that with a usable default. Relative labels and creation times share one
 * instant, so the rows agree with each other. People, folders and meetings go in before the lines,
 * summaries and actions that name them. The log entry and the change notice follow once the write
 * has returned.
 */
#include "OrvoStore/SampleDataImporter.h"

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/TimeZoneRule.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>

namespace OrvoStore::SampleDataImporter {
namespace {

using OrvoUI::Model::Calendar;

// ICU dates count milliseconds, while times in this code are seconds, so values are scaled on the
// way in and out.
constexpr double kMillis = 1000.0;

// One row for audio_files. The size is a fixed figure copied into the row, not measured from a
// file on disk.
struct DemoAudio {
    Track track;
    const char* fileName;
    std::int64_t byteSize;
};
constexpr std::array<DemoAudio, 2> kDemoAudio{{
    {Track::me, "mic-me.m4a", 24'100'000},
    {Track::others, "system-others.m4a", 31'600'000},
}};
// Stored as the length of both tracks.
constexpr double kDemoAudioSeconds = 3120.0;

// Position plus one is the month number. The match is exact, so "Sept" or "mar" is not a month.
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Gregorian whatever the locale's own calendar, as the sample's month names
// and years are. Wall times that occur twice take the first, skipped ones
// the next valid time; with `lenient` false a day that does not exist is an
// error.
std::unique_ptr<icu::Calendar> makeCalendar(const Calendar& calendar, bool lenient) {
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the raw time zone pointer, which is why it is released here.
    std::unique_ptr<icu::Calendar> cal = std::make_unique<icu::GregorianCalendar>(
        OrvoUI::Model::makeTimeZone(calendar.timeZone).release(),
        icu::Locale::createCanonical(calendar.locale.c_str()), status);
    // Callers must test for null before using the calendar.
    if (U_FAILURE(status)) return nullptr;
    cal->setLenient(lenient);
    cal->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    cal->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return cal;
}

// Accepts the text only when the whole of it is a number: "+7" gives 7, while "7th", "+" and an
// empty text give nothing.
std::optional<std::int64_t> decimal(std::string_view text) {
    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars succeeds on "12th" and stops after the 2, so the end position has to be checked
    // as well. A number too large for 64 bits arrives here as an error.
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Keeps empty pieces and returns at least one piece even for an empty text, which lets parseWhen
// take the front without a check. The separator must not be empty, or the loop would not advance.
// The pieces are views into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    while (true) {
        const auto at = text.find(separator);
        out.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return out;
        text.remove_prefix(at + separator.size());
    }
}

// Drops the empty pieces left by doubled separators, so "3  Mar" with two spaces still yields two
// pieces.
std::vector<std::string_view> nonEmpty(std::vector<std::string_view> pieces) {
    std::erase_if(pieces, [](std::string_view p) { return p.empty(); });
    return pieces;
}

// Midnight of the day in `year` (month 1 to 12), none when it does not exist.
std::optional<double> dateOf(int year, int month, std::int64_t day, const Calendar& calendar) {
    const auto cal = makeCalendar(calendar, false);
    // The range is checked on the 64-bit value, before the cast below could cut it down to a
    // plausible day.
    if (!cal || day < 1 || day > 31) return std::nullopt;
    // A new calendar holds the current time. Without clearing it, the milliseconds would survive,
    // since the set call below does not touch them.
    cal->clear();
    // ICU counts months from zero, so March goes in as 2.
    cal->set(year, month - 1, static_cast<int32_t>(day), 0, 0, 0);
    UErrorCode status = U_ZERO_ERROR;
    // Fields are checked here, not in set: with the strict calendar, 31 Feb fails at this call
    // instead of rolling into March.
    const UDate at = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return at / kMillis;
}

// The year is read in the calendar's time zone, so a moment close to New Year gets the local year.
std::optional<int> yearOf(double at, const Calendar& calendar) {
    const auto cal = makeCalendar(calendar, true);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(at * kMillis, status);
    const int year = cal->get(UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status)) return std::nullopt;
    return year;
}

// Sets the clock fields instead of adding hours to the day. On a day when the clocks change,
// midnight plus 14 hours would not read 14:00.
std::optional<double> atTime(double day, std::int64_t hour, std::int64_t minute,
                             const Calendar& calendar) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    const auto cal = makeCalendar(calendar, true);
    if (!cal) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    cal->setTime(day * kMillis, status);
    cal->set(UCAL_HOUR_OF_DAY, static_cast<int32_t>(hour));
    cal->set(UCAL_MINUTE, static_cast<int32_t>(minute));
    cal->set(UCAL_SECOND, 0);
    cal->set(UCAL_MILLISECOND, 0);
    const UDate at = cal->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    return at / kMillis;
}

// Falls back to the given moment itself when no start of day can be found, so the result may not
// be midnight.
double today(double now, const Calendar& calendar) {
    return OrvoUI::Model::startOfDay(now, calendar).value_or(now);
}

}  // namespace

// Reads "Today", "Yesterday" or a label ending in day and month; words before those two are
// ignored. The year is inferred: with now on 10 March 2025, "Mon 3 Mar" is 3 March 2025, but "28
// Dec" would lie ahead and becomes 28 December 2024.
std::optional<double> parseDay(std::string_view label, double now, const Calendar& calendar) {
    const double day = today(now, calendar);
    if (label == "Today") return day;
    if (label == "Yesterday") return OrvoUI::Model::addingDays(day, -1, calendar);
    const auto pieces = nonEmpty(split(label, " "));
    if (pieces.size() < 2) return std::nullopt;
    const auto number = decimal(pieces[pieces.size() - 2]);
    const auto month = std::find(kMonths.begin(), kMonths.end(), pieces.back());
    const auto year = yearOf(day, calendar);
    if (!number || month == kMonths.end() || !year) return std::nullopt;
    const int monthNumber = static_cast<int>(month - kMonths.begin()) + 1;
    const auto date = dateOf(*year, monthNumber, *number, calendar);
    if (!date) return std::nullopt;
    // Demo labels name a recent past day, never one still to come.
    if (*date > day) return dateOf(*year - 1, monthNumber, *number, calendar).value_or(*date);
    return date;
}

// Does not fail: an unreadable day becomes today, and a missing or unreadable time leaves the
// start of the day. "Yesterday, 14:30" splits into the day label and "14:30", which atTime then
// applies to that day.
double parseWhen(std::string_view label, double now, const Calendar& calendar) {
    const auto pieces = split(label, ", ");
    const double day = parseDay(pieces.front(), now, calendar).value_or(today(now, calendar));
    if (pieces.size() < 2) return day;
    std::vector<std::int64_t> numbers;
    for (const auto piece : nonEmpty(split(pieces[1], ":")))
        if (const auto n = decimal(piece)) numbers.push_back(*n);
    // Exactly hour and minute are expected. "14:30:00" gives three numbers, so just the day is
    // kept.
    if (numbers.size() != 2) return day;
    return atTime(day, numbers[0], numbers[1], calendar).value_or(day);
}

// Collects the digit runs and ignores the text between them. "48 min" gives 48 * 60 = 2880, and "1
// h 5 min" gives (1 * 60 + 5) * 60 = 3900. A label without digits gives 0.
std::int64_t parseDuration(std::string_view label) {
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 0; i < label.size();) {
        if (label[i] < '0' || label[i] > '9') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < label.size() && label[end] >= '0' && label[end] <= '9') ++end;
        if (const auto n = decimal(label.substr(i, end - i))) numbers.push_back(*n);
        i = end;
    }
    if (numbers.empty()) return 0;
    // The space before the h is part of the test; without it the first number is read as minutes.
    if (label.find(" h") != std::string_view::npos)
        return (numbers[0] * 60 + (numbers.size() > 1 ? numbers[1] : 0)) * 60;
    return numbers[0] * 60;
}

// Returns what was imported and throws storeNotEmpty when the store already has a meeting. A
// caller can pass its own now to get repeatable dates.
Report importSampleData(OrvoStore& store, const SampleData& data, std::optional<double> now,
                        const Calendar& calendar) {
    const double t = now.value_or(store.now());
    const std::string loan(transcriptMeetingID);
    const auto folder = store.audioDirectory(loan);
    // Paths are worked out before the write begins. A file for which the store gives no relative
    // path gets no audio row. The pointers refer to the static table, so they stay valid.
    std::vector<std::pair<const DemoAudio*, std::string>> audio;
    for (const auto& file : kDemoAudio)
        if (auto relative = store.relativeAudioPath(folder / file.fileName))
            audio.emplace_back(&file, std::move(*relative));

    const auto report = store.write([&](Connection& c) {
        // Runs ahead of the first insert, so a store with meetings gets no sample rows. People or
        // folders already present do not stop the import.
        if (c.scalarInt("SELECT count(*) FROM meetings") != 0) throw StoreError::storeNotEmpty();
        Report r;

        std::map<std::string, VoiceProfile> voices;
        // When a person is listed twice in the directory, the first voice is kept. People with no
        // entry get VoiceProfile::none below.
        for (const auto& entry : data.directory) voices.try_emplace(entry.personID, entry.voice);
        for (const auto& p : data.people) {
            const auto voice = voices.find(p.id);
            OrvoStore::upsertPersonRow(
                c,
                PersonRecord{p.id, p.name, p.initials, p.role, p.slot,
                             voice == voices.end() ? VoiceProfile::none : voice->second},
                t);
        }

        for (const auto& f : data.folders) {
            c.run(
                "INSERT OR IGNORE INTO folders (id, name, color, icon, position, created_at, "
                "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {f.id, f.name, f.color, f.icon, f.position, t, t});
            // An ignored insert changes no row, so a folder whose id already exists is not
            // counted.
            r.folders += c.changes();
        }

        for (const auto& m : data.meetings) {
            MeetingRecord record;
            record.id = m.id;
            record.title = m.title;
            record.shortTitle = m.short_;
            record.template_ = m.template_;
            record.starred = m.starred;
            record.tags = m.tags;
            record.folderID = m.folderID;
            record.participantIDs = m.speakerIDs;
            record.startedAt = parseWhen(m.when, t, calendar);
            record.durationSeconds = parseDuration(m.duration);
            record.privacy = m.tone == OrvoUI::Model::MeetingTone::local
                                 ? PrivacyState::localOnly
                                 : PrivacyState::cloudAllowed;
            const bool summarized = data.summaries.contains(m.id);
            // A ready tone becomes AIState::ready only if the sample has a summary for the
            // meeting; otherwise the state is off, so no meeting claims a summary that the loop
            // further down will not insert.
            record.aiState = m.tone == OrvoUI::Model::MeetingTone::ready
                                 ? (summarized ? AIState::ready : AIState::off)
                             : m.tone == OrvoUI::Model::MeetingTone::queued ? AIState::queued
                                                                            : AIState::off;
            record.lifecycle = MeetingLifecycle::finished;
            OrvoStore::insertMeeting(c, record, t);
        }

        // Counts the lines that insertLines returns, not the ones passed in.
        const auto appendLines = [&](const std::string& meetingID,
                                     const std::vector<OrvoUI::Model::TranscriptLine>& lines) {
            std::vector<NewLine> converted;
            for (const auto& line : lines) converted.push_back(NewLine::from(line));
            r.lines +=
                static_cast<std::int64_t>(OrvoStore::insertLines(c, meetingID, converted).size());
        };
        appendLines(data.roomMeetingID, data.roomMeetingLines);
        // An update touches nothing when the row is missing, so this has to come after the
        // meetings are inserted.
        c.run("UPDATE meetings SET room_voices = ?, speaker_engine = ? WHERE id = ?",
              {std::string(rawValue(RoomVoices::separate)),
               std::string(rawValue(SpeakerEngine::unified)), data.roomMeetingID});
        for (const auto& info : data.roomMeetingRoster)
            c.run(
                "INSERT OR REPLACE INTO meeting_roster (meeting_id, speaker_uid, speaker_key, "
                "is_me, me_evidence, mic_seconds, system_seconds, first_seen, is_background) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {data.roomMeetingID, info.uid, info.key, info.isMe, info.meEvidence,
                 info.micSeconds, info.systemSeconds, info.firstSeen, info.isBackground});
        appendLines(loan, data.meetingLines);

        // The line ids are literals, so the sample transcript has to keep lines with these ids for
        // the marks to refer to.
        for (const auto& [line, kind] : std::array<std::pair<const char*, const char*>, 2>{
                 {{"l7", "bookmark"}, {"l8", "highlight"}}})
            c.run(
                "INSERT INTO line_marks (meeting_id, line_id, kind, created_at) VALUES (?, ?, ?, "
                "?)",
                {loan, line, kind, t});

        // Walks the meetings, not the summaries: this supplies the template and leaves out a
        // summary whose meeting is not in the sample.
        for (const auto& m : data.meetings) {
            const auto summary = data.summaries.find(m.id);
            if (summary == data.summaries.end()) continue;
            std::vector<SummarySectionRecord> sections;
            for (const auto& section : summary->second) sections.push_back(sectionRecord(section));
            OrvoStore::insertSummary(c, m.id, m.template_, sections, t);
            ++r.summaries;
        }

        for (const auto& [file, relative] : audio)
            c.run(
                "INSERT INTO audio_files (meeting_id, track, relative_path, byte_size, "
                "duration_seconds, created_at) VALUES (?, ?, ?, ?, ?, ?)",
                {loan, std::string(rawValue(file->track)), relative, file->byteSize,
                 kDemoAudioSeconds, t});

        for (const auto& a : data.actionItems) {
            ActionItemRecord record;
            record.id = a.id;
            record.meetingID = a.meetingID;
            record.task = a.task;
            // An empty owner leaves the field unset instead of storing an empty id.
            if (!a.ownerID.empty()) record.ownerID = a.ownerID;
            record.dueLabel = a.due;
            // Other actions keep their label without a date. For an overdue one, "Yesterday"
            // resolves against the same instant as the meeting times.
            if (a.overdue) record.dueDate = parseDay(a.due, t, calendar);
            record.priority = a.priority;
            record.status = a.status;
            record.sourceTime = a.sourceTime;
            record.sync = a.sync;
            record.externalKey = a.key;
            record.suggestion = a.aiSuggested ? SuggestionState::pending : SuggestionState::none;
            OrvoStore::upsertAction(c, record, t);
        }
        // The seen count is text in the sample; anything that is not a whole number is stored as
        // 0.
        for (const auto& g : data.glossary)
            OrvoStore::upsertGlossary(
                c,
                GlossaryRecord{g.term, g.type, g.aliases, g.definition, g.language,
                               decimal(g.seen).value_or(0), "sample"},
                t);
        for (const auto& tpl : data.templates)
            OrvoStore::upsertTemplate(
                c,
                TemplateRecord{tpl.name, std::string(rawValue(tpl.icon)), tpl.kind, tpl.description,
                               tpl.sections, tpl.rule},
                t);

        // These totals are the sizes of the sample lists, whereas folders, lines and summaries
        // were counted while inserting.
        const auto size = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
        r.people = size(data.people);
        r.meetings = size(data.meetings);
        r.actionItems = size(data.actionItems);
        r.glossaryTerms = size(data.glossary);
        r.templates = size(data.templates);
        return r;
    });
    // Reached only when the write did not throw, so a refused import is neither logged as done nor
    // announced.
    store.log().info("sample data imported: {} meetings, {} lines", platform::pub(report.meetings),
                     platform::pub(report.lines));
    store.notify({StoreChange::all()});
    return report;
}

}  // namespace OrvoStore::SampleDataImporter
