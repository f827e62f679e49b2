/*
 * Keeps the outline of a running recording current by sending new transcript lines to the service
 * in batches. An update first queues unseen lines, then passes the gates for AI, a running request
 * and enough text, and then sends batch after batch, each with the outline the one before
 * produced. An answer is filtered to lines already sent and turned into sections; an error only
 * changes the status fields and leaves the outline standing. All of this works on one shared state
 * object that the coroutine co-owns, and a generation number tells a suspended sequence that a
 * reset has happened.
 */
#include "OrvoBackend/Adapters/LiveSummaryUpdater.h"

#include "OrvoBackend/API/HTTP.h"
#include "OrvoBackend/API/RequestChecks.h"
#include "OrvoBackend/Adapters/RequestLog.h"
#include "OrvoBackend/Adapters/TranscriptPayload.h"
#include "OrvoUI/Model/SpeakerNameText.h"

#include <algorithm>
#include <set>

namespace OrvoBackend::Adapters {

namespace {

using API::OrvoAPIError;
using Case = OrvoAPIError::Case;
using OrvoUI::Model::LiveSummaryState;
using OrvoUI::Model::TranscriptLine;

// The client refuses such an id before sending, and would refuse it again
// on every later update; the line could never go out.
bool isUsableLineID(const std::string& id) {
    return !id.empty() && API::RequestLimits::utf16Length(id) <= API::RequestLimits::maxLineIDChars;
}

}  // namespace

// Everything the coroutine needs across its suspensions. A line id found in one of the four id
// sets is not queued again; an id can be in both the pending and the sent set while a sequence
// runs, since lines leave the queue only when it ends.
struct LiveSummaryUpdater::State {
    std::shared_ptr<API::OrvoAPIClient> client;
    std::string meetingID;
    std::vector<std::string> glossary;
    std::function<bool()> isAIEnabled;
    SpeakerName speakerName;
    Clock now;
    // The default returns an empty text, so run() can call it without a check when no context was
    // set.
    std::function<std::string()> context = [] { return std::string(); };
    std::int64_t minimumFirstUpdateChars = 200;
    Recorder recorder;

    Snapshot snapshot;
    bool isUpdating = false;
    std::int64_t requestsSent = 0;
    std::vector<TranscriptLine> pending;
    std::unordered_set<std::string> pendingIDs;
    std::unordered_set<std::string> sentLineIDs;
    std::unordered_set<std::string> withheldLineIDs;
    std::unordered_set<std::string> unusableLineIDs;
    CitationResolver resolver;
    // Bumped by reset(), so a sequence started before can tell it is stale.
    std::uint64_t generation = 0;

    // Lines are told apart by id alone, so callers can pass the whole transcript each time. The
    // first version of a line is the one that gets queued; the same id with a changed text is
    // passed over.
    void takeIn(const std::vector<TranscriptLine>& lines) {
        std::size_t unusable = 0;
        for (const auto& line : lines) {
            if (sentLineIDs.contains(line.id) || withheldLineIDs.contains(line.id) ||
                pendingIDs.contains(line.id) || unusableLineIDs.contains(line.id)) {
                continue;
            }
            if (!isUsableLineID(line.id)) {
                // Remembering the id keeps the count below to lines met for the first time, so the
                // same bad line is not logged at each update.
                unusableLineIDs.insert(line.id);
                ++unusable;
                continue;
            }
            pendingIDs.insert(line.id);
            pending.push_back(line);
        }
        if (unusable > 0) {
            API::Log::api().error("live summary: {} lines with an empty or over-long id left out",
                                  platform::pub(unusable));
        }
    }

    // Removes from the queue and its id set together. If only one of them changed, takeIn() would
    // either refuse a line that is no longer queued or queue one twice.
    template <class Predicate>
    void removePending(Predicate remove) {
        std::erase_if(pending, [&](const TranscriptLine& line) {
            if (!remove(line.id)) return false;
            pendingIDs.erase(line.id);
            return true;
        });
    }

    std::int64_t pendingChars() const {
        std::int64_t chars = 0;
        for (const auto& line : pending) {
            chars += API::RequestLimits::utf16Length(line.plainText(false));
        }
        return chars;
    }

