// Folder scans that become proposals for review, and the pictures of added
// files described into their items one at a time.

#include "Error/Error.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Text/Text.h"

#include <algorithm>
#include <exception>

namespace OrvoUI::Model {

namespace {

// Carries a picked folder from a background scan to context items, and their pictures to
// descriptions. The scan ends in contextProposal, which the user edits and then confirms or
// cancels; only a confirmed proposal reaches addReading. The pictures in contextPictureOffers are
// sent to the reader hook in turn, and each answer is written into the item its offer names. Both
// coroutines hold the model weakly and carry the contextGeneration_ they started with. After each
// wait they lock the model again and drop their result if it is gone or the generation has moved
// on.
std::string nothingFoundText(const std::string& folder) {
    return "No text, PDF, Word or CSV files found in \u201c" + folder + "\u201d.";
}

// What the user reads of a reader's failure.
std::string failureText(std::exception_ptr failure) {
    // Rethrowing is the way to reach the type behind an exception_ptr. Handlers are tried in
    // order, so the general std::exception one has to follow the specific ones. The pointer must
    // not be null; describeOffers calls this only after a catch has filled it.
    try {
        std::rethrow_exception(failure);
    } catch (const AIServiceError& error) {
        return error.message();
    } catch (const platform::Error& error) {
        return error.userDescription();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "The picture could not be described.";
    }
}

}  // namespace

void AppModelContext::addContextFolder(const std::filesystem::path& folder) {
    assertMainThread();
    // A refusal returns before contextDiscovery is set, so no scan appears to be running.
    if (refuseContextAdd()) return;
    const auto count = static_cast<std::int64_t>(contextItems().size());
    contextDiscovery.set(lastPathComponent(folder));
    contextProblem.set(std::nullopt);
    // The smaller of the free item slots and the per-folder cap: with 3 slots free and a larger
    // cap, the scan may choose 3 files.
    const auto limit =
        std::min(AttachedContext::maxItems - count, AttachedContext::maxFilesPerFolder);
    // The generation is taken now, so the scan can tell later whether the context it was started
    // for still stands.
    OrvoRuntime::spawn(scanContextFolder(weakOf(model_), folder, limit, contextGeneration_),
                       "context folder");
}

QCoro::Task<void> AppModelContext::scanContextFolder(std::weak_ptr<AppModel> model,
                                                     std::filesystem::path folder,
                                                     std::int64_t limit, std::int64_t generation) {
    OrvoRuntime::MainExecutor* executor = nullptr;
    std::function<ContextDiscovery::Result(const std::filesystem::path&, std::int64_t)> discover;
    {
        // The strong pointer lives only in this block, so the scan does not keep the model alive
        // while it is suspended. What the wait needs is taken out first: the executor, which
        // outlives the model, and a copy of the discover function.
        const auto self = model.lock();
        if (!self || contextOf(*self).contextGeneration_ != generation) co_return;
        executor = &environmentOf(*self).executor;
        discover = environmentOf(*self).discoverContext;
    }
    std::optional<ContextDiscovery::Result> result;
    try {
        // Named, not a temporary in the co_await: g++ 12 may destroy such a
        // temporary twice.
        auto work = [discover = std::move(discover), folder, limit] {
            return discover(folder, limit);
        };
        result = co_await executor->runInBackground(std::move(work));
    } catch (...) {
        // The walk passes over what it cannot read; a failure of the walk
        // itself reads as a folder with nothing worth adding.
    }
    const auto self = model.lock();
    // The model may have gone or changed context during the scan. A stale scan leaves without
    // touching contextDiscovery, which may by then show a newer scan.
    if (!self || contextOf(*self).contextGeneration_ != generation) co_return;
    contextOf(*self).contextDiscovery.set(std::nullopt);
    // Kept out of conditional expressions: this is a coroutine.
    if (!result) {
        // Without a result there is no folder name from the scan, so the name comes from the path.
        contextOf(*self).contextProblem.set(nothingFoundText(lastPathComponent(folder)));
        co_return;
    }
    if (result->chosen.empty()) {
        contextOf(*self).contextProblem.set(nothingFoundText(result->folder));
        co_return;
    }
    ContextProposal proposal{
        .folder = result->folder, .leftOut = result->leftOut, .stoppedEarly = result->stoppedEarly};
    // Each file starts out chosen, so confirming an untouched proposal tries to add them all.
    // Texts and pictures are moved, since result is not read again.
    for (auto& candidate : result->chosen) {
        proposal.files.push_back(ContextProposal::File{
            .path = std::move(candidate.path),
            .name = std::move(candidate.name),
            .bytes = candidate.bytes,
            .text = std::move(candidate.text),
            .chosen = true,
            .pictures = std::move(candidate.pictures),
            .notes = std::move(candidate.notes),
        });
    }
    contextOf(*self).contextProposal.set(std::move(proposal));
}

void AppModelContext::setProposalChosen(const std::string& path, bool chosen) {
    assertMainThread();
    // Works on a copy and sets it back whole, so that the change goes through the observed field.
    // A path that is not in the proposal changes nothing.
    auto proposal = contextProposal.get();
    if (!proposal) return;
    const auto file = std::find_if(proposal->files.begin(), proposal->files.end(),
                                   [&](const ContextProposal::File& f) { return f.path == path; });
    if (file == proposal->files.end()) return;
    file->chosen = chosen;
    contextProposal.set(std::move(proposal));
}

void AppModelContext::cancelContextProposal() {
    assertMainThread();
    contextProposal.set(std::nullopt);
}

void AppModelContext::confirmContextProposal() {
    assertMainThread();
    // A copy, so the files stay readable after the field is cleared on the next lines.
    const auto proposal = contextProposal.get();
    if (!proposal) return;
    contextProposal.set(std::nullopt);
    std::int64_t added = 0;
    // Stops at the first refusal: files added before it stay added, and the rest are dropped with
    // the proposal, which is already cleared.
    for (const auto& file : proposal->files) {
        if (!file.chosen) continue;
        // A refusal's text stays in contextProblem.
        if (addReading(FileToText::Reading{file.text, file.pictures, file.notes}, file.name,
                       proposal->folder + "/" + file.path))
            return;
        ++added;
    }
    // A problem text already present is kept instead of being overwritten by the summary below.
    if (added == 0 || contextProblem.get()) return;
    // Counts the files unticked here and those the scan left out. With 5 files proposed, 3 chosen
    // and leftOut 4, more is 5 - 3 + 4 = 6.
    const auto more = static_cast<std::int64_t>(proposal->files.size()) - proposal->chosenCount() +
                      proposal->leftOut;
    if (more > 0)
        contextProblem.set("Added " + std::to_string(added) + " of \u201c" + proposal->folder +
                           "\u201d. " + std::to_string(more) + " more were left out.");
}

// Needs a reader, then the permission of the current target: the meeting's own where there is one,
// otherwise the live session's. describeOffers asks again before each picture, so withdrawing
// permission stops the run at the next one.
bool AppModelContext::canDescribePictures() const {
    assertMainThread();
    if (!hooks().pictureReader) return false;
    if (const auto meetingID = contextMeetingID()) return store().isAIAllowed(*meetingID);
    return live().aiEnabled();
}

// Also called by describeOffers to retire an offer once it has been answered.
void AppModelContext::skipPictureOffer(const std::string& offerID) {
    assertMainThread();
    auto offers = contextPictureOffers.get();
    std::erase_if(offers, [&](const PictureOffer& offer) { return offer.id == offerID; });
    contextPictureOffers.set(std::move(offers));
}

// No list means every offer; an empty list matches none and starts nothing.
void AppModelContext::describePictures(const std::optional<std::vector<std::string>>& offerIDs) {
    assertMainThread();
    if (!canDescribePictures() || contextDescribing.get()) return;
    std::vector<PictureOffer> chosen;
    for (const auto& offer : contextPictureOffers.get())
        if (!offerIDs || std::find(offerIDs->begin(), offerIDs->end(), offer.id) != offerIDs->end())
            chosen.push_back(offer);
    if (chosen.empty()) return;
    // Set before the spawn, so a second call is turned away while this run is going.
    contextDescribing.set(true);
    contextProblem.set(std::nullopt);
    OrvoRuntime::spawn(describeOffers(weakOf(model_), std::move(chosen), contextGeneration_,
                                      hooks().pictureReader),
                       "picture descriptions");
}

QCoro::Task<void> AppModelContext::describeOffers(
    std::weak_ptr<AppModel> model, std::vector<PictureOffer> offers, std::int64_t generation,
    std::function<QCoro::Task<std::string>(std::vector<std::uint8_t>, std::string)> reader) {
    // The run works from its own copy of the offers, so the field is asked whether the user has
    // skipped one since the start.
    const auto isOffered = [](const AppModel& self, const std::string& offerID) {
        const auto& held = contextOf(self).contextPictureOffers.get();
        return std::any_of(held.begin(), held.end(),
                           [&](const PictureOffer& offer) { return offer.id == offerID; });
    };
    for (const auto& offer : offers) {
        {
            const auto self = model.lock();
            if (!self) co_return;
            if (contextOf(*self).contextGeneration_ != generation ||
                !contextOf(*self).canDescribePictures())
                break;
            if (!isOffered(*self, offer.id)) continue;
        }
        std::optional<std::string> description;
        // Kept until the model and generation have been checked, so a stale run reports no
        // problem.
        std::exception_ptr failure;
        try {
            auto answer = reader(offer.picture.jpeg, offer.picture.name);
            description = co_await std::move(answer);
        } catch (...) {
            failure = std::current_exception();
        }
        const auto self = model.lock();
        if (!self) co_return;
        if (contextOf(*self).contextGeneration_ != generation) break;
        // One failure ends the run. The failed offer and those after it are not removed, so they
        // can be tried again.
        if (failure) {
            contextOf(*self).contextProblem.set(failureText(failure));
            break;
        }
        // Without a failure the await has assigned description, so it holds a value here. The
        // offer is removed afterwards even when the text was empty or its item is gone, and is
        // then not asked about again.
        contextOf(*self).appendDescription(*description, offer);
        contextOf(*self).skipPictureOffer(offer.id);
    }
    const auto self = model.lock();
    // A run of an older generation leaves the flag alone, since it may by then belong to a newer
    // run.
    if (self && contextOf(*self).contextGeneration_ == generation)
        contextOf(*self).contextDescribing.set(false);
}

void AppModelContext::appendDescription(const std::string& description, const PictureOffer& offer) {
    assertMainThread();
    const std::string squeezed(
        platform::text::trimmedWhiteSpace(AttachedContext::compact(description)));
    // An answer of nothing but white space leaves the item as it was.
    if (squeezed.empty()) return;
    auto items = contextItems();
    const auto item = std::find_if(items.begin(), items.end(), [&](const AttachedContext::Item& i) {
        return i.id == offer.itemID;
    });
    // The item may have been removed while its picture was being read.
    if (item == items.end()) return;
    const auto block = "[" + offer.picture.name + "]\n" + squeezed;
    // The placeholder text is replaced, while real text keeps its place with the block after a
    // blank line. Text "Plan" with picture "a.jpg" and answer "A chart" becomes "Plan", a blank
    // line, "[a.jpg]" and "A chart".
    auto text = item->text == undescribedPicture ? block : item->text + "\n\n" + block;
    // The description belongs to an item already counted against the
    // target's total, so only the item's own limit applies.
    item->text = platform::text::graphemePrefix(
        text, static_cast<std::size_t>(AttachedContext::maxFileBytes));
    // With a meeting the item is saved to the store; otherwise its entry in pendingContext is
    // replaced by id.
    if (const auto meetingID = contextMeetingID()) {
        store().saveMeetingContext(*item, *meetingID);
        return;
    }
    auto pending = pendingContext.get();
    for (auto& held : pending)
        if (held.id == item->id) held = *item;
    pendingContext.set(std::move(pending));
}

}  // namespace OrvoUI::Model
