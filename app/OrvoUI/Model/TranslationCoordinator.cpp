/*
 * Keeps a translation state for each transcript line and feeds waiting lines to an engine, one
 * batch in flight at a time. translate settles a line from memory or the store where it can and
 * queues the rest. scheduleFlush starts batchTask, which waits and then lets flush send a batch to
 * the background; apply records the answers and schedules the next batch. The key in an entry,
 * built from text, languages and engine name, ties an answer to the request it belongs to. The
 * state is used on the main thread, without locks.
 */
#include "OrvoUI/Model/TranslationCoordinator.h"

#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationHash.h"

#include "Error/Error.h"
#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model {

using Kind = TranslationCoordinator::Entry::State::Kind;

std::optional<TranslationCoordinator::Priority> TranslationCoordinator::priority(int rawValue) {
    // The range is checked before the cast, so another number gives none instead of an enum value
    // that no code expects.
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<Priority>(rawValue);
}

TranslationCoordinator::TranslationCoordinator(OrvoRuntime::MainExecutor& executor,
                                               std::shared_ptr<LineTranslationStore> lineStore,
                                               std::string target, std::string engineName,
                                               double batchDelay)
    : executor_(executor),
      store_(std::move(lineStore)),
      engineName_(std::move(engineName)),
      target_(std::move(target)),
      batchDelay_(batchDelay) {}

TranslationCoordinator::TranslationCoordinator(OrvoRuntime::MainExecutor& executor,
                                               std::shared_ptr<MeetingStore> store,
                                               std::string target, std::string engineName,
                                               double batchDelay)
    : TranslationCoordinator(executor, std::make_shared<MeetingTranslationStore>(std::move(store)),
                             std::move(target), std::move(engineName), batchDelay) {}

TranslationCoordinator::~TranslationCoordinator() {
    // This ends a batchTask that is still waiting. A batch already in flight runs on and finds its
    // QPointer null when it returns.
    if (flushTask_) flushTask_->request_stop();
}

std::string TranslationCoordinator::sourceLanguage(LineLanguage language) {
    // A line of several languages is sent as Vietnamese, the usual mix.
    if (language == LineLanguage::mixed) return "vi";
    return std::string(caseName(language));
}

std::string TranslationCoordinator::sourceText(const TranscriptLine& line) {
    // The trimmed text is both hashed and sent, so a change in the outer white space alone does
    // not translate a line again.
    return std::string(platform::text::trimmedWhiteSpace(line.plainText(false)));
}

// The flag is raised but not lowered, so a loop over many lines can share it and emit one signal
// at the end. Inside this method its name hides the changed signal.
void TranslationCoordinator::setEntry(const std::string& lineID, Entry entry, bool& changed) {
    auto found = entries_.find(lineID);
    if (found != entries_.end() && found->second == entry) return;
    entries_[lineID] = std::move(entry);
    changed = true;
}

void TranslationCoordinator::setProgress(TranslationProgress progress) {
    setIfChanged(progress_, progress, [this] { emit changed(Topic::progress); });
}