    // Needs the ids of the answered batch in sentLineIDs already, or the citations of its lines
    // would be filtered out. `previous` is the outline that really went out with the request, not
    // simply the one held, so the new marks fit what the service saw.
    void apply(const API::LiveSummaryResponse& answer,
               const std::optional<API::LiveOutline>& previous) {
        auto kept = keepingKnownCitations(answer.liveSummary, sentLineIDs);
        // Sorted, so which of two equally named speakers an owner maps to
        // does not depend on hashing.
        std::set<std::string> speakers;
        for (const auto& [id, line] : resolver.lines) speakers.insert(line.speakerID);
        const SpeakerDirectory directory({speakers.begin(), speakers.end()}, speakerName);
        snapshot.sections = sections(kept, previous, resolver, directory);
        // An answer that does not say whether its citations were verified counts as not verified.
        snapshot.serverCitationsVerified = answer.verification.citationsVerified.value_or(false);
        // Compared before `kept` is moved into the snapshot on the next line. It is false as soon
        // as the filter removed one citation, point or action item.
        snapshot.allCitationsResolved = kept == answer.liveSummary;
        snapshot.outline = std::move(kept);
        snapshot.state = LiveSummaryState::ok;
        snapshot.lastUpdated = now();
        snapshot.retryAfter.reset();
        snapshot.lastError.reset();
    }

