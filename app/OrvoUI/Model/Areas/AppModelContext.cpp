// Attached context: the one target it belongs to, its limits, files read
// one by one on a worker, and the redacted digest AI requests carry.

#include "OrvoUI/Model/Areas/AppModelContext.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model {

namespace {

// Text of nothing but white space counts as blank. The text itself is not changed, so callers keep
// it as it was given.
bool isBlank(std::string_view text) {
    return platform::text::trimmedWhiteSpace(text).empty();
}

// Built from the constant that addContext compares with, so the wording follows the limit. It goes
// with Problem::tooMany in place of that problem's standard message, which addContext uses when
// the store refuses the save.
std::string characterTotalText() {
    return "That would take this meeting\u2019s context past " +
           CountFormat::compact(AttachedContext::maxTotalCharacters) + " characters.";
}

// Notes that tell how the text was read here, or that a picture may be
// described, are not worth a word: the panel offers the picture itself.
bool isShownNote(std::string_view note) {
    // The first marker hides a note only when it ends it; the second hides it wherever it stands.
    return !note.ends_with(FileToText::onThisComputer) &&
           note.find(FileToText::aiCanDescribe) == std::string_view::npos;
}

// A batch's problems joined by single spaces; none without any.
std::optional<std::string> joinedProblems(const std::vector<std::string>& problems) {
    // None rather than an empty string: readContextBatch writes the result straight to
    // contextProblem, where none clears the message.
    if (problems.empty()) return std::nullopt;
    std::string joined = problems.front();
    for (std::size_t i = 1; i < problems.size(); ++i) joined += " " + problems[i];
    return joined;
}

}  // namespace

AppModelContext::AppModelContext(AppModel& model) : AppModelArea(model) {}

std::string AppModelContext::lastPathComponent(const std::filesystem::path& path) {
    // Also of a path that ends with a separator.
    auto name = path.filename();
    // For "notes/work/" filename() is empty, parent_path() is "notes/work" and the name becomes
    // "work". A bare root still gives an empty name.
    if (name.empty()) name = path.parent_path().filename();
    return name.string();
}

// Having room leaves contextProblem as it was; clearing an older message is left to the callers.
std::optional<AttachedContext::Problem> AppModelContext::refuseContextAdd() {
    using Problem = AttachedContext::Problem;
    // Asked before the count, so a full target with AI off reports aiOff.
    if (!contextAIOn()) {
        contextProblem.set(AttachedContext::message(Problem::aiOff));
        return Problem::aiOff;
    }
    // The count is of the items already held, before the new one, and includes those switched off.
    const auto full = AttachedContext::canAdd(static_cast<std::int64_t>(contextItems().size()));
    if (full) contextProblem.set(AttachedContext::message(*full));
    return full;
}

std::optional<std::string> AppModelContext::contextMeetingID() const {
    assertMainThread();
    if (live().state() == LiveState::idle) return std::nullopt;
    auto meetingID = live().recordedMeetingID();
    // A recording whose meeting the library does not hold gives none, which sends adds, changes
    // and removals to pendingContext instead.
    if (!meetingID || !store().meeting(*meetingID)) return std::nullopt;
    return meetingID;
}

std::vector<AttachedContext::Item> AppModelContext::contextItems() const {
    assertMainThread();
    // The target is worked out anew on each call, so it can move from the pending list to a stored
    // meeting between two files of one batch.
    if (const auto meetingID = contextMeetingID()) return store().meetingContext(*meetingID);
    return pendingContext.get();
}

bool AppModelContext::contextAIOn() const {
    assertMainThread();
    return live().aiEnabled();
}