// The first loop settles what needs no store access and collects the rest as candidates. The store
// is then asked once for all their keys, and what it lacks is queued. The entries signal follows
// both loops, so a call emits it at most once.
void TranslationCoordinator::translate(const std::vector<TranscriptLine>& lines,
                                       const std::optional<std::string>& meetingID,
                                       Priority priority) {
    assertMainThread();
    bool entriesChanged = false;
    std::vector<Queued> candidates;
    Rows rows;
    for (const TranscriptLine& line : lines) {
        const std::string text = sourceText(line);
        if (text.empty()) continue;
        const auto entry = entries_.find(line.id);
        const auto seen = seenText_.find(line.id);
        // An unchanged line with an entry skips the hashing. This holds for failed lines too,
        // which is why retry removes their entries first.
        if (entry != entries_.end() && seen != seenText_.end() && seen->second == text) {
            if (entry->second.state.kind == Kind::pending) {
                auto queued = queue_.find(line.id);
                // A lower raw value is more urgent, and a repeated request can raise a line but
                // not lower it: queued at 2 and asked for at 0 it becomes 0, while the reverse
                // stays 0.
                if (queued != queue_.end() &&
                    static_cast<int>(priority) < static_cast<int>(queued->second.priority)) {
                    queued->second.priority = priority;
                }
            }
            continue;
        }
        seenText_[line.id] = text;
        const std::string code = sourceLanguage(line.language);
        sourceOf_[line.id] = code;
        const std::string key = TranslationHash::sourceKey(text, code, target_, engineName_);
        if (entry != entries_.end() && entry->second.key == key) continue;
        if (code == target_) {
            setEntry(line.id, {key, Entry::State::sameLanguage()}, entriesChanged);
            // An earlier text of this line may still be queued. Its key no longer matches the
            // entry, so its answer would be dropped.
            queue_.erase(line.id);
            continue;
        }
        if (const auto remembered = memory_.find(key); remembered != memory_.end()) {
            setEntry(line.id, {key, Entry::State::done(remembered->second)}, entriesChanged);
            queue_.erase(line.id);
            // The text is known, but perhaps from another line or meeting, so it is stored for
            // this one as well.
            if (meetingID) persist({{line.id, {remembered->second, key, code}}}, *meetingID);
            continue;
        }
        setEntry(line.id, {key, Entry::State::pending()}, entriesChanged);
        // The rising number records the order of asking, which flush uses among lines of equal
        // priority.
        ++sequence_;
        candidates.push_back({line.id, key, {text, code, target_}, meetingID, priority, sequence_});
    }
    if (!candidates.empty()) {
        // Lines with the same text and languages share a key, so the set asks for it once and the
        // answer serves each of them.
        std::set<std::string> keys;
        for (const Queued& candidate : candidates) keys.insert(candidate.key);
        const auto cached = store_->cachedTranslations(keys);
        TranslationProgress progress = progress_;
        for (Queued& candidate : candidates) {
            if (const auto hit = cached.find(candidate.key); hit != cached.end()) {
                setEntry(candidate.lineID, {candidate.key, Entry::State::done(hit->second)},
                         entriesChanged);
                queue_.erase(candidate.lineID);
                // The next line with this key is then answered from memory, without asking the
                // store.
                remember(candidate.key, hit->second);
                if (candidate.meetingID) {
                    rows[*candidate.meetingID][candidate.lineID] = {hit->second, candidate.key,
                                                                    candidate.request.source};
                }
                continue;
            }
            // Nothing queued or in flight means the last run is over, so the counts start again:
            // the first line makes it 0 of 1. Later candidates find the queue filled and add to
            // the same run.
            if (queue_.empty() && !inFlight_) progress = {};
            // A queued line whose text changed is still one line of the run.
            const bool replacing = queue_.count(candidate.lineID) > 0;
            const std::string lineID = candidate.lineID;
            queue_[lineID] = std::move(candidate);
            if (!replacing) ++progress.total;
        }
        setProgress(progress);
    }
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
    persistAll(rows);
    if (!candidates.empty()) scheduleFlush();
}

void TranslationCoordinator::retry(const std::vector<std::string>& lineIDs,
                                   const std::vector<TranscriptLine>& lines,
                                   const std::optional<std::string>& meetingID) {
    assertMainThread();
    const std::set<std::string> ids(lineIDs.begin(), lineIDs.end());
    bool entriesChanged = false;
    for (const std::string& id : ids) {
        auto entry = entries_.find(id);
        if (entry == entries_.end() || entry->second.state.kind != Kind::failed) continue;
        // The entry has to go, or translate would find the line unchanged and skip it.
        entries_.erase(entry);
        seenText_.erase(id);
        entriesChanged = true;
    }
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
    std::vector<TranscriptLine> chosen;
    // Lines that had not failed pass through as well. If unchanged, translate leaves their entries
    // alone and at most raises their priority.
    for (const TranscriptLine& line : lines) {
        if (ids.count(line.id)) chosen.push_back(line);
    }
    translate(chosen, meetingID, Priority::visible);
}

