/*
 * Produces a meeting's structured summary, its web page, or an edit of such a page, with one
 * service request for each call. The three coroutines run the same path: refuse when AI is off,
 * build the redacted lines and the log entry, check the remaining input, send through the logging
 * wrapper, and filter the answer against the lines that went out. For the structured summary the
 * filter drops items without a usable citation; for pages the sanitizer gets the sent ids. Nothing
 * about a meeting is kept between calls.
 */
#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/Adapters/RequestLog.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoUI/Model/WebSummarySanitizer.h"

#include "Text/Text.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <set>
#include <unordered_set>

namespace OrvoBackend::Adapters {

namespace {

using API::OrvoAPIError;
using Case = OrvoAPIError::Case;

// Collects the drop count over all lists of one response, so build() must use a single instance.
// It refers to the caller's resolver and must not outlive it.
struct Resolving {
    const CitationResolver& resolver;
    std::unordered_set<std::string> invalid;
    std::int64_t dropped = 0;

    // The resolved citations of an item, or none when it is dropped.
    std::optional<std::vector<ResolvedCitation>> resolve(const std::vector<std::string>& ids) {
        // Ids the service itself reported as invalid are removed first, even if the line exists.
        // An item citing a and b with b invalid stays and cites a; citing b alone, it is dropped
        // and counted.
        std::vector<std::string> usable;
        for (const auto& id : ids) {
            if (!invalid.contains(id)) usable.push_back(id);
        }
        auto citations = resolver.resolve(usable);
        if (citations.empty()) {
            ++dropped;
            return std::nullopt;
        }
        return citations;
    }

    std::optional<SummaryPoint> point(std::string text, const std::vector<std::string>& ids) {
        auto citations = resolve(ids);
        if (!citations) return std::nullopt;
        return SummaryPoint{std::move(text), std::move(*citations)};
    }

