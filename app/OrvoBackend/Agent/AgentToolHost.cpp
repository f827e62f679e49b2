/*
 * Turns a tool call from the service into a card the user can judge, then into text the service
 * can read. action() checks the arguments and words the card, approve() or isPreApproved() settles
 * consent, and run() picks the tool by the action's kind. For a meeting, action() leaves the id
 * and the AI-off notice in shownReads_ under the action's id, and readMeeting() accepts only ids
 * found there, so action() has to come before run(). Meeting tools read through env_, while file
 * tools hand a copy of the file access to a background worker and turn exceptions into failed
 * outputs.
 */
#include "OrvoBackend/Agent/AgentToolHost.h"

#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoBackend/Agent/AgentTools.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/UnicodeText.h"
#include "RawValue/RawValue.h"
#include "Text/Text.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace OrvoBackend::Agent {

namespace {

using Adapters::TranscriptPayload::redact;
using OrvoUI::Model::AgentAction;
using OrvoUI::Model::AgentApprovalMode;
using OrvoUI::Model::AgentDecision;
using OrvoUI::Model::AgentEvent;
using OrvoUI::Model::Meeting;
namespace text = platform::text;
namespace unicode = OrvoUI::Model::unicode;

// The last member called `key` when it is a string; other types count as absent.
std::optional<std::string> stringArgument(const AnyDecodable::Object& args, std::string_view key) {
    // Walking from the back lets the last duplicate decide: with query "a" followed by query 7,
    // the number is met first and the result is absent, not "a".
    for (auto it = args.rbegin(); it != args.rend(); ++it) {
        if (it->key != key) continue;
        if (const auto* value = std::get_if<std::string>(&it->value.value)) return *value;
        return std::nullopt;
    }
    return std::nullopt;
}

// An argument as the action reads it: trimmed, absent when empty.
std::optional<std::string> actionArgument(const AnyDecodable::Object& args, std::string_view key) {
    auto value = stringArgument(args, key);
    if (!value) return std::nullopt;
    // "  budget " becomes "budget" and a string of blanks becomes nothing, so callers need one
    // test for a missing, non-string or blank argument.
    std::string trimmed(text::trimmedWhiteSpace(*value));
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// What the approval card shows of an argument.
std::string shown(const std::string& argument) {
    return text::graphemePrefix(argument, AgentToolHost::maxArgumentChars);
}

// The newline goes before each part but the first, so "a" and "b" give "a\nb" with nothing
// trailing, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += '\n';
        out += parts[i];
    }
    return out;
}

// `reason` goes to the service as the tool's error; `words` tell the user.
AgentToolOutput failedWith(std::string reason, std::string words) {
    // The empty second member means that no line ids accompany a failure; the third marks the
    // output as failed.
    return {std::move(reason), {}, true, std::move(words)};
}

// The service reads the failure's case name.
AgentToolOutput fileFailure(std::exception_ptr thrown) {
    using Failure = AgentFileAccess::Failure;
    // Rethrowing lets the catch clauses sort the exception by type. The pointer must not be null,
    // which holds because callers take it from std::current_exception() inside their own handlers.
    try {
        std::rethrow_exception(thrown);
    } catch (const AgentFileAccess::Error& error) {
        const auto words = [&]() -> std::string {
            // There is no default case, so a compiler that checks enum switches can point out a
            // newly added failure. Until it gets words of its own, such a value shares the general
            // sentence after the switch.
            switch (error.failure()) {
                case Failure::notGranted:
                    return "not among the files you allowed";
                case Failure::notFound:
                    return "nothing is there";
                case Failure::notText:
                    return "not a file it can read";
                case Failure::tooLarge:
                    return "too large to read";
                case Failure::unreadable:
                    break;
            }
            return "it could not be read";
        }();
        return failedWith(std::string(platform::rawValue(error.failure())), words);
    } catch (...) {
    }
    // Exceptions other than AgentFileAccess::Error end here, so their own message reaches neither
    // the service nor the user.
    return failedWith("could not read", "it could not be read");
}

// True only for extensions that are supported but not plain. An unknown extension gives false as
// well, which makes readFile() try the file as ordinary text.
bool isConvertedDocument(const std::string& path) {
    const std::string extension = OrvoUI::Model::FileToText::extension(path);
    return OrvoUI::Model::FileToText::supportedExtensions().contains(extension) &&
           !OrvoUI::Model::FileToText::plainExtensions().contains(extension);
}

}  // namespace

