#pragma once
// Attached context of the application model, for the meeting context panel.
// The context always has one target: while a recording is under way and the
// library holds its meeting, that meeting's stored context; otherwise
// pendingContext, which attachPendingContext moves to the recording's
// meeting. Every add is refused while AI is off for the target. A refusal's
// text goes to contextProblem. Characters are user-perceived ones.
// Background work holds the model weakly and drops its results once the
// context was discarded. Reached as `model.context()`; main thread only, as
// the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelContextTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContextProposal.h"
#include "OrvoUI/Model/PictureOffer.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class AppModel;

namespace ContractKit {
class AppModelTesting;
}

class AppModelContext final : public AppModelArea {
  public:
    using Topic = AppModelContextTopic;

    using ContextProposal = OrvoUI::Model::ContextProposal;
    using PictureOffer = OrvoUI::Model::PictureOffer;

    explicit AppModelContext(AppModel& model);

    // Gathered for the next recording, before its meeting exists.
    Observed<AppModelContext, std::vector<AttachedContext::Item>> pendingContext{
        *this, Topic::pendingContext};
    // The name of the folder being scanned.
    Observed<AppModelContext, std::optional<std::string>> contextDiscovery{*this,
                                                                           Topic::contextDiscovery};
    Observed<AppModelContext, std::optional<ContextProposal>> contextProposal{
        *this, Topic::contextProposal};
    Observed<AppModelContext, std::optional<std::string>> contextProblem{*this,
                                                                         Topic::contextProblem};
    Observed<AppModelContext, std::int64_t> contextReading{*this, Topic::contextReading,
                                                           0};  // files
    Observed<AppModelContext, std::vector<PictureOffer>> contextPictureOffers{
        *this, Topic::contextPictureOffers};
    Observed<AppModelContext, bool> contextDescribing{*this, Topic::contextDescribing, false};

    // The stored meeting whose context is the target: none while idle, or
    // while the library does not hold the session's recorded meeting.
    std::optional<std::string> contextMeetingID() const;
    // The target's items, included or not, in order.
    std::vector<AttachedContext::Item> contextItems() const;
    // Whether AI is on for the recording under way or, while idle, the next.
    bool contextAIOn() const;
    // Checks the limits against the target and cuts the text (a note to
    // maxNoteCharacters, a file to maxFileBytes characters); none when added.
    std::optional<AttachedContext::Problem> addContext(AttachedContext::Item item);
    // A blank title names the note "Note"; the text is kept as typed.
    std::optional<AttachedContext::Problem> addContextNote(const std::string& title,
                                                           const std::string& text);
    // Adds the file item and offers its first pictures (at most
    // maxPictureOffers offers exist at once); a reading without text becomes
    // the placeholder below.
    static constexpr std::string_view undescribedPicture = "[Picture: not described]";
    std::optional<AttachedContext::Problem> addReading(const FileToText::Reading& reading,
                                                       const std::string& name,
                                                       const std::optional<std::string>& origin);
    // Reads the files one after another on a worker and adds them in order;
    // contextReading counts the files not yet read, and the batch ends by
    // setting contextProblem to its problems joined by spaces (none without).
    // The first refused add ends the batch.
    void addContextFiles(const std::vector<std::filesystem::path>& files);
    void setContextIncluded(const std::string& itemID, bool included);
    // The item's picture offers go with it.
    void removeContext(const std::string& itemID);
    // Throws the target's whole context away (stored items deleted in list
    // order) and cancels all context work in flight.
    void discardContext();
    // Every pending item to the meeting, ids and order kept; the store's
    // answers are not looked at.
    void attachPendingContext(const std::string& meetingID);
    // The included items, redacted, within maxSentCharacters: of the stored
    // meeting (empty while its AI is off; an id the library does not hold
    // reads its stored items), or without an id of the pending list (empty
    // while AI is off for the next recording).
    std::string attachedContextDigest(const std::optional<std::string>& meetingID) const;
    // attachedContextDigest for the store, the live summarizer and the
    // question transcripts: it holds the model weakly and gives "" once the
    // model is gone. Main thread.
    using ContextDigest = std::function<std::string(const std::optional<std::string>& meetingID)>;
    ContextDigest contextDigestHook();

    // Folder proposals and picture offers (AppModelContextFolder.cpp).
    //
    // Scans the folder on a worker for as many files as the target has room
    // for (contextDiscovery names it meanwhile); its chosen files become
    // contextProposal, every one ticked, replacing a pending one.
    void addContextFolder(const std::filesystem::path& folder);
    void setProposalChosen(const std::string& path, bool chosen);
    void cancelContextProposal();
    // Adds the ticked files in order, stopping at the first refusal, and
    // tells how many were left out.
    void confirmContextProposal();
    // A reader is set and AI is allowed for the target.
    bool canDescribePictures() const;
    void skipPictureOffer(const std::string& offerID);
    // The offers with these ids (none: all), one after another through the
    // reader. Nothing happens while a run goes on. A run stops at its first
    // failure, leaving the offers not yet described.
    void describePictures(const std::optional<std::vector<std::string>>& offerIDs = std::nullopt);
    // Writes the squeezed description into the offer's item, when both are
    // left.
    void appendDescription(const std::string& description, const PictureOffer& offer);

    void dismissContextProblem() { contextProblem.set(std::nullopt); }

  private:
    friend class AppModel;
    friend class ContractKit::AppModelTesting;

    // The refusal of anything added while AI is off or the target is full,
    // its text written to contextProblem; none when there is room.
    std::optional<AttachedContext::Problem> refuseContextAdd();
    static std::string lastPathComponent(const std::filesystem::path& path);
    static QCoro::Task<void> readContextBatch(std::weak_ptr<AppModel> model,
                                              std::vector<std::filesystem::path> files,
                                              std::int64_t generation);
    static QCoro::Task<void> scanContextFolder(std::weak_ptr<AppModel> model,
                                               std::filesystem::path folder, std::int64_t limit,
                                               std::int64_t generation);
    static QCoro::Task<void> describeOffers(
        std::weak_ptr<AppModel> model, std::vector<PictureOffer> offers, std::int64_t generation,
        std::function<QCoro::Task<std::string>(std::vector<std::uint8_t>, std::string)> reader);
    // Announces contextItems whenever the library, the session's state or
    // meeting, or the pending list may have changed it, and it did.
    void watchContextItems();

    // Raised when context is discarded; an asynchronous step that finds it
    // changed drops its result.
    std::int64_t contextGeneration_ = 0;
    // contextItems as last announced.
    std::vector<AttachedContext::Item> announcedContextItems_;
};

// The model's context area, reached with the model only declared.
AppModelContext& contextOf(const AppModel& model);

}  // namespace OrvoUI::Model