// The checks run in a fixed order: AI and item count, blank text, total characters, then the cut
// and the save. Each failing check writes contextProblem and returns before anything is stored.
std::optional<AttachedContext::Problem> AppModelContext::addContext(AttachedContext::Item item) {
    assertMainThread();
    using Problem = AttachedContext::Problem;
    if (auto refused = refuseContextAdd()) return refused;
    const auto items = contextItems();
    if (isBlank(item.text)) {
        contextProblem.set(AttachedContext::message(Problem::empty));
        return Problem::empty;
    }
    // The whole text counts, before any cut: what the user meant to add is
    // what would not fit.
    std::int64_t total = item.characters();
    // Items switched off count too. A total exactly at maxTotalCharacters still passes.
    for (const auto& held : items) total += held.characters();
    if (total > AttachedContext::maxTotalCharacters) {
        contextProblem.set(characterTotalText());
        return Problem::tooMany;
    }
    // For a file, maxFileBytes serves here as a number of characters, since graphemePrefix counts
    // user-perceived ones and so splits none.
    const auto limit = item.kind == AttachedContext::Kind::file
                           ? AttachedContext::maxFileBytes
                           : AttachedContext::maxNoteCharacters;
    item.text = platform::text::graphemePrefix(item.text, static_cast<std::size_t>(limit));
    // Cleared before the save, so that a refusal by the store below can set its own message and a
    // successful add leaves none.
    contextProblem.set(std::nullopt);
    if (const auto meetingID = contextMeetingID()) {
        if (!store().saveMeetingContext(item, *meetingID)) {
            contextProblem.set(AttachedContext::message(Problem::tooMany));
            return Problem::tooMany;
        }
    } else {
        // The list is changed in a copy and handed back whole through set.
        auto pending = pendingContext.get();
        pending.push_back(std::move(item));
        pendingContext.set(std::move(pending));
    }
    return std::nullopt;
}

std::optional<AttachedContext::Problem> AppModelContext::addContextNote(const std::string& title,
                                                                        const std::string& text) {
    assertMainThread();
    // Only the name takes the trimmed title. The text is passed on untrimmed, and addContext
    // refuses it if it is blank.
    const std::string_view trimmed = platform::text::trimmedWhiteSpace(title);
    return addContext(AttachedContext::Item{
        .id = freshID(),
        .kind = AttachedContext::Kind::note,
        .name = trimmed.empty() ? std::string("Note") : std::string(trimmed),
        .origin = std::nullopt,
        .text = text,
        .included = true,
        .addedAt = environment().wallClock(),
    });
}

std::optional<AttachedContext::Problem> AppModelContext::addReading(
    const FileToText::Reading& reading, const std::string& name,
    const std::optional<std::string>& origin) {
    assertMainThread();
    // Made before the item, because the picture offers below refer to the item by this id and
    // removeContext finds them by it.
    const auto itemID = freshID();
    if (auto problem = addContext(AttachedContext::Item{
            .id = itemID,
            .kind = AttachedContext::Kind::file,
            .name = name,
            .origin = origin,
            .text = isBlank(reading.text) ? std::string(undescribedPicture) : reading.text,
            .included = true,
            .addedAt = environment().wallClock(),
        })) {
        // A refused item leaves no offers behind that would point to nothing.
        return problem;
    }
    auto offers = contextPictureOffers.get();
    const auto looked = std::min(reading.pictures.size(),
                                 static_cast<std::size_t>(AttachedContext::maxPictureOffers));
    for (std::size_t i = 0; i < looked; ++i) {
        // The limit covers the offers of all items together. With one place left, a reading of
        // three pictures adds its first and drops the other two.
        if (static_cast<std::int64_t>(offers.size()) >= AttachedContext::maxPictureOffers) break;
        offers.push_back(PictureOffer{
            .id = freshID(), .itemID = itemID, .fileName = name, .picture = reading.pictures[i]});
    }
    contextPictureOffers.set(std::move(offers));
    return std::nullopt;
}