    // The outline, sections and lastUpdated stay as they are, so the last good result remains
    // visible beside the error.
    void fail(const OrvoAPIError& error) {
        snapshot.lastError = error;
        switch (error.errorCase()) {
            case Case::budgetExceeded:
                snapshot.state = LiveSummaryState::budget;
                break;
            case Case::rateLimited:
                // Five seconds stand in when the service names no delay. With an outline present
                // the state is left alone and only retryAfter and lastError tell of the limit.
                snapshot.retryAfter = error.retryAfterSeconds().value_or(5.0);
                if (!snapshot.outline) snapshot.state = LiveSummaryState::waiting;
                break;
            case Case::aiDisabled:
                snapshot.state = LiveSummaryState::off;
                break;
            case Case::offline:
            case Case::timedOut:
                snapshot.state = LiveSummaryState::offline;
                break;
            // A cancelled request says nothing about the service, so the state stays; the error
            // itself is still recorded.
            case Case::cancelled:
                break;
            default:
                snapshot.state = LiveSummaryState::error;
                break;
        }
    }
};

LiveSummaryUpdater::LiveSummaryUpdater(std::shared_ptr<API::OrvoAPIClient> client,
                                       std::string meetingID, std::vector<std::string> glossary,
                                       std::function<bool()> isAIEnabled, SpeakerName speakerName,
                                       Clock now)
    : state_(std::make_shared<State>()) {
    state_->client = std::move(client);
    state_->meetingID = std::move(meetingID);
    state_->glossary = std::move(glossary);
    state_->isAIEnabled = std::move(isAIEnabled);
    state_->speakerName = std::move(speakerName);
    state_->now = std::move(now);
    // Read from the state, because the parameter was moved from above.
    state_->resolver.meetingID = state_->meetingID;
}

LiveSummaryUpdater::~LiveSummaryUpdater() = default;

QCoro::Task<LiveSummaryUpdater::Snapshot> LiveSummaryUpdater::update(
    std::vector<TranscriptLine> lines) {
    // run() is static and gets its own reference to the state, so nothing in it goes through this
    // object after a suspension.
    return run(state_, std::move(lines));
}

QCoro::Task<LiveSummaryUpdater::Snapshot> LiveSummaryUpdater::run(
    std::shared_ptr<State> s, std::vector<TranscriptLine> lines) {
    // Comes before the AI gate so that lines arriving while AI is off are queued first and then
    // withheld below.
    s->takeIn(lines);
    if (!s->isAIEnabled()) {
        // The whole queue is marked, including lines left from earlier updates or belonging to a
        // request in flight. Clearing the queue without marking them would let the next update
        // take them in again and send them.
        for (const auto& line : s->pending) s->withheldLineIDs.insert(line.id);
        s->pending.clear();
        s->pendingIDs.clear();
        s->snapshot.state = LiveSummaryState::off;
        co_return Snapshot(s->snapshot);
    }
    // Stands after the AI gate, so switching AI off also withholds lines during a request. The
    // lines just taken in stay queued for a later update.
    if (s->isUpdating) co_return Snapshot(s->snapshot);
    if (s->pending.empty()) {
        if (!s->snapshot.outline) s->snapshot.state = LiveSummaryState::waiting;
        co_return Snapshot(s->snapshot);
    }
    // Holds back only the first outline. With the default of 200, a queue of 150 UTF-16 units
    // waits and one of 210 goes out; once an outline exists, a single short line is enough.
    if (!s->snapshot.outline && s->pendingChars() < s->minimumFirstUpdateChars) {
        s->snapshot.state = LiveSummaryState::waiting;
        co_return Snapshot(s->snapshot);
    }

    s->isUpdating = true;
    // A copy, because other calls can extend or clear the queue while this one is suspended. The
    // pointers in takenByID refer to its elements, so it must stay unchanged until the end.
    const std::vector<TranscriptLine> taken = s->pending;
    std::unordered_set<std::string> takenIDs;
    for (const auto& line : taken) takenIDs.insert(line.id);
    const auto requestLines = TranscriptPayload::lines(taken, s->speakerName, std::nullopt);
    // Ids the payload really carries. Taken lines without one have nothing to send and are removed
    // below even when a request fails.
    std::unordered_set<std::string> requestIDs;
    for (const auto& line : requestLines) requestIDs.insert(line.id);
    // Done before sending, as apply() needs the lines for time labels and speakers.
    s->resolver.add(taken);
    const auto batches = TranscriptPayload::batches(requestLines);
    if (batches.empty()) {
        // With nothing to send, these lines would otherwise sit in the queue and be tried at each
        // update.
        s->removePending([&](const std::string& id) { return takenIDs.contains(id); });
        s->isUpdating = false;
        co_return Snapshot(s->snapshot);
    }

    const auto generation = s->generation;
    const auto languageHint = TranscriptPayload::languageHint(taken);
    std::unordered_map<std::string, const TranscriptLine*> takenByID;
    for (const auto& line : taken) takenByID.emplace(line.id, &line);

    // One batch at a time, since each request carries the outline that the answer before it
    // produced.
    for (std::size_t index = 0; index < batches.size(); ++index) {
        const auto& batch = batches[index];
        // Turning AI off stops a sequence between its requests: nothing
        // more leaves the machine once the user said no.
        if (index > 0 && !s->isAIEnabled()) {
            // Batches already answered leave the queue and the rest stays. If AI is still off at
            // the next update they are withheld there; if it is on again they are sent.
            s->removePending([&](const std::string& id) { return s->sentLineIDs.contains(id); });
            s->snapshot.state = LiveSummaryState::off;
            s->isUpdating = false;
            co_return Snapshot(s->snapshot);
        }
        API::LiveSummaryRequest request;
        request.meetingID = s->meetingID;
        request.languageHint = languageHint;
        request.glossary = TranscriptPayload::glossary(s->glossary);
        request.lines = batch;
        // An outline without content is sent as none, so the answer to it marks no item as new.
        if (s->snapshot.outline && !s->snapshot.outline->isEmpty()) {
            request.previous = s->snapshot.outline;
        }
        if (auto context = s->context(); !context.empty()) {
            request.context = TranscriptPayload::redact(context);
        }
        // An outline grown past the limit would refuse every later update
        // for the rest of the recording; the service gets the batch alone.
        if (auto violation = API::RequestLimits::check(request);
            violation &&
            violation->kind == API::RequestLimits::Violation::Kind::previousOutlineTooLong) {
            API::Log::api().info("live summary: previous outline of {} units left out",
                                 platform::pub(violation->first));
            request.previous.reset();
        }
        // Copied after the length check and before the request is moved into the call. If the
        // outline was left out, this is empty too and apply() marks nothing as new.
        const auto previous = request.previous;

        OrvoUI::Model::CloudRequestLog entry;
        entry.meetingID = s->meetingID;
        entry.kind = OrvoUI::Model::CloudRequestKind::liveSummary;
        entry.lineCount = static_cast<std::int64_t>(batch.size());
        // The characters are counted on the text that goes out, the redactions on the original
        // line, where the replaced parts are still present.
        for (const auto& line : batch) {
            entry.charCount += API::RequestLimits::utf16Length(line.text);
            if (auto found = takenByID.find(line.id); found != takenByID.end()) {
                entry.redactions +=
                    TranscriptPayload::redactionCount(found->second->plainText(false));
            }
        }
        entry.meetingCount = 1;
        entry.sourceContextHash = RequestLog::sourceContextHash(batch, taken);

        // Counted before the call, so failed requests are included.
        ++s->requestsSent;
        auto client = s->client;
        std::optional<API::LiveSummaryResponse> answer;
        std::optional<OrvoAPIError> failure;
        try {
            answer = co_await client->updateLiveSummary(std::move(request));
        } catch (const OrvoAPIError& error) {
            // Held until after the try block, so success and failure share the one logging path
            // below.
            failure = error;
        }

        // Exactly one of answer and failure is set here, so the failure is read only when there is
        // no answer. The record is written before the reset check because the request went out
        // either way.
        if (s->recorder && (answer || !RequestLog::isExempt(*failure))) {
            entry.sentAt = s->now();
            entry.succeeded = answer.has_value();
            if (answer) {
                entry.model = answer->usage.model;
                entry.inputTokens = answer->usage.inputTokens;
                entry.outputTokens = answer->usage.outputTokens;
            }
            s->recorder(entry);
        }
        // reset() leaves isUpdating set, so updates made between the reset and this point only
        // queue their lines. Clearing the flag here lets the next update send them.
        if (s->generation != generation) {
            // Reset meanwhile: what this sequence learnt belongs to lines
            // and an outline that are gone.
            s->isUpdating = false;
            co_return Snapshot(s->snapshot);
        }
        if (failure) {
            s->fail(*failure);
            // Drops what was answered and what had nothing to send; the failed batch and those
            // after it stay for the next update. If the second of three batches fails, the first
            // leaves the queue and the second and third remain.
            s->removePending([&](const std::string& id) {
                return s->sentLineIDs.contains(id) ||
                       (takenIDs.contains(id) && !requestIDs.contains(id));
            });
            s->isUpdating = false;
            co_return Snapshot(s->snapshot);
        }
        // Must precede apply(), which accepts citations of sent lines only.
        for (const auto& line : batch) s->sentLineIDs.insert(line.id);
        s->apply(*answer, previous);
    }
    // Only the lines taken at the start go; those queued during the requests wait for the next
    // update.
    s->removePending([&](const std::string& id) { return takenIDs.contains(id); });
    s->isUpdating = false;
    co_return Snapshot(s->snapshot);
}

// The outline is changed along with the sections because it goes out as the previous one and is
// compared with the next answer. Under the old name, an unchanged point could come back as new.
// Item ids are not touched and keep the text they were built from until an answer rebuilds the
// sections.
void LiveSummaryUpdater::renameSpeaker(const std::string& from, const std::string& to) {
    if (from == to) return;
    const auto renamed = [&](const std::string& text) {
        return OrvoUI::Model::SpeakerNameText::replacing(from, to, text);
    };
    auto& snapshot = state_->snapshot;
    if (snapshot.outline) {
        for (auto* list : {&snapshot.outline->topics, &snapshot.outline->decisions,
                           &snapshot.outline->openQuestions}) {
            for (auto& point : *list) point.text = renamed(point.text);
        }
        for (auto& item : snapshot.outline->actionItems) {
            item.owner = renamed(item.owner);
            item.task = renamed(item.task);
        }
    }
    for (auto& section : snapshot.sections) {
        for (auto& item : section.items) {
            item.text = renamed(item.text);
            if (item.owner) item.owner = renamed(*item.owner);
        }
    }
}

// Settings such as the glossary, context and recorder survive, and so does the request count. The
// meeting id is put back into the fresh resolver, which stamps it on citations.
void LiveSummaryUpdater::reset() {
    auto& s = *state_;
    s.pending.clear();
    s.pendingIDs.clear();
    s.sentLineIDs.clear();
    s.withheldLineIDs.clear();
    s.unusableLineIDs.clear();
    s.resolver = CitationResolver{s.meetingID, {}};
    s.snapshot = Snapshot{};
    s.snapshot.state = s.isAIEnabled() ? LiveSummaryState::waiting : LiveSummaryState::off;
    // A suspended sequence compares this number after its request and then leaves without applying
    // the answer.
    ++s.generation;
}

const LiveSummaryUpdater::Snapshot& LiveSummaryUpdater::snapshot() const {
    return state_->snapshot;
}
bool LiveSummaryUpdater::isUpdating() const {
    return state_->isUpdating;
}
std::int64_t LiveSummaryUpdater::requestsSent() const {
    return state_->requestsSent;
}
const std::string& LiveSummaryUpdater::meetingID() const {
    return state_->meetingID;
}
const std::vector<std::string>& LiveSummaryUpdater::glossary() const {
    return state_->glossary;
}
void LiveSummaryUpdater::setGlossary(std::vector<std::string> glossary) {
    state_->glossary = std::move(glossary);
}
void LiveSummaryUpdater::setContext(std::function<std::string()> context) {
    state_->context = std::move(context);
}
std::int64_t LiveSummaryUpdater::minimumFirstUpdateChars() const {
    return state_->minimumFirstUpdateChars;
}
void LiveSummaryUpdater::setMinimumFirstUpdateChars(std::int64_t chars) {
    state_->minimumFirstUpdateChars = chars;
}
void LiveSummaryUpdater::setRecorder(Recorder recorder) {
    state_->recorder = std::move(recorder);
}

// Other values inside the range are kept rather than moved to one of the cadences: 120 becomes
// 300, 450 stays 450 and 3600 becomes 1200. Without a setting the first cadence, 300, applies.
double LiveSummaryUpdater::interval(const std::optional<API::UserSettings>& settings) {
    if (!settings || !settings->liveSummaryIntervalSeconds) return cadences.front();
    const auto seconds = *settings->liveSummaryIntervalSeconds;
    return static_cast<double>(std::clamp<std::int64_t>(seconds, 300, 1200));
}

}  // namespace OrvoBackend::Adapters