// The executor is kept by reference and must outlive the host, whereas the client and the
// environment are shared. In the initializers of mode and files, the name inside the parentheses
// is the parameter, not the member.
AgentToolHost::AgentToolHost(std::shared_ptr<API::OrvoAPIClient> client,
                             std::shared_ptr<AgentEnvironment> env, AgentApprovalMode mode,
                             AgentFileAccess files, OrvoRuntime::MainExecutor& executor,
                             std::stop_token stop, Clock now)
    : mode(mode),
      files(std::move(files)),
      client_(std::move(client)),
      env_(std::move(env)),
      executor_(executor),
      stop_(std::move(stop)),
      now_(std::move(now)) {}

QCoro::Task<AgentStep> AgentToolHost::nextStep(std::string goal, std::vector<AgentToolSpec> tools,
                                               std::vector<AgentStepMessage> steps,
                                               std::vector<std::string> knownIDs) {
    // Only the goal is redacted at this point; the tools redact transcript lines and file text
    // while they build their outputs.
    API::AgentStepRequest request{redact(goal), std::move(tools), std::move(steps),
                                  std::move(knownIDs)};
    // The local copy lives in the coroutine frame, so the client survives until the answer arrives
    // even if the host lets go of it during the wait.
    auto client = client_;
    auto response = co_await client->agentStep(std::move(request), stop_);
    co_return std::move(response.step);
}

// Tries id, then equal title, then partial title, finishing one pass over the library before
// starting the next. With "Budget review" listed before "Budget", the text "budget" therefore
// finds the second, although the first contains it. Within a pass the earlier meeting wins. The
// caller supplies non-empty text, since actionArgument() drops blanks.
std::optional<Meeting> AgentToolHost::findMeeting(const std::string& wanted) const {
    const auto meetings = env_->meetings();
    for (const auto& meeting : meetings)
        if (meeting.id == wanted) return meeting;
    for (const auto& meeting : meetings)
        if (text::equalsIgnoringCaseAndDiacritics(meeting.title, wanted)) return meeting;
    for (const auto& meeting : meetings)
        if (text::containsIgnoringCaseAndDiacritics(meeting.title, wanted)) return meeting;
    return std::nullopt;
}

// Gives no action for an unknown tool, a missing required argument or a meeting that cannot be
// found. The alwaysAsk flag chosen here is what isPreApproved() later reads, so it must be true
// wherever the auto mode may not decide alone.
std::optional<AgentAction> AgentToolHost::action(const std::string& tool,
                                                 const AnyDecodable::Object& args) {
    using Kind = AgentAction::Kind;
    auto make = [](Kind kind, std::string summary, bool alwaysAsk) {
        return AgentAction::make(kind, std::move(summary), true, alwaysAsk);
    };
    if (tool == AgentTools::searchMeetings) {
        const auto query = actionArgument(args, "query");
        if (!query) return std::nullopt;
        return make(Kind::searchMeetings, "Search meetings for " + unicode::quoted(shown(*query)),
                    false);
    }
    if (tool == AgentTools::readMeeting) {
        const auto wanted = actionArgument(args, "meeting");
        if (!wanted) return std::nullopt;
        const auto meeting = findMeeting(*wanted);
        if (!meeting) return std::nullopt;
        // One value drives three things: the words on the card, the forced question, and the note
        // of what the user was told. They must stay in agreement, because readMeeting() relies on
        // that note.
        const bool aiOff = !env_->isAIAllowed(meeting->id);
        auto action = make(Kind::readMeeting,
                           "Read the meeting " + unicode::quoted(meeting->title) +
                               (aiOff ? " (AI is off for it)" : ""),
                           aiOff);
        // Stored after make() because the key is the new action's own id; run() receives that
        // action and finds the entry through it.
        shownReads_[action.id] = {meeting->id, aiOff};
        return action;
    }
    if (tool == AgentTools::listFiles) {
        const auto path = actionArgument(args, "path");
        // The path is optional here: without one, the card speaks of the allowed folders and the
        // tool later passes no path to files.list().
        return make(Kind::listFiles, "List " + (path ? shown(*path) : "the allowed folders"),
                    false);
    }
    if (tool == AgentTools::readFile) {
        const auto path = actionArgument(args, "path");
        if (!path) return std::nullopt;
        // Decided on the whole path, the one the tool will read; only the
        // card shows it cut.
        if (pictureReader && files.isPicture(*path)) {
            // The question is forced even for a picture in an allowed folder, because the image
            // itself may leave the computer. Without a pictureReader that cannot happen, and the
            // ordinary card below is used.
            return make(Kind::readFile,
                        "Read the picture " + shown(*path) +
                            ". If it has no text, the picture itself is sent to the AI to be "
                            "described",
                        true);
        }
        bool inside = true;
        try {
            // Called only to see whether it throws; the result is dropped. An
            // AgentFileAccess::Error of whatever kind forces a question, while other exceptions
            // pass on to the caller.
            files.resolve(*path);
        } catch (const AgentFileAccess::Error&) {
            inside = false;
        }
        return make(Kind::readFile, "Read the file " + shown(*path), !inside);
    }
    if (tool == AgentTools::searchFiles) {
        const auto query = actionArgument(args, "query");
        if (!query) return std::nullopt;
        return make(Kind::searchFiles, "Search files for " + unicode::quoted(shown(*query)), false);
    }
    return std::nullopt;
}

