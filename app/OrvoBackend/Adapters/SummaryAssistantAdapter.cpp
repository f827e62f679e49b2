/*
 * Answers a question about a meeting's summary, or proposes a new wording, through one call to the
 * service. The run first refuses unusable input, then reads the edited meeting and whatever the
 * request tags, and merges it all into one list of lines and one redacted instruction. Citation
 * keys made on the way out lead back to the source lines when the answer comes in. The lines as
 * read are kept across the call, because the answer is dropped if a transcript or a permission has
 * changed by then. A refusal before the call sends and logs nothing.
 */
#include "OrvoBackend/Adapters/SummaryAssistantAdapter.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/Adapters/AppMappings.h"
#include "OrvoBackend/Adapters/MeetingSummaryGenerator.h"
#include "OrvoBackend/Adapters/RequestLog.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoUI/Model/MentionCatalog.h"

#include "Files/Files.h"
#include "Text/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace OrvoBackend::Adapters {

namespace {

using API::OrvoAPIError;
using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;
using OrvoUI::Model::Citation;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::Meeting;
using OrvoUI::Model::MeetingStore;
using OrvoUI::Model::SummaryMention;
using OrvoUI::Model::TranscriptLine;

constexpr std::string_view requestRefused = "Use a shorter instruction or selection.";
constexpr std::string_view instructionMissing = "Type an instruction first.";
constexpr std::string_view documentRefused =
    "The summary holds embedded images or executable content, which can\u2019t be sent. Remove "
    "them, then try again.";
constexpr std::string_view selectionGone =
    "The selected passage is no longer in the summary. Select it again.";
constexpr std::string_view operationRefused = "The assistant can only ask or refine.";
constexpr std::string_view lineTooLong =
    "A transcript paragraph exceeds the context limit. Split it before requesting assistance.";
constexpr std::string_view contextTooLarge =
    "Full meeting context exceeds the request limit. No partial context was sent.";
constexpr std::string_view filesTooLong =
    "The tagged files are too long to send with this request. Tag fewer or shorter files.";
constexpr std::string_view contextChanged =
    "Meeting context changed. Try again with its current content and permissions.";
constexpr std::string_view proposalRefused =
    "The proposed text failed its source or content checks.";

AIServiceError failure(std::string_view message) {
    return AIServiceError::failed(std::string(message), AIFailureKind::unknown);
}

// Applied twice in a run: to the instruction as typed, and to the text built from it and the
// tagged files. Length is counted in graphemes, so an emoji made of several code points counts
// once.
bool isUnusable(std::string_view text) {
    return platform::text::graphemeCount(text) >
               SummaryAssistantAdapter::maxInstructionCharacters ||
           text.find('\0') != std::string_view::npos;
}

// One meeting of the context: the lines as read, to check them again after
// the answer, and the lines made of them.
struct ContextEntry {
    std::string meetingID;
    std::vector<TranscriptLine> lines;
    std::vector<API::APITranscriptLine> sent;
};

// Reads meetings from the store for one run. It holds a plain reference, so it must not outlive
// the store; run() keeps the shared pointer in the same coroutine.
class Run {
  public:
    explicit Run(MeetingStore& store) : store_(store) {}

    std::string speakerName(const std::string& speakerID) const {
        return store_.person(speakerID).name;
    }

    // The meeting's lines, checked and made ready to send.
    ContextEntry read(const std::string& meetingID) const {
        ContextEntry entry{meetingID, store_.transcript(meetingID), {}};
        for (const auto& line : entry.lines) {
            // Measured after redaction, since that changes the length, and in UTF-16 units, where
            // an emoji such as U+1F600 counts as two. One line over the limit stops the whole run,
            // also when it belongs to a tagged meeting.
            if (API::RequestLimits::utf16Length(TranscriptPayload::redact(line.plainText(false))) >
                TranscriptPayload::maxLineText) {
                throw failure(lineTooLong);
            }
        }
        entry.sent = TranscriptPayload::lines(
            entry.lines, [this](const std::string& id) { return speakerName(id); });
        return entry;
    }