void AppModelContext::addContextFiles(const std::vector<std::filesystem::path>& files) {
    assertMainThread();
    // Checked once up front so that no file is read when nothing could be added; addContext checks
    // again for each file, as the batch itself fills the target.
    if (refuseContextAdd()) return;
    contextProblem.set(std::nullopt);
    if (files.empty()) return;
    // Added to the present count rather than set, as an earlier batch may still be reading.
    contextReading.set(contextReading.get() + static_cast<std::int64_t>(files.size()));
    OrvoRuntime::spawn(readContextBatch(weakOf(model_), files, contextGeneration_),
                       "context files");
}

// The parameters are taken by value because the coroutine outlives the call that started it. The
// generation is the one at the start of the batch; a different one later means the context was
// discarded.
QCoro::Task<void> AppModelContext::readContextBatch(std::weak_ptr<AppModel> model,
                                                    std::vector<std::filesystem::path> files,
                                                    std::int64_t generation) {
    std::vector<std::string> problems;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const auto name = lastPathComponent(files[index]);
        OrvoRuntime::MainExecutor* executor = nullptr;
        std::function<FileToText::Reading(const std::filesystem::path&)> read;
        {
            // Not held while the file is read: a model released meanwhile
            // gets nothing.
            const auto self = model.lock();
            // Leaves contextReading alone: discardContext has already put it to zero, and lowering
            // it here would spoil the count of a newer batch.
            if (!self || contextOf(*self).contextGeneration_ != generation) co_return;
            executor = &environmentOf(*self).executor;
            read = environmentOf(*self).readContextFile;
        }
        std::optional<FileToText::Reading> reading;
        std::optional<std::string> failure;
        try {
            // Named, not a temporary in the co_await: g++ 12 may destroy
            // such a temporary twice.
            auto work = [read = std::move(read), file = files[index]] { return read(file); };
            reading = co_await executor->runInBackground(std::move(work));
        } catch (const FileToText::Refusal& refusal) {
            failure = FileToText::message(refusal, name);
        } catch (...) {
            failure = FileToText::message(FileToText::Refusal::unreadable(), name);
        }
        const auto self = model.lock();
        // Checked again because the model may have gone, or the context been discarded, while the
        // worker read the file.
        if (!self || contextOf(*self).contextGeneration_ != generation) co_return;
        // A file that could not be read counts as done too, so the count falls once for each file
        // tried.
        contextOf(*self).contextReading.set(contextOf(*self).contextReading.get() - 1);
        if (failure) {
            problems.push_back(std::move(*failure));
            // An unreadable file costs only itself and the next one is still read, whereas a
            // refused add ends the batch.
            continue;
        }
        if (contextOf(*self).addReading(*reading, name, std::nullopt)) {
            // addContext worded the refusal; the rest of the batch is never read.
            problems.push_back(contextOf(*self).contextProblem.get().value_or(std::string()));
            // With five files and a refusal at index 1, two were already taken off the count and 5
            // - 1 - 1 = 3 are unread, so this batch's share returns to zero.
            const auto unread = static_cast<std::int64_t>(files.size() - index - 1);
            contextOf(*self).contextReading.set(contextOf(*self).contextReading.get() - unread);
            break;
        }
        for (const auto& note : reading->notes)
            if (isShownNote(note)) problems.push_back(name + ": " + note);
    }
    const auto self = model.lock();
    if (!self || contextOf(*self).contextGeneration_ != generation) co_return;
    // Replaces what the single adds wrote, since each successful addContext cleared the message
    // and with it any earlier file's problem.
    contextOf(*self).contextProblem.set(joinedProblems(problems));
}

void AppModelContext::setContextIncluded(const std::string& itemID, bool included) {
    assertMainThread();
    if (const auto meetingID = contextMeetingID()) {
        store().setMeetingContextIncluded(itemID, *meetingID, included);
        return;
    }
    auto pending = pendingContext.get();
    for (auto& item : pending)
        if (item.id == itemID) item.included = included;
    pendingContext.set(std::move(pending));
}