// The tool name is ignored: the kind of the action decides what runs, so the work matches the card
// that was shown. The arguments arrive by value because the coroutine may still need them after
// the caller's own objects are gone.
QCoro::Task<AgentToolOutput> AgentToolHost::run(AgentAction action, std::string,
                                                AnyDecodable::Object args) {
    using Kind = AgentAction::Kind;
    switch (action.kind) {
        case Kind::searchMeetings:
            // A missing query becomes an empty string, which searchMeetings() reports as a failure
            // after its own trimming.
            co_return searchMeetings(stringArgument(args, "query").value_or(""));
        case Kind::readMeeting:
            // The meeting the card named, by id: a rename or delete while the
            // card waited must not lead to another meeting.
            co_return readMeeting(action.id);
        case Kind::listFiles:
            co_return co_await listFiles(stringArgument(args, "path"));
        case Kind::readFile:
            co_return co_await readFile(stringArgument(args, "path").value_or(""));
        case Kind::searchFiles:
            co_return co_await searchFiles(stringArgument(args, "query").value_or(""),
                                           stringArgument(args, "path"));
    }
    // Reached only by a kind that none of the cases handles, so that the coroutine still yields an
    // output.
    co_return failedWith("could not read", "it could not be read");
}

QCoro::Task<AgentDecision> AgentToolHost::approve(AgentAction action) {
    // Held locally so that the environment stays alive while the user is deciding.
    auto env = env_;
    co_return co_await env->ask(std::move(action));
}

bool AgentToolHost::isPreApproved(const AgentAction& action) const {
    // Both conditions count: in auto mode a card with alwaysAsk still has to be asked, and in
    // other modes nothing is approved in advance.
    return mode == AgentApprovalMode::auto_ && !action.alwaysAsk;
}

void AgentToolHost::record(const AgentEvent& event) {
    env_->emitEvent(event);
}

std::vector<AgentToolHost::Entry> AgentToolHost::lineEntries(
    const Meeting& meeting, std::size_t limit,
    const std::function<bool(const std::string&)>& keep) const {
    const auto lines = env_->transcript(meeting.id);
    std::vector<Entry> entries;
    // The limit counts transcript lines before filtering, so 400 lines of which 30 are blank give
    // 370 entries. SIZE_MAX leaves the whole transcript in reach.
    const std::size_t count = std::min(limit, lines.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& line = lines[i];
        const std::string plain = line.plainText(false);
        // The filter sees the words before redaction, so a search can match text that the output
        // then hides.
        if (!keep(plain)) continue;
        const std::string said(text::trimmedWhiteSpace(redact(plain)));
        if (said.empty()) continue;
        const std::int64_t start = line.seconds();
        // A line lasts until the next one starts; the last until its own end
        // when known.
        std::int64_t end = start;
        // The neighbour comes from the full transcript, even when it lies past the limit or the
        // filter drops it. Lines starting at 10 and 25 thus give 10-25 for the first, whether or
        // not the second is returned.
        if (i + 1 < lines.size()) {
            end = lines[i + 1].seconds();
        } else if (line.endSeconds) {
            end = static_cast<std::int64_t>(*line.endSeconds);
        }
        // Guards against an end before the start: a line at 40 followed by one at 35 is written as
        // 40-40. The cast above cuts fractions, so a known end of 12.9 counts as 12.
        end = std::max(end, start);
        // The same id goes into the text and into lineID, so an id quoted from the text can be
        // matched with the returned list. Meeting m1 with line l3 yields "[m1~l3 10-25] Ann:
        // hello".
        const std::string id = meeting.id + "~" + line.id;
        entries.push_back({"[" + id + " " + std::to_string(start) + "-" + std::to_string(end) +
                               "] " + redact(env_->speakerName(line.speakerID, meeting.id)) + ": " +
                               said,
                           id});
    }
    return entries;
}