void TranslationCoordinator::restore(const std::string& meetingID,
                                     const std::vector<TranscriptLine>& lines) {
    assertMainThread();
    if (lines.empty()) return;
    const auto stored = store_->storedLineTranslations(meetingID, target_);
    if (stored.empty()) return;
    bool entriesChanged = false;
    for (const TranscriptLine& line : lines) {
        const auto found = stored.find(line.id);
        if (found == stored.end()) continue;
        const std::string text = sourceText(line);
        const std::string code = sourceLanguage(line.language);
        const std::string key = TranslationHash::sourceKey(text, code, target_, engineName_);
        // A stored translation counts while its key equals one made from the line as it is now.
        // Another text, language or engine name gives a different key, and the row is passed over.
        if (found->second.key != key) continue;
        const auto entry = entries_.find(line.id);
        if (entry != entries_.end() && entry->second.key == key &&
            entry->second.state.kind == Kind::done) {
            continue;
        }
        setEntry(line.id, {key, Entry::State::done(found->second.text)}, entriesChanged);
        seenText_[line.id] = text;
        // The line may have been queued before its meeting was restored; its translation is here
        // now, so it need not be sent.
        queue_.erase(line.id);
        remember(key, found->second.text);
        // A later adopt stores the line again; it must not lose its language.
        if (!sourceOf_.count(line.id)) {
            sourceOf_[line.id] =
                found->second.sourceLanguage.empty() ? code : found->second.sourceLanguage;
        }
    }
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
}

// Gives lines a meeting after they were handed to translate. Queued lines and those in flight take
// the meeting ID and are stored when their answer arrives; lines already done are stored at once.
void TranslationCoordinator::adopt(const std::vector<std::string>& lineIDs,
                                   const std::string& meetingID) {
    assertMainThread();
    std::map<std::string, Row> rows;
    for (const std::string& id : lineIDs) {
        if (auto queued = queue_.find(id); queued != queue_.end()) {
            queued->second.meetingID = meetingID;
        }
        // A line whose batch is out is stored for the meeting when it returns.
        for (Queued& out : inFlightBatch_) {
            if (out.lineID == id) out.meetingID = meetingID;
        }
        const auto entry = entries_.find(id);
        if (entry != entries_.end() && entry->second.state.kind == Kind::done) {
            const auto source = sourceOf_.find(id);
            // An unknown source language is stored as empty, and restore then falls back to the
            // line's own language.
            rows[id] = {entry->second.state.text, entry->second.key,
                        source == sourceOf_.end() ? std::string() : source->second};
        }
    }
    if (!rows.empty()) persist(rows, meetingID);
}

void TranslationCoordinator::forget(const std::vector<std::string>& lineIDs) {
    assertMainThread();
    bool entriesChanged = false;
    for (const std::string& id : lineIDs) {
        queue_.erase(id);
        // The erase must stay on the left of the ||. On the right it would be skipped as soon as
        // the flag is true, and later entries would stay.
        entriesChanged = entries_.erase(id) > 0 || entriesChanged;
        seenText_.erase(id);
    }
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
}

void TranslationCoordinator::failWaiting() {
    assertMainThread();
    bool entriesChanged = false;
    // Lines in flight are no longer in the queue, so they stay pending and are settled by apply.
    for (const auto& [id, queued] : queue_) {
        auto entry = entries_.find(id);
        if (entry == entries_.end()) continue;
        // The key is kept, so translate passes over the failed line until retry removes its entry
        // or its text changes.
        setEntry(id, {entry->second.key, Entry::State::failed()}, entriesChanged);
    }
    queue_.clear();
    resetProgress();
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
}