  private:
    MeetingStore& store_;
};

std::string fileRefused(const std::string& name) {
    return "\u201c" + name + "\u201d is not a plain text file of up to 64 KB.";
}

// Equal when the hashes of what the store holds now and of what was read
// agree; a transcript that cannot be hashed is compared line by line.
bool unchanged(const std::vector<TranscriptLine>& now, const std::vector<TranscriptLine>& read) {
    try {
        return OrvoUI::Model::SummaryDocument::contextHash(now) ==
               OrvoUI::Model::SummaryDocument::contextHash(read);
    } catch (const std::exception&) {
        return now == read;
    }
}

}  // namespace

SummaryAssistantAdapter::SummaryAssistantAdapter(std::shared_ptr<API::OrvoAPIClient> client,
                                                 Clock now)
    : client_(std::move(client)), now_(std::move(now)) {}

bool SummaryAssistantAdapter::containsCanonically(std::string_view document,
                                                  std::string_view selection) {
    try {
        // Decomposing both sides lets "é" typed as one code point match "e" followed by a
        // combining accent. If either text can't be decomposed, the bytes are compared as they
        // are.
        return platform::text::nfd(document).find(platform::text::nfd(selection)) !=
               std::string::npos;
    } catch (const std::exception&) {
        return document.find(selection) != std::string_view::npos;
    }
}

// Every check that fails gives the same message with the file's name. The path is judged first,
// then the open file, then its content.
SummaryAssistantAdapter::TaggedFile SummaryAssistantAdapter::readFile(
    const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    const auto refuse = [&] { return failure(fileRefused(name)); };
    if (!OrvoUI::Model::MentionFiles::isText(path)) throw refuse();
    // One descriptor for the size and the bytes, so the file checked is the
    // file read. Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throw refuse();
    // Closes the descriptor on return and on each refusal below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // Directories, pipes and devices stop here; a regular file of exactly maxFileBytes passes.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > maxFileBytes) {
        throw refuse();
    }
    bool more = false;
    auto bytes = platform::files::readUpTo(fd, maxFileBytes, &more);
    // A file that grew past the limit since fstat is refused all the same.
    if (!bytes || more) throw refuse();
    // Only the start is probed. A NUL further on is valid UTF-8 and passes here, but the check on
    // the assembled instruction searches the whole text.
    if (bytes->substr(0, binaryProbeBytes).find('\0') != std::string::npos) throw refuse();
    if (!platform::text::isValidUtf8(*bytes)) throw refuse();
    return {name, std::move(*bytes)};
}

std::string SummaryAssistantAdapter::instruction(std::string_view typed,
                                                 const std::vector<TaggedFile>& files) {
    // Each piece is redacted by itself, file names included, and the headings are added around
    // them. "Shorten" with a file notes.txt holding "Hi" gives "Shorten", a blank line, "--- File:
    // notes.txt ---" and then "Hi" on its own line.
    std::string text = TranscriptPayload::redact(typed);
    for (const auto& file : files) {
        text += "\n\n--- File: " + TranscriptPayload::redact(file.name) + " ---\n" +
                TranscriptPayload::redact(file.text);
    }
    return text;
}