// One entry covers one meeting, so a search calls this once for each meeting that contributed
// lines. Characters are counted by the callers in UTF-16 units, after redaction.
void AgentToolHost::logRead(const std::string& meetingID, std::size_t lines,
                            std::int64_t characters) {
    OrvoUI::Model::CloudRequestLog entry;
    entry.id = 0;
    entry.meetingID = meetingID;
    entry.kind = OrvoUI::Model::CloudRequestKind::agent;
    entry.sentAt = now_();
    entry.lineCount = static_cast<std::int64_t>(lines);
    entry.charCount = characters;
    entry.redactions = 0;
    entry.meetingCount = 1;
    entry.succeeded = true;
    env_->logCloud(entry);
}

AgentToolOutput AgentToolHost::searchMeetings(const std::string& raw) {
    const std::string query(text::trimmedWhiteSpace(raw));
    const std::string folded = text::foldCaseAndDiacritics(query);
    // Without this check an empty needle would be found in every line, and the search would return
    // arbitrary text.
    if (folded.empty()) return failedWith("no query", "there was nothing to search for");

    const auto meetings = env_->meetings();
    std::vector<std::string> texts;
    std::vector<std::string> lineIDs;
    // The environment only proposes meetings; the lines are matched again below. Those with AI off
    // are skipped but still use up a place: of eight ids with three off, five remain.
    for (const auto& id : env_->searchMeetings(query, maxMeetingsSearched)) {
        if (texts.size() >= maxSearchLines) break;
        if (!env_->isAIAllowed(id)) continue;
        const auto meeting = std::find_if(meetings.begin(), meetings.end(),
                                          [&](const Meeting& m) { return m.id == id; });
        // An id that is absent from the library list is passed over, since there would be no title
        // to tag its lines with.
        if (meeting == meetings.end()) continue;
        const std::string prefix = redact(meeting->title) + " \u00B7 ";
        // Both sides are folded, so "cafe" finds "Café". A meeting proposed for another reason,
        // with no matching line, yields no entries and is not logged.
        const auto entries = lineEntries(*meeting, SIZE_MAX, [&](const std::string& plain) {
            return text::foldCaseAndDiacritics(plain).find(folded) != std::string::npos;
        });
        std::size_t taken = 0;
        std::int64_t characters = 0;
        for (const auto& entry : entries) {
            // Two limits apply together: four meetings with five lines each fill the 20 places,
            // and a fifth is then not opened.
            if (taken >= maxLinesPerMeeting || texts.size() >= maxSearchLines) break;
            texts.push_back(prefix + entry.text);
            lineIDs.push_back(entry.lineID);
            // Measured after the title prefix is added, so the log counts the prefix with each
            // line.
            characters += API::RequestLimits::utf16Length(texts.back());
            ++taken;
        }
        if (taken > 0) logRead(meeting->id, taken, characters);
    }
    // Finding nothing is an ordinary answer, not a failure, so the failed flag stays false.
    if (texts.empty()) return {"no matching lines in meetings with AI on", {}, false};
    return {joined(texts), std::move(lineIDs), false};
}

AgentToolOutput AgentToolHost::readMeeting(const std::string& actionID) {
    const AgentToolOutput noSuchMeeting =
        failedWith("no such meeting", "the meeting is no longer in your library");
    const auto shown = shownReads_.find(actionID);
    // An action id that action() did not record is refused, so a read cannot happen without a card
    // that named the meeting.
    if (shown == shownReads_.end()) return noSuchMeeting;
    const auto meetings = env_->meetings();
    const auto meeting = std::find_if(meetings.begin(), meetings.end(), [&](const Meeting& m) {
        return m.id == shown->second.meetingID;
    });
    if (meeting == meetings.end()) return noSuchMeeting;
    // Asked again now: AI may have been turned off while the card waited,
    // and an allow given on a card that did not say so covers nothing of it.
    if (!shown->second.aiOffShown && !env_->isAIAllowed(meeting->id))
        return failedWith("AI is off for this meeting", "AI is off for it, so nothing was sent");
    // The filter accepts everything here; only the line limit and the dropping of blank lines
    // shorten the transcript.
    const auto entries =
        lineEntries(*meeting, maxMeetingLines, [](const std::string&) { return true; });
    if (entries.empty()) return {"the meeting has no transcript text", {}, false};
    std::vector<std::string> texts;
    std::vector<std::string> lineIDs;
    std::int64_t characters = 0;
    for (const auto& entry : entries) {
        texts.push_back(entry.text);
        lineIDs.push_back(entry.lineID);
        characters += API::RequestLimits::utf16Length(entry.text);
    }
    logRead(meeting->id, entries.size(), characters);
    return {redact(meeting->title) + "\n" + joined(texts), std::move(lineIDs), false};
}