void TranslationCoordinator::setForPreview(const std::map<std::string, Entry::State>& states) {
    assertMainThread();
    bool entriesChanged = false;
    for (const auto& [id, state] : states) setEntry(id, {"preview." + id, state}, entriesChanged);
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
}

const std::string& TranslationCoordinator::target() const {
    assertMainThread();
    return target_;
}

void TranslationCoordinator::setTarget(const std::string& target) {
    assertMainThread();
    if (target == target_) return;
    // The new value is in place before the signal, so a listener that asks for the target gets it.
    // The entries belong to the former target, hence the fresh start.
    target_ = target;
    emit changed(Topic::target);
    startOver();
}

bool TranslationCoordinator::held() const {
    assertMainThread();
    return held_;
}

void TranslationCoordinator::setHeld(bool held) {
    assertMainThread();
    setIfChanged(held_, held, [this] { emit changed(Topic::held); });
    // Lines gathered during the hold have no task of their own, so the release has to start one.
    // Setting a hold does not recall a batch that is out.
    if (!held_) scheduleFlush();
}

void TranslationCoordinator::setEngine(Engine engine) {
    assertMainThread();
    engine_ = std::move(engine);
    // scheduleFlush refuses to run without an engine, so lines queued before this call would
    // otherwise go on waiting.
    if (engine_) scheduleFlush();
}

void TranslationCoordinator::setRecognizerBusy(std::function<bool()> isBusy) {
    assertMainThread();
    isRecognizerBusy_ = std::move(isBusy);
}

void TranslationCoordinator::setWarmUp(std::function<void()> warmUp) {
    assertMainThread();
    warmUp_ = std::move(warmUp);
}

std::optional<std::string> TranslationCoordinator::text(const std::string& lineID) const {
    assertMainThread();
    const auto entry = entries_.find(lineID);
    if (entry == entries_.end() || entry->second.state.kind != Kind::done) return std::nullopt;
    return entry->second.state.text;
}