    std::vector<SummaryPoint> points(const std::vector<API::CitedPoint>& items) {
        std::vector<SummaryPoint> kept;
        for (const auto& item : items) {
            if (auto kept_ = point(item.text, item.citations)) kept.push_back(std::move(*kept_));
        }
        return kept;
    }
};

// The whole piece must be a number: "05" gives 5, while "12a", an empty piece and a value too
// large for long give none. The plus sign is removed by hand because from_chars does not accept
// one.
std::optional<long> wholeNumber(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    long value = 0;
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

std::string localTime(double seconds, const char* format) {
    // Floor and not a plain cast, so times before 1970 also fall into the second that contains
    // them: -0.5 becomes -1, where a cast would give 0.
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    // strftime returns 0 when the result does not fit the buffer, which gives an empty string
    // here.
    return std::string(buffer, length);
}

// "+07:00", "-03:30", or "Z" for no offset.
std::string zoneOffset(double seconds) {
    const std::time_t whole = static_cast<std::time_t>(std::floor(seconds));
    std::tm local{};
    localtime_r(&whole, &local);
    // The offset in force at that moment, daylight saving included, not the zone's offset of
    // today.
    const long offset = local.tm_gmtoff;
    if (offset == 0) return "Z";
    // The sign is taken apart from the size, since dividing a negative offset would put a minus on
    // the minutes too. For -12600 seconds this is 210 minutes, printed as -03:30.
    const long minutes = std::labs(offset) / 60;
    return fmt::format("{}{:02}:{:02}", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
}

// What a request of one meeting carries and the figures of its log entry,
// known before the call.
struct Outgoing {
    std::vector<API::APITranscriptLine> sent;
    std::vector<OrvoUI::Model::TranscriptLine> sentLines;
    std::unordered_set<std::string> sentIDs;
    OrvoUI::Model::CloudRequestLog entry;
};

// Runs before anything is sent, and throws when no line is left to send. `sent` is the payload,
// `sentLines` the original lines behind it in transcript order; citations are later resolved
// against these alone.
Outgoing outgoing(const std::string& meetingID,
                  const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                  const std::function<std::string(const std::string&)>& speakerName,
                  std::optional<double> recordingSeconds) {
    Outgoing out;
    out.sent = TranscriptPayload::lines(lines, speakerName, recordingSeconds);
    if (out.sent.empty()) throw OrvoAPIError(Case::emptyTranscript);
    for (const auto& line : out.sent) out.sentIDs.insert(line.id);
    for (const auto& line : lines) {
        if (out.sentIDs.contains(line.id)) out.sentLines.push_back(line);
    }
    auto& entry = out.entry;
    entry.meetingID = meetingID;
    entry.kind = OrvoUI::Model::CloudRequestKind::finalSummary;
    entry.lineCount = static_cast<std::int64_t>(out.sent.size());
    // Measures the outgoing text, whereas the redactions below are counted on the original lines.
    for (const auto& line : out.sent) entry.charCount += API::RequestLimits::utf16Length(line.text);
    for (const auto& line : out.sentLines) {
        entry.redactions += TranscriptPayload::redactionCount(line.plainText(false));
    }
    entry.meetingCount = 1;
    entry.sourceContextHash = RequestLog::sourceContextHash(out.sent, lines);
    return out;
}

// Counts graphemes, not bytes, so 2000 accented letters or emoji still pass and 2001 do not. An
// empty instruction passes; callers that need one check for it themselves.
bool isUnusableInstruction(std::string_view instruction) {
    return platform::text::graphemeCount(instruction) > 2000 ||
           instruction.find('\0') != std::string_view::npos;
}

}  // namespace

MeetingSummaryGenerator::MeetingSummaryGenerator(std::shared_ptr<API::OrvoAPIClient> client,
                                                 Clock now, Recorder recorder)
    : recorder(std::move(recorder)), client_(std::move(client)), now_(std::move(now)) {}

// Items keep the service's order, and each list goes through the same Resolving instance. The
// speaker directory is used only to find the owners of action items.
GeneratedSummary MeetingSummaryGenerator::build(const API::SummaryResponse& response,
                                                const std::string& meetingID,
                                                const CitationResolver& resolver,
                                                const SpeakerDirectory& directory, double at) {
    Resolving resolving{resolver, {}, 0};
    if (response.verification.invalidCitations) {
        resolving.invalid.insert(response.verification.invalidCitations->begin(),
                                 response.verification.invalidCitations->end());
    }
    const auto& summary = response.summary;
    GeneratedSummary built;
    built.meetingID = meetingID;
    built.template_ = summary.template_;
    built.topics = resolving.points(summary.topics);
    for (const auto& decision : summary.decisions) {
        std::string text = decision.text;
        // The reason becomes part of the point's text and shares the decision's citations.
        if (decision.reason) text += " \u2014 " + *decision.reason;
        if (auto point = resolving.point(std::move(text), decision.citations)) {
            built.decisions.push_back(std::move(*point));
        }
    }
    for (const auto& question : summary.openQuestions) {
        std::string text = question.text;
        // A question "Which date?" owned by "Speaker 2" reads "Which date? (Speaker 2 to answer)".
        if (question.owner) text += " (" + *question.owner + " to answer)";
        if (auto point = resolving.point(std::move(text), question.citations)) {
            built.openQuestions.push_back(std::move(*point));
        }
    }
    if (summary.overview) {
        // An overview without a usable citation leaves the field empty and adds one to the drop
        // count.
        built.overview = resolving.point(summary.overview->text, summary.overview->citations);
    }
    for (const auto& subject : summary.subjects) {
        // The details decide about the whole subject. If they have no usable citation, its points
        // go with them unexamined and the count rises by one; otherwise each point is judged on
        // its own.
        auto details = resolving.point(subject.details, subject.citations);
        if (!details) continue;
        built.subjects.push_back(
            {subject.title, std::move(*details), resolving.points(subject.points)});
    }
    for (const auto& item : summary.actionItems) {
        auto citations = resolving.resolve(item.citations);
        if (!citations) continue;
        // The due text is kept even when the date beside it is missing or is not a real day; only
        // dueDate stays empty then.
        built.actionItems.push_back({item.task, item.owner, directory.speakerID(item.owner),
                                     item.due, item.dueDate ? day(*item.dueDate) : std::nullopt,
                                     std::move(*citations)});
    }
    built.verification = response.verification;
    built.usage = response.usage;
    // Read after the last list, when the count is complete.
    built.droppedItems = resolving.dropped;
    built.generatedAt = at;
    return built;
}

// Splits at the dashes and needs exactly three numbers, in the order year, month, day.
// "2024-03-05" gives 2024, 3 and 5, which become tm_year 124, tm_mon 2 and tm_mday 5; "2024-03"
// and an empty text give none.
std::optional<double> MeetingSummaryGenerator::day(std::string_view text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto dash = text.find('-', start);
        const auto piece =
            text.substr(start, dash == std::string_view::npos ? text.npos : dash - start);
        if (auto number = wholeNumber(piece)) numbers.push_back(*number);
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    if (numbers.size() != 3) return std::nullopt;
    std::tm wanted{};
    wanted.tm_year = static_cast<int>(numbers[0] - 1900);
    wanted.tm_mon = static_cast<int>(numbers[1] - 1);
    wanted.tm_mday = static_cast<int>(numbers[2]);
    // Lets mktime find out whether daylight saving applies on that day. A fixed 0 would put the
    // result an hour off midnight in summer where clocks change.
    wanted.tm_isdst = -1;
    if (numbers[0] < 1 || numbers[0] > 9999) return std::nullopt;
    // mktime rewrites its argument, so it gets a copy and the wanted day stays available for the
    // comparison below.
    std::tm normalised = wanted;
    const std::time_t at = std::mktime(&normalised);
    if (at == static_cast<std::time_t>(-1)) return std::nullopt;
    // mktime rolls 30 February over into March; such a day does not exist.
    if (normalised.tm_year != wanted.tm_year || normalised.tm_mon != wanted.tm_mon ||
        normalised.tm_mday != wanted.tm_mday) {
        return std::nullopt;
    }
    return static_cast<double>(at);
}

API::MeetingContext MeetingSummaryGenerator::context(std::string_view title, double startedAt,
                                                     const std::vector<std::string>& attendees) {
    API::MeetingContext context;
    if (!title.empty()) {
        // Redacted before it is cut, so the cut cannot split a text that redaction would have
        // recognised as a whole.
        context.title = platform::text::graphemePrefix(TranscriptPayload::redact(title), 400);
    }
    context.date = localTime(startedAt, "%Y-%m-%d");
    // Both parts come from the same moment, so the local time and its offset agree, as in
    // 2024-03-05T09:30:00+07:00.
    context.startedAt = localTime(startedAt, "%Y-%m-%dT%H:%M:%S") + zoneOffset(startedAt);
    std::vector<std::string> taken;
    std::set<std::string> seen;
    for (const auto& name : attendees) {
        // Cleaned first, then checked, so two names that become equal by redaction or trimming
        // count as one. A name of more than 200 graphemes is left out, not shortened.
        std::string clean(platform::text::trimmedWhiteSpace(TranscriptPayload::redact(name)));
        if (clean.empty() || platform::text::graphemeCount(clean) > 200 || seen.contains(clean)) {
            continue;
        }
        seen.insert(clean);
        taken.push_back(std::move(clean));
    }
    // Applied after empty and repeated names are gone, so those do not use up places; the first
    // 100 remain.
    if (taken.size() > 100) taken.resize(100);
    if (!taken.empty()) context.attendees = std::move(taken);
    return context;
}

// The arguments are taken by value because the coroutine still needs some of them after the
// request, when the caller's own objects may be gone. All refusals up to the request throw without
// leaving a log entry.
QCoro::Task<GeneratedSummary> MeetingSummaryGenerator::generate(
    std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
    std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
    API::TemplateID template_, std::optional<std::string> customTemplateID,
    std::vector<std::string> glossary, std::optional<double> recordingSeconds,
    std::optional<API::MeetingContext> meeting, std::string instruction, std::string attached,
    std::stop_token stop) {
    if (!aiEnabled) throw OrvoAPIError(Case::aiDisabled);
    auto out = outgoing(meetingID, lines, speakerName, recordingSeconds);

    API::SummaryRequest request;
    request.meetingID = meetingID;
    request.template_ = template_;
    request.languageHint = TranscriptPayload::languageHint(lines);
    request.customTemplateID = customTemplateID;
    request.glossary = TranscriptPayload::glossary(glossary);
    request.lines = out.sent;
    request.format = "minutes";
    request.meeting = meeting;
    if (isUnusableInstruction(instruction)) throw OrvoAPIError::invalidResponse(400);
    if (!instruction.empty()) request.instruction = TranscriptPayload::redact(instruction);
    if (!attached.empty()) request.context = attached;

    // Speakers in the order they first speak, each once, taken from all lines and not just the
    // sent ones.
    std::vector<std::string> speakerIDs;
    {
        std::set<std::string> unique;
        for (const auto& line : lines) {
            if (unique.insert(line.speakerID).second) speakerIDs.push_back(line.speakerID);
        }
    }
    const SpeakerDirectory directory(speakerIDs, speakerName);
    CitationResolver resolver{meetingID, {}};
    // Holds sent lines only, so a citation of a line that did not go out finds nothing and cannot
    // keep an item.
    resolver.add(out.sentLines);

    // A copy, so reading the clock after the await does not go through this object.
    auto now = now_;
    std::vector<OrvoUI::Model::CloudRequestLog> entries{std::move(out.entry)};
    const auto response =
        co_await RequestLog::logged(client_->createSummary(std::move(request), std::move(stop)),
                                    std::move(entries), recorder, now);
    // The clock is read after the answer arrives, so generatedAt is the time of completion, not of
    // the request.
    co_return build(response, meetingID, resolver, directory, now());
}

// Follows generate() up to the request, but the answer is a page, checked by the sanitizer instead
// of being resolved item by item.
QCoro::Task<OrvoUI::Model::WebSummary> MeetingSummaryGenerator::generateWeb(
    std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
    std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
    API::TemplateID template_, OrvoUI::Model::WebSummaryLayout layout,
    std::vector<std::string> glossary, std::optional<double> recordingSeconds,
    std::optional<API::MeetingContext> meeting, std::string instruction, std::string attached,
    std::stop_token stop) {
    if (!aiEnabled) throw OrvoAPIError(Case::aiDisabled);
    auto out = outgoing(meetingID, lines, speakerName, recordingSeconds);
    if (isUnusableInstruction(instruction)) throw OrvoAPIError::invalidResponse(400);

    auto request = API::WebSummaryRequest::make(
        meetingID, template_, std::string(OrvoUI::Model::rawValue(layout)),
        TranscriptPayload::languageHint(lines), TranscriptPayload::glossary(glossary), out.sent,
        std::move(meeting));
    if (!instruction.empty()) request.instruction = TranscriptPayload::redact(instruction);
    if (!attached.empty()) request.context = attached;
    request.version = 2;

    std::vector<OrvoUI::Model::CloudRequestLog> entries{std::move(out.entry)};
    const auto response =
        co_await RequestLog::logged(client_->createWebSummary(std::move(request), std::move(stop)),
                                    std::move(entries), recorder, now_);
    const auto& page = response.webSummary;
    // Checked by the version the answer reports, which is also the one stored with the page.
    auto sanitized =
        OrvoUI::Model::WebSummarySanitizer::sanitize(page.html, out.sentIDs, page.version(), true);
    // A page the sanitizer gives nothing for is reported as an invalid response. By then the
    // request has been made and logged.
    if (!sanitized) throw OrvoAPIError::invalidResponse(422);
    // The layout named in the answer wins if it is a known one, else the requested layout is kept.
    // The stored html and citations are the sanitizer's, not those of the raw answer.
    co_return OrvoUI::Model::WebSummary{
        OrvoUI::Model::fromRawValue<OrvoUI::Model::WebSummaryLayout>(page.layout).value_or(layout),
        page.title, std::move(sanitized->html), std::move(sanitized->citations), page.version()};
}

// Changes one selected part of an existing page. The transcript lines go along again, and their
// ids are the ones the sanitizer gets for the new html.
QCoro::Task<OrvoUI::Model::WebEdit> MeetingSummaryGenerator::editWeb(
    std::string meetingID, std::vector<OrvoUI::Model::TranscriptLine> lines,
    std::function<std::string(const std::string&)> speakerName, bool aiEnabled,
    API::TemplateID template_, OrvoUI::Model::WebSummaryLayout layout, std::string document,
    std::string selection, std::int64_t version, std::string instruction,
    std::vector<std::string> glossary, std::optional<double> recordingSeconds,
    std::optional<API::MeetingContext> meeting, std::string attached, std::stop_token stop) {
    if (!aiEnabled) throw OrvoAPIError(Case::aiDisabled);
    auto out = outgoing(meetingID, lines, speakerName, recordingSeconds);
    // The page text goes out redacted like the transcript, so the selection
    // is looked for in what is sent.
    std::string sentDocument = TranscriptPayload::redact(document);
    // Redacted by the same function as the document, so the two can still be matched as text.
    std::string sentSelection = TranscriptPayload::redact(selection);
    // Unlike the other two calls, an edit needs an instruction, and one of white space alone is
    // refused. The selection must be non-empty and occur literally in the redacted document.
    if (isUnusableInstruction(instruction) ||
        platform::text::trimmedWhiteSpace(instruction).empty() || sentSelection.empty() ||
        sentDocument.find(sentSelection) == std::string::npos) {
        throw OrvoAPIError::invalidResponse(400);
    }

    auto request = API::WebSummaryRequest::make(
        meetingID, template_, std::string(OrvoUI::Model::rawValue(layout)),
        TranscriptPayload::languageHint(lines), TranscriptPayload::glossary(glossary), out.sent,
        std::move(meeting));
    request.instruction = TranscriptPayload::redact(instruction);
    if (!attached.empty()) request.context = attached;
    // Any version from 2 up is requested as 2; below that the field stays as make() set it.
    if (version >= 2) request.version = 2;
    request.operation = "edit";
    request.document = std::move(sentDocument);
    request.selection = std::move(sentSelection);
    // The client's own edit rules refuse before sending; such a refusal
    // is the caller's, not the service's, and leaves no log entry.
    if (!API::OrvoAPIClient::acceptsWebEdit(request)) throw OrvoAPIError::invalidResponse(400);

    std::vector<OrvoUI::Model::CloudRequestLog> entries{std::move(out.entry)};
    const auto response =
        co_await RequestLog::logged(client_->editWebSummary(std::move(request), std::move(stop)),
                                    std::move(entries), recorder, now_);
    // Uses the version of the page being edited, passed in by the caller, so the returned piece is
    // checked by the rules of the page it goes into.
    auto sanitized = OrvoUI::Model::WebSummarySanitizer::sanitize(response.webEdit.html,
                                                                  out.sentIDs, version, false);
    if (!sanitized) throw OrvoAPIError::invalidResponse(422);
    co_return OrvoUI::Model::WebEdit{std::move(sanitized->html), std::move(sanitized->citations)};
}

}  // namespace OrvoBackend::Adapters