// The file tools read the disk on a worker: converting a document may run
// text recognition for seconds.
QCoro::Task<AgentToolOutput> AgentToolHost::listFiles(std::optional<std::string> path) {
    try {
        // Named, not a temporary in the co_await: g++ 12 may destroy such a
        // temporary twice.
        auto work = [files = files, path] {
            // The worker uses its own copies of the file access and the path, so it touches no
            // member of the host. The string_view points into the captured path, which lives as
            // long as the closure.
            return files.list(path ? std::optional<std::string_view>(*path) : std::nullopt);
        };
        auto names = co_await executor_.runInBackground(std::move(work));
        // Names are the user's text too.
        for (auto& name : names) name = redact(name);
        co_return AgentToolOutput{joined(names), {}, false};
    } catch (...) {
        co_return fileFailure(std::current_exception());
    }
}

QCoro::Task<AgentToolOutput> AgentToolHost::readFile(std::string path) {
    try {
        // Plain and unknown extensions are read directly; the rest go through conversion, which
        // may also return pictures in which no text was found.
        if (!isConvertedDocument(path)) {
            auto work = [files = files, path] { return files.read(path); };
            auto read = co_await executor_.runInBackground(std::move(work));
            std::string out = read.name + "\n" + redact(read.text);
            // Added after redaction and on its own line, so the marker reaches the service
            // unchanged.
            if (read.truncated) out += "\n[truncated]";
            co_return AgentToolOutput{std::move(out), {}, false};
        }
        const bool picture = files.isPicture(path);
        auto work = [files = files, path] { return files.readConverted(path); };
        auto converted = co_await executor_.runInBackground(std::move(work));
        std::vector<std::string> parts{redact(converted.reading.text)};
        const auto& pictures = converted.reading.pictures;
        // Only a file that is itself a picture is described, and only if it gave no text. Pictures
        // inside a document take the next branch, where they are counted but not sent.
        if (picture && !pictures.empty() && pictureReader) {
            // A copy, so that the callable stays valid during the wait even if the member is
            // replaced.
            auto reader = pictureReader;
            std::optional<std::string> description;
            // A failed description does not fail the read: the optional stays empty and a note
            // takes its place.
            try {
                description = co_await reader(pictures.front().jpeg, pictures.front().name);
            } catch (...) {
            }
            parts.push_back(description ? "[picture description]\n" + redact(*description)
                                        : "[the picture could not be described]");
        } else if (!pictures.empty()) {
            const std::size_t n = pictures.size();
            parts.push_back("[" + std::to_string(n) + " picture" + (n == 1 ? "" : "s") +
                            " with no readable text were not read]");
        }
        // Without this, a scan with no text would put an empty line between the file name and the
        // note about its pictures.
        std::erase_if(parts, [](const std::string& part) { return part.empty(); });
        std::string out = converted.name + "\n" + joined(parts);
        if (converted.truncated) out += "\n[truncated]";
        co_return AgentToolOutput{std::move(out), {}, false};
    } catch (...) {
        co_return fileFailure(std::current_exception());
    }
}

QCoro::Task<AgentToolOutput> AgentToolHost::searchFiles(std::string query,
                                                        std::optional<std::string> path) {
    try {
        auto work = [files = files, query, path] {
            return files.search(query,
                                path ? std::optional<std::string_view>(*path) : std::nullopt);
        };
        auto hits = co_await executor_.runInBackground(std::move(work));
        // No hits is a successful answer, unlike a path that cannot be read, which arrives as an
        // exception.
        if (hits.empty()) co_return AgentToolOutput{"no matches", {}, false};
        // Redaction follows the search, so the query is compared with the original text and only
        // the result is masked.
        for (auto& hit : hits) hit = redact(hit);
        co_return AgentToolOutput{joined(hits), {}, false};
    } catch (...) {
        co_return fileFailure(std::current_exception());
    }
}

}  // namespace OrvoBackend::Agent