void AppModelContext::removeContext(const std::string& itemID) {
    assertMainThread();
    // Done before the target is chosen, because the branch for a stored meeting returns early.
    auto offers = contextPictureOffers.get();
    std::erase_if(offers, [&](const PictureOffer& offer) { return offer.itemID == itemID; });
    contextPictureOffers.set(std::move(offers));
    if (const auto meetingID = contextMeetingID()) {
        store().deleteMeetingContext(itemID, *meetingID);
        return;
    }
    auto pending = pendingContext.get();
    std::erase_if(pending, [&](const AttachedContext::Item& item) { return item.id == itemID; });
    pendingContext.set(std::move(pending));
}

void AppModelContext::discardContext() {
    assertMainThread();
    // Raising the number is what cancels: batches in flight compare it with their own after each
    // wait and drop their result.
    ++contextGeneration_;
    if (const auto meetingID = contextMeetingID()) {
        for (const auto& item : store().meetingContext(*meetingID))
            store().deleteMeetingContext(item.id, *meetingID);
    }
    // Emptied even when a stored meeting is the target, so nothing left over reaches a later
    // recording.
    pendingContext.set(std::vector<AttachedContext::Item>{});
    contextProposal.set(std::nullopt);
    contextPictureOffers.set(std::vector<PictureOffer>{});
    contextDiscovery.set(std::nullopt);
    // Needed because dropped batches return without lowering the count.
    contextReading.set(0);
    contextDescribing.set(false);
    contextProblem.set(std::nullopt);
}

void AppModelContext::attachPendingContext(const std::string& meetingID) {
    assertMainThread();
    if (pendingContext.get().empty()) return;
    // Pending items were checked against the limits when added; a save the
    // store refuses is the store's to report. None stays pending either way,
    // or it would reach the next recording.
    for (const auto& item : pendingContext.get()) store().saveMeetingContext(item, meetingID);
    pendingContext.set(std::vector<AttachedContext::Item>{});
}

std::string AppModelContext::attachedContextDigest(
    const std::optional<std::string>& meetingID) const {
    assertMainThread();
    std::vector<AttachedContext::Item> items;
    if (meetingID) {
        // A stored meeting is judged by its own AI setting, the pending list below by the
        // session's.
        if (store().meeting(*meetingID) && !store().isAIAllowed(*meetingID)) return {};
        items = store().meetingContext(*meetingID);
    } else {
        if (!live().aiEnabled()) return {};
        items = pendingContext.get();
    }
    return AttachedContext::digest(items, AttachedContext::maxSentCharacters,
                                   environment().redactor);
}

AppModelContext::ContextDigest AppModelContext::contextDigestHook() {
    // The function can outlive the model, so it locks the weak pointer on each call.
    return [model = weakOf(model_)](const std::optional<std::string>& meetingID) {
        const auto self = model.lock();
        return self ? contextOf(*self).attachedContextDigest(meetingID) : std::string();
    };
}

void AppModelContext::watchContextItems() {
    // Taken before the loop starts, so the first comparison is with the items as they stood then.
    announcedContextItems_ = contextItems();
    // The topics cover what contextItems reads: the pending list, the stored meetings with their
    // data, and the session's state and recorded meeting.
    model_.startWatchLoop(
        {.model = {Topic::pendingContext},
         .store = {MeetingStore::Topic::meetings, MeetingStore::Topic::meetingData},
         .live = {LiveSession::Topic::state, LiveSession::Topic::recordedMeeting}},
        [](AppModel&) {},
        [](AppModel& model) {
            AppModelContext& context = contextOf(model);
            auto items = context.contextItems();
            // Many of the watched changes leave the items equal, such as a change to another
            // meeting; those are not announced.
            if (items == context.announcedContextItems_) return;
            // Stored before the announcement, so a listener that sets off another pass is compared
            // with the new items.
            context.announcedContextItems_ = std::move(items);
            context.announce(Topic::contextItems);
        });
}

}  // namespace OrvoUI::Model