std::optional<TranslationCoordinator::Entry> TranslationCoordinator::entry(
    const std::string& lineID) const {
    assertMainThread();
    const auto found = entries_.find(lineID);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

std::pair<std::optional<std::string>, std::optional<LineTranslationStatus>>
TranslationCoordinator::display(const std::string& lineID) const {
    assertMainThread();
    const auto found = entries_.find(lineID);
    if (found == entries_.end()) return {};
    switch (found->second.state.kind) {
        case Kind::done:
            return {found->second.state.text, LineTranslationStatus::done};
        case Kind::pending:
            return {std::nullopt, LineTranslationStatus::pending};
        case Kind::failed:
            return {std::nullopt, LineTranslationStatus::failed};
        case Kind::sameLanguage:
            // The original is already in the target language, so the line shows no translation and
            // no status, just like an unknown line.
            return {};
    }
    return {};
}

bool TranslationCoordinator::isBusy() const {
    assertMainThread();
    // Lines that wait because of a hold or a missing engine count as busy too.
    return inFlight_ || !queue_.empty();
}

void TranslationCoordinator::announceBusy() {
    const bool busy = isBusy();
    if (busy == announcedBusy_) return;
    // Noted before the signal, so a listener that calls back into this object does not set off the
    // same announcement again.
    announcedBusy_ = busy;
    emit changed(Topic::busy);
}

const std::map<std::string, TranslationCoordinator::Entry>& TranslationCoordinator::entries()
    const {
    assertMainThread();
    return entries_;
}

TranslationProgress TranslationCoordinator::progress() const {
    assertMainThread();
    return progress_;
}

void TranslationCoordinator::startOver() {
    // The call in flight is never cancelled; its results find no entries.
    if (flushTask_) flushTask_->request_stop();
    // Emptying this lets scheduleFlush start a new task while the stopped one winds down. The
    // translations in memory_ stay: their keys include the target, so they can serve again if it
    // is switched back.
    flushTask_.reset();
    queue_.clear();
    seenText_.clear();
    if (!entries_.empty()) {
        entries_.clear();
        emit changed(Topic::entries);
    }
    resetProgress();
    announceBusy();
}

void TranslationCoordinator::persist(const std::map<std::string, Row>& rows,
                                     const std::string& meetingID) {
    LineTranslationStore::LineTranslations translations;
    for (const auto& [lineID, row] : rows) translations[lineID] = {row.text, row.key, row.source};
    // Rows are filed under the target of this moment, so callers must pass translations made for
    // it. In apply the key check sees to that.
    store_->storeLineTranslations(meetingID, target_, translations);
}

void TranslationCoordinator::persistAll(const Rows& rows) {
    for (const auto& [meetingID, lines] : rows) {
        if (!lines.empty()) persist(lines, meetingID);
    }
}

void TranslationCoordinator::remember(const std::string& key, const std::string& text) {
    const auto [slot, inserted] = memory_.insert_or_assign(key, text);
    (void)slot;
    // A key joins the order list on its first insertion alone, so list and map hold the same keys.
    // The oldest insertion is dropped first, whatever its last use: with a limit of 3, adding a,
    // b, c, a, d drops a.
    if (inserted) memoryOrder_.push_back(key);
    while (memoryOrder_.size() > memoryCacheLimit) {
        memory_.erase(memoryOrder_.front());
        memoryOrder_.pop_front();
    }
}

void TranslationCoordinator::scheduleFlush() {
    // At most one task waits and one batch is out, so callers may call this after any change. What
    // blocks it here is followed by another call: from apply, setHeld, setEngine or the next
    // translate.
    if (flushTask_ || inFlight_ || held_ || queue_.empty() || !engine_) return;
    // Set before the task is created: a QCoro task runs at once up to its first suspension, and
    // batchTask empties this field itself.
    flushTask_.emplace();
    OrvoRuntime::spawn(batchTask(executor_, this, flushTask_->get_token()), "translation batch");
}

QCoro::Task<void> TranslationCoordinator::batchTask(OrvoRuntime::MainExecutor& executor,
                                                    QPointer<TranslationCoordinator> self,
                                                    std::stop_token stop) {
    try {
        // A full batch leaves at once; a smaller one waits so that more lines can join it. The
        // object may be destroyed during a sleep, so self is checked again after it.
        if (self && self->queue_.size() < batchSize) {
            co_await executor.sleep(self->batchDelay_, stop);
        }
        // The deadline limits how long a busy recognizer can put off a batch; once it passes, the
        // lines are sent anyway.
        const double deadline = executor.now() + maxYield;
        while (self && self->isRecognizerBusy_ && self->isRecognizerBusy_() &&
               executor.now() < deadline && !stop.stop_requested()) {
            co_await executor.sleep(recognizerPoll, stop);
        }
    } catch (const platform::CancellationError&) {
        co_return;
    }
    // A stopped task must leave flushTask_ alone: startOver has emptied it already, and it may by
    // now hold the stop source of a newer task.
    if (!self || stop.stop_requested()) co_return;
    // Emptied before the flush, or the scheduleFlush at the end of apply would see a waiting task
    // and return. From here inFlight_ keeps a second batch out.
    self->flushTask_.reset();
    auto batch = flush(executor, self);
    co_await batch;
}

QCoro::Task<void> TranslationCoordinator::flush(OrvoRuntime::MainExecutor& executor,
                                                QPointer<TranslationCoordinator> self) {
    if (!self) co_return;
    // These conditions may have changed during the waits in batchTask. On a return here the lines
    // stay queued.
    if (!self->engine_ || self->inFlight_ || self->held_ || self->queue_.empty()) co_return;
    std::vector<Queued> waiting;
    // Copies are sorted and cut to the batch size. Just the lines that are kept leave the queue
    // below, so the others wait for a later batch.
    for (auto& [id, queued] : self->queue_) waiting.push_back(queued);
    std::sort(waiting.begin(), waiting.end(), [](const Queued& a, const Queued& b) {
        if (a.priority != b.priority) {
            return static_cast<int>(a.priority) < static_cast<int>(b.priority);
        }
        // The newest live line leads; otherwise oldest first.
        if (a.priority == Priority::live) return a.sequence > b.sequence;
        return a.sequence < b.sequence;
    });
    waiting.resize(std::min(waiting.size(), batchSize));
    std::vector<Request> requests;
    for (const Queued& queued : waiting) {
        self->queue_.erase(queued.lineID);
        requests.push_back(queued.request);
    }
    // The batch and the requests share one order, so result i belongs to line i. Keeping the batch
    // here lets adopt still give its lines a meeting.
    self->inFlightBatch_ = std::move(waiting);
    self->inFlight_ = true;
    // Announced after the queue has shrunk and inFlight_ is set, so taking the last queued line
    // does not look idle for a moment.
    self->announceBusy();
    // The engine's own failure is caught on the worker: a batch that fails
    // as a whole fails each of its lines.
    auto call = [engine = self->engine_,
                 requests = std::move(requests)]() -> std::vector<std::optional<std::string>> {
        try {
            return engine(requests);
        } catch (...) {
            // One empty result for each request, which apply reads as a failed line.
            return std::vector<std::optional<std::string>>(requests.size());
        }
    };
    // The call holds its own copies of the engine and the requests, so the worker does not touch
    // this object, which may be gone before the answer comes.
    auto answer = executor.runInBackground(std::move(call));
    std::vector<std::optional<std::string>> results = co_await answer;
    if (!self) co_return;
    // Cleared before apply, which announces the busy state and schedules the next batch; both
    // depend on this flag.
    self->inFlight_ = false;
    self->apply(results);
}

void TranslationCoordinator::apply(const std::vector<std::optional<std::string>>& results) {
    // Taken out of the member first, so code that runs on the signals below sees no batch in
    // flight. The clear is needed because a moved-from vector has no specified content.
    const std::vector<Queued> batch = std::move(inFlightBatch_);
    inFlightBatch_.clear();
    bool entriesChanged = false;
    TranslationProgress progress = progress_;
    Rows rows;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Queued& line = batch[i];
        auto entry = entries_.find(line.lineID);
        // The key tells whether the answer still fits. If the text changed while the batch was
        // out, the entry holds the new key, and the old answer must not overwrite it.
        const bool current = entry != entries_.end() && entry->second.key == line.key;
        if (i >= results.size()) {
            // No answer for this line.
            if (current) setEntry(line.lineID, {line.key, Entry::State::failed()}, entriesChanged);
            continue;
        }
        // An answer counts even when it is dropped just below, since its line was part of the run.
        // The cap keeps completed from passing total.
        progress.completed = std::min(progress.completed + 1, progress.total);
        if (!current) continue;  // forgotten, changed, or another target since
        const auto& result = results[i];
        // Lines without text are not queued, so an empty answer is taken as a failure and not
        // shown as a blank translation.
        if (!result || result->empty()) {
            setEntry(line.lineID, {line.key, Entry::State::failed()}, entriesChanged);
            continue;
        }
        setEntry(line.lineID, {line.key, Entry::State::done(*result)}, entriesChanged);
        remember(line.key, *result);
        if (line.meetingID)
            rows[*line.meetingID][line.lineID] = {*result, line.key, line.request.source};
    }
    if (entriesChanged) emit changed(Topic::entries);
    announceBusy();
    persistAll(rows);
    // With the queue empty the run is over and the counts go back to zero; otherwise the next
    // batch carries them on.
    if (queue_.empty()) progress = {};
    setProgress(progress);
    scheduleFlush();
}

}  // namespace OrvoUI::Model