QCoro::Task<OrvoUI::Model::SummaryAssistantResult> SummaryAssistantAdapter::run(
    OrvoUI::Model::SummaryAssistantRequest request, std::shared_ptr<MeetingStore> store,
    std::stop_token stop) {
    store->assertMainThread();
    // The reference stays valid across the co_await because the request is taken by value and
    // lives in the coroutine frame. Don't move the request away while it is in use.
    const std::string& editedID = request.meetingID;
    if (!store->isAIAllowed(editedID)) throw AIServiceError::aiOff();

    // Each refusal names what to change: a length message for a blank
    // instruction or an unsafe document sent the user the wrong way.
    if (isUnusable(request.instruction) ||
        platform::text::graphemeCount(request.selection) > maxSelectionCharacters) {
        throw failure(requestRefused);
    }
    if (platform::text::trimmedWhiteSpace(request.instruction).empty())
        throw failure(instructionMissing);
    if (!OrvoUI::Model::SummaryDocument::isSafe(request.document)) throw failure(documentRefused);
    if (!request.selection.empty() && !containsCanonically(request.document, request.selection))
        throw failure(selectionGone);
    if (request.operation != "ask" && request.operation != "refine")
        throw failure(operationRefused);

    const Run reading(*store);
    std::vector<ContextEntry> context;
    // The edited meeting must come first: front() is read as that meeting below, and the first log
    // entry gets the model and token figures.
    context.push_back(reading.read(editedID));
    std::vector<API::APITranscriptLine> outgoing = context.front().sent;
    std::unordered_map<std::string, Citation> citations;
    for (const auto& line : context.front().lines) {
        // Lines of the edited meeting are cited by their own ids. If an id occurs twice, the first
        // line keeps it.
        citations.try_emplace(line.id, line.id, line.shortTime(), editedID);
    }

    std::vector<Meeting> related;
    std::unordered_set<std::string> relatedIDs;
    std::vector<TaggedFile> files;
    // A meeting tagged both directly and through its folder is taken once, at its first mention.
    // Its place in the list becomes the number in its citation keys.
    const auto take = [&](const Meeting& meeting) {
        if (relatedIDs.insert(meeting.id).second) related.push_back(meeting);
    };
    // Mentions past the limit are ignored without an error.
    const std::size_t mentions =
        std::min(request.mentions.size(), OrvoUI::Model::MentionCatalog::maxMentions);
    for (std::size_t i = 0; i < mentions; ++i) {
        const auto& mention = request.mentions[i];
        switch (mention.kind) {
            case SummaryMention::Kind::meeting: {
                // The edited meeting is already in the context, so tagging it adds nothing. A
                // meeting the store no longer has is skipped too, while one with AI turned off
                // stops the run.
                if (mention.target == editedID) break;
                const auto meeting = store->meeting(mention.target);
                if (!meeting) break;
                if (!store->isAIAllowed(meeting->id)) {
                    throw failure("AI is off for \u201c" + meeting->title +
                                  "\u201d. Turn it on to use this meeting.");
                }
                take(*meeting);
                break;
            }
            case SummaryMention::Kind::folder:
                for (const auto& meeting :
                     OrvoUI::Model::MentionCatalog::meetings(mention.target, *store, editedID)) {
                    take(meeting);
                }
                break;
            case SummaryMention::Kind::file:
                files.push_back(readFile(mention.target));
                break;
        }
    }

    for (std::size_t i = 0; i < related.size(); ++i) {
        const auto& meeting = related[i];
        context.push_back(reading.read(meeting.id));
        const auto& entry = context.back();
        // Sent lines are matched to the read ones by id, not by position. The pointers lead into
        // this entry's lines and are used only within this pass, before the next push_back can
        // move the entries.
        std::unordered_map<std::string, const TranscriptLine*> byID;
        for (const auto& line : entry.lines) byID.emplace(line.id, &line);
        const std::string title = TranscriptPayload::redact(meeting.title);
        for (std::size_t j = 0; j < entry.sent.size(); ++j) {
            const auto found = byID.find(entry.sent[j].id);
            if (found == byID.end()) continue;
            // Keys by position, so two lines sharing an id never share a key.
            const std::string key = "related" + std::to_string(i) + "~" + std::to_string(j);
            citations.insert_or_assign(
                key, Citation(found->second->id, found->second->shortTime(), meeting.id));
            // The new id and speaker go on a copy. The entry must keep the original ids, as the
            // log entries below match them with the lines read; with keys in their place the
            // source hash would be missing and no redaction counted.
            auto line = entry.sent[j];
            line.id = key;
            // "Ann" in a meeting called "Budget" goes out as "Ann · Budget", which tells her apart
            // from an Ann in the edited meeting.
            line.speaker =
                TranscriptPayload::clamp(line.speaker + " \u00b7 " + title, maxRelatedSpeakerChars);
            outgoing.push_back(std::move(line));
        }
    }

    if (outgoing.empty()) throw AIServiceError::nothingToSend();
    // A result here means a limit was broken. The check covers the lines of all meetings together,
    // and nothing is cut to make them fit.
    if (API::RequestLimits::check(editedID, outgoing, std::nullopt)) {
        throw failure(contextTooLarge);
    }

    std::optional<API::MeetingContext> description;
    // Without a start time no description is sent. The attendees are the speakers of the edited
    // meeting only, and the set merges equal names.
    if (const auto meeting = store->meeting(editedID); meeting && meeting->startedAt) {
        std::set<std::string> attendees;
        for (const auto& line : context.front().lines) {
            attendees.insert(TranscriptPayload::redact(reading.speakerName(line.speakerID)));
        }
        description = MeetingSummaryGenerator::context(TranscriptPayload::redact(meeting->title),
                                                       *meeting->startedAt,
                                                       {attendees.begin(), attendees.end()});
    }

    API::SummaryEditRequest edit;
    edit.meetingID = editedID;
    edit.instruction = instruction(request.instruction, files);
    // An instruction that passed alone can fail here, because the file texts and headings now
    // count towards the same limit.
    if (isUnusable(edit.instruction)) throw failure(filesTooLong);
    edit.document = TranscriptPayload::redact(request.document);
    edit.selection = TranscriptPayload::redact(request.selection);
    edit.operation = request.operation;
    edit.lines = std::move(outgoing);
    edit.meeting = std::move(description);
    std::vector<std::string> terms;
    for (const auto& term : store->glossary()) terms.push_back(term.term);
    edit.glossary = TranscriptPayload::glossary(terms);
    // Redaction can lengthen a text past what the client lets through; that
    // refusal is ours and sends nothing, so it is not logged.
    if (!API::OrvoAPIClient::acceptsSummaryEdit(edit)) {
        throw aiServiceError(OrvoAPIError::invalidResponse(400));
    }

    // One entry per meeting of the context, the figures known before sending.
    std::vector<CloudRequestLog> entries;
    // With two tagged meetings this makes three entries, each with a meeting count of 3. The
    // edited meeting's comes first and so carries the tokens of the whole request.
    for (const auto& entry : context) {
        CloudRequestLog log;
        log.meetingID = entry.meetingID;
        log.kind = OrvoUI::Model::CloudRequestKind::summaryEdit;
        log.lineCount = static_cast<std::int64_t>(entry.sent.size());
        std::unordered_set<std::string> sentIDs;
        for (const auto& line : entry.sent) {
            log.charCount += API::RequestLimits::utf16Length(line.text);
            sentIDs.insert(line.id);
        }
        for (const auto& line : entry.lines) {
            if (sentIDs.contains(line.id)) {
                // Counted on the original text, as the sent text has already been redacted. Lines
                // that were not sent don't count.
                log.redactions += TranscriptPayload::redactionCount(line.plainText(false));
            }
        }
        log.meetingCount = static_cast<std::int64_t>(context.size());
        log.sourceContextHash = RequestLog::sourceContextHash(entry.sent, entry.lines);
        entries.push_back(std::move(log));
    }

    // Kept for the run: the answer is checked against it.
    const auto record = [store](const CloudRequestLog& entry) { store->recordCloudRequest(entry); };
    std::optional<API::SummaryEditResponse> response;
    try {
        // The entries are written before a failure is rethrown, so it is already logged, unless
        // exempt, when it is translated below. The context is not moved from, since the checks
        // after the call need it.
        response =
            co_await RequestLog::logged(client_->editSummary(std::move(edit), std::move(stop)),
                                        std::move(entries), record, now_);
    } catch (const OrvoAPIError& error) {
        throw aiServiceError(error);
    }

    // The user may have edited a transcript or turned AI off meanwhile; a
    // proposal made from what is no longer there is not offered.
    for (const auto& entry : context) {
        // One changed meeting is enough to refuse the answer, even if it was only tagged. The
        // request stays in the log, because it did go out.
        if (!store->isAIAllowed(entry.meetingID) ||
            !unchanged(store->transcript(entry.meetingID), entry.lines)) {
            throw failure(contextChanged);
        }
    }
    const auto& proposal = response->document;
    // The answer has to pass the same content check as the document that was sent.
    if (!OrvoUI::Model::SummaryDocument::isSafe(proposal.markdown)) throw failure(proposalRefused);
    OrvoUI::Model::SummaryAssistantResult result{proposal.markdown, {}};
    for (const auto& cited : proposal.citations) {
        const auto found = citations.find(cited);
        // A single unknown key refuses the whole proposal, while an answer with no citations is
        // accepted. "related0~3" leads to the fourth sent line of the first tagged meeting and is
        // returned with that line's own id, time and meeting.
        if (found == citations.end()) throw failure(proposalRefused);
        result.citations.push_back(found->second);
    }
    co_return result;
}

}  // namespace OrvoBackend::Adapters
