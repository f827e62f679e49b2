// Folder proposals and picture descriptions on the application model: a
// scripted discovery on held background jobs, what confirming adds and
// says, and a picture reader whose every answer waits for the test.

#include "Error/Error.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using OrvoUI::Model::ContractKit::AppModelTesting;

namespace {

// Compared whole with contextProblem, so a change to the model's wording of the item limit has to
// be repeated here.
const std::string folderItemLimitText = "A meeting holds up to 12 context items.";

// The name is what follows the last slash: "b/c.md" gives "c.md", and a path without a slash is
// its own name. The text is eight characters plus the path, so "a.txt" yields 13 characters, which
// the character totals below rely on.
ContextDiscovery::Candidate folderCandidate(const std::string& path) {
    const auto slash = path.rfind('/');
    return ContextDiscovery::Candidate{
        .path = path,
        .name = slash == std::string::npos ? path : path.substr(slash + 1),
        .bytes = 100,
        .score = 1,
        .text = "text of " + path,
        .pictures = {},
        .notes = {"a note"},
    };
}

// A model with AI on while idle, whose folder scans are scripted: each scan
// records its limit and answers `found`.
struct FolderRig {
    AppModelTesting rig;
    // Copied afresh for each scan, so a test may change it up to the moment the background job is
    // released. The folder name comes from here and not from the path that was asked for.
    ContextDiscovery::Result found{.folder = "Notes", .chosen = {}};
    std::vector<std::int64_t> limits;

    // AI has to be on before anything is added, since an add with AI off is refused. The scripted
    // scan captures this rig by address, so a rig must stay where it was built.
    FolderRig() {
        rig.live->setAIEnabled(true);
        rig.discoverContext = [this](const std::filesystem::path&, std::int64_t limit) {
            limits.push_back(limit);
            auto result = found;
            // The script honours the limit as a real scan would: four candidates with a limit of 3
            // lose the last one. The limit is taken to be zero or more, because it is converted to
            // an unsigned size.
            if (static_cast<std::int64_t>(result.chosen.size()) > limit)
                result.chosen.resize(static_cast<std::size_t>(limit));
            return result;
        };
    }

    AppModel& model() { return *rig; }
    // A failed assertion leaves only this helper, not the test that called it. One-character notes
    // use up places while staying far from the limit on total characters.
    void seedFolderNotes(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i)
            ASSERT_EQ(contextOf(*rig).addContextNote("seed", "x"), std::nullopt);
    }
    // Takes a scan from request to result. Releasing the background job runs the scripted
    // discovery, and running the queue then delivers its answer to the model, so a proposal is
    // ready on return if one was made. Other fields of `found`, such as stoppedEarly, keep what
    // the test set.
    void scan(std::vector<std::string> paths, std::int64_t leftOut = 0) {
        found.chosen.clear();
        for (const auto& path : paths) found.chosen.push_back(folderCandidate(path));
        found.leftOut = leftOut;
        contextOf(*rig).addContextFolder("/home/me/Notes");
        rig.executor.releaseBackground();
        rig.executor.runQueued();
    }
    std::vector<std::string> itemNames() {
        std::vector<std::string> out;
        for (const auto& item : contextOf(*rig).contextItems()) out.push_back(item.name);
        return out;
    }
};

TEST(AppModelContextFolder, AScanAsksForTheFreePlacesAndProposesEveryFileTicked) {
    FolderRig r;
    // Nine of the twelve places are taken, so the scan has to be asked for at most 3 files, and
    // the fourth candidate below falls away.
    r.seedFolderNotes(9);
    r.found.chosen = {folderCandidate("a.txt"), folderCandidate("b/c.md"), folderCandidate("d.csv"),
                      folderCandidate("e.txt")};
    r.found.leftOut = 4;
    r.found.stoppedEarly = true;
    // A leftover problem is planted to show that starting a scan clears it at once, before any
    // result is in.
    Staging::set(contextOf(r.model()).contextProblem, "earlier");
    // The path ends in a slash, yet the folder is still announced as "Notes" and not as an empty
    // name.
    contextOf(r.model()).addContextFolder("/home/me/Notes/");
    // The scan is still held on its background job here, which is the one moment when the running
    // state can be seen.
    EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), "Notes");
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
    EXPECT_EQ(contextOf(r.model()).contextProposal.get(), std::nullopt);
    r.rig.executor.releaseBackground();
    r.rig.executor.runQueued();
    EXPECT_EQ(r.limits, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), std::nullopt);
    const auto& proposal = contextOf(r.model()).contextProposal.get();
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->folder, "Notes");
    EXPECT_EQ(proposal->leftOut, 4);
    EXPECT_TRUE(proposal->stoppedEarly);
    ASSERT_EQ(proposal->files.size(), 3u);
    EXPECT_EQ(proposal->files[1].path, "b/c.md");
    EXPECT_EQ(proposal->files[1].name, "c.md");
    EXPECT_EQ(proposal->files[1].text, "text of b/c.md");
    EXPECT_EQ(proposal->files[1].notes, (std::vector<std::string>{"a note"}));
    EXPECT_EQ(proposal->chosenCount(), 3);
    // The texts are "text of a.txt", "text of b/c.md" and "text of d.csv", so the sum is 40
    // characters; "e.txt" was cut by the limit and does not count.
    EXPECT_EQ(proposal->chosenCharacters(), 13 + 14 + 13);
    // Nothing is added before confirmation.
    EXPECT_EQ(contextOf(r.model()).contextItems().size(), 9u);
}

// Finding nothing and failing end in the same message, while a discard ends in silence. In each
// case the running state must be cleared, or the scan would seem to go on for ever.
TEST(AppModelContextFolder, AnEmptyScanOrADiscardMidScanLeavesNoProposal) {
    {
        SCOPED_TRACE("nothing found");
        FolderRig r;
        r.scan({});
        EXPECT_EQ(contextOf(r.model()).contextProposal.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(),
                  "No text, PDF, Word or CSV files found in \u201cNotes\u201d.");
    }
    {
        SCOPED_TRACE("discarded mid-scan");
        FolderRig r;
        r.found.chosen = {folderCandidate("a.txt")};
        contextOf(r.model()).addContextFolder("/home/me/Notes");
        // The discard comes while the job is still held, so the scan finishes afterwards with a
        // file in hand. Its late answer must bring back neither a proposal nor a message.
        contextOf(r.model()).discardContext();
        r.rig.executor.releaseBackground();
        r.rig.executor.runQueued();
        EXPECT_EQ(contextOf(r.model()).contextProposal.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
    }
    {
        SCOPED_TRACE("a scan that fails");
        FolderRig r;
        r.rig.discoverContext = [](const std::filesystem::path&,
                                   std::int64_t) -> ContextDiscovery::Result {
            // Thrown inside the background job. The model has to catch it there or on resuming,
            // and reports the folder as one where nothing was found, without showing "gone".
            throw std::runtime_error("gone");
        };
        contextOf(r.model()).addContextFolder("/home/me/Notes");
        r.rig.executor.releaseBackground();
        r.rig.executor.runQueued();
        EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(),
                  "No text, PDF, Word or CSV files found in \u201cNotes\u201d.");
    }
}

TEST(AppModelContextFolder, ConfirmingAddsTheTickedFilesAndSaysWhatWasLeftOut) {
    struct Case {
        const char* name;
        // Notes added between the scan and the confirmation, which makes the number of free places
        // known to the scan out of date.
        std::int64_t itemsAfterScan;
        std::vector<std::string> unticked;
        // What the scan itself reports as left out; unticked files are added to it in the final
        // message.
        std::int64_t leftOut;
        std::vector<std::string> added;
        std::optional<std::string> problem;
    };
    // In the first case one unticked file and the scan's five make the 6 left out. In the third,
    // ten notes leave two places, so a.txt and b.txt go in, c.txt is refused, and the limit text
    // takes the place of the summary. With none ticked nothing is said, even though the scan left
    // five out.
    const std::vector<Case> cases = {
        {"three of four ticked, five left out by the scan",
         0,
         {"b.txt"},
         5,
         {"a.txt", "c.txt", "d.txt"},
         "Added 3 of \u201cNotes\u201d. 6 more were left out."},
        {"every file ticked, nothing left out",
         0,
         {},
         0,
         {"a.txt", "b.txt", "c.txt", "d.txt"},
         std::nullopt},
        {"ten items since the scan", 10, {"d.txt"}, 5, {"a.txt", "b.txt"}, folderItemLimitText},
        {"none ticked", 0, {"a.txt", "b.txt", "c.txt", "d.txt"}, 5, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FolderRig r;
        r.scan({"a.txt", "b.txt", "c.txt", "d.txt"}, c.leftOut);
        ASSERT_TRUE(contextOf(r.model()).contextProposal.get());
        for (const auto& path : c.unticked) contextOf(r.model()).setProposalChosen(path, false);
        // A path that is not in the proposal must change no tick and do no harm.
        contextOf(r.model()).setProposalChosen("no such file", false);
        // Seeding happens after the scan on purpose: confirming has to check the limit again
        // instead of relying on the number the scan was given.
        r.seedFolderNotes(c.itemsAfterScan);
        contextOf(r.model()).confirmContextProposal();
        // The proposal is gone after confirming even when the limit stopped it halfway, so the
        // refused files are not offered again.
        EXPECT_EQ(contextOf(r.model()).contextProposal.get(), std::nullopt);
        auto names = r.itemNames();
        // Items keep the order in which they were added, so the seeded notes stand in front and
        // what remains came from the folder.
        names.erase(names.begin(), names.begin() + c.itemsAfterScan);
        EXPECT_EQ(names, c.added);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), c.problem);
    }
}

// The origin joins the folder's name to the path inside it, while the item's own name is just the
// last part. That keeps two files of the same name in different subfolders apart.
TEST(AppModelContextFolder, AnItemFromAFolderNamesTheFolderAndItsPathAsOrigin) {
    FolderRig r;
    r.scan({"a/b.pdf"});
    contextOf(r.model()).confirmContextProposal();
    const auto items = contextOf(r.model()).contextItems();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "b.pdf");
    EXPECT_EQ(items[0].origin, "Notes/a/b.pdf");
    EXPECT_EQ(items[0].kind, AttachedContext::Kind::file);
    // Confirming again, with no proposal, adds nothing.
    contextOf(r.model()).confirmContextProposal();
    EXPECT_EQ(contextOf(r.model()).contextItems().size(), 1u);
}

// A picture reader whose every call waits one virtual second; the answer or
// failure of each picture is scripted by its name.
struct PictureRig : FolderRig {
    // Filled before the wait, so a picture counts as sent even if its answer is later dropped or
    // fails.
    std::vector<std::string> sent;
    // Looked up after the wait, so a scripted throw surfaces as a failure of the awaited call and
    // not of the call that started the run.
    std::map<std::string, std::function<std::string()>> answers;

    // The base rig has already turned AI on, so the reading is accepted. The reader is a coroutine
    // lambda whose captures live in the closure and not in the coroutine frame, so the stored
    // reader must outlast any call still waiting. The check uses EXPECT because ASSERT cannot
    // return from a constructor.
    explicit PictureRig(std::int64_t pictures = 3) {
        auto& executor = rig.executor;
        hooksOf(*rig).pictureReader = [this, &executor](
                                          std::vector<std::uint8_t>,
                                          std::string name) -> QCoro::Task<std::string> {
            sent.push_back(name);
            co_await executor.sleep(1.0);
            co_return answerFor(name);
        };
        // With no text of its own the item starts as a placeholder, which the first description is
        // expected to replace.
        FileToText::Reading reading{"", {}, {}};
        for (std::int64_t i = 1; i <= pictures; ++i)
            reading.pictures.push_back({"p" + std::to_string(i), {1, 2, 3}, 2, 2});
        EXPECT_EQ(contextOf(*rig).addReading(reading, "scan.png", {}), std::nullopt);
    }
    std::string answerFor(const std::string& name) {
        const auto answer = answers.find(name);
        if (answer == answers.end()) return "a picture of " + name;
        return answer->second();
    }
    std::string itemText() { return contextOf(*rig).contextItems().front().text; }
    // Names of the pictures still on offer, in offer order; a picture leaves this list once it is
    // described, skipped or discarded.
    std::vector<std::string> offered() {
        std::vector<std::string> out;
        for (const auto& offer : contextOf(*rig).contextPictureOffers.get())
            out.push_back(offer.picture.name);
        return out;
    }
    // Moves the clock by exactly one reader wait. The next picture begins its own second only
    // after that, so each call settles one picture.
    void answerOne() { rig.executor.advance(1.0); }
};

TEST(AppModelContextPictures, DescriptionsReplaceThePlaceholderThenFollowABlankLine) {
    PictureRig r;
    // Only white space, which counts as blank: the item's text stays as it was, but the picture is
    // used up and its offer goes.
    r.answers["p2"] = [] { return std::string(" \n\t "); };
    // The heading mark goes, the run of four line breaks shrinks to a single blank line, and the
    // run of spaces becomes one space.
    r.answers["p3"] = [] { return std::string("## A table\n\n\n\nof   numbers"); };
    contextOf(r.model()).describePictures();
    EXPECT_TRUE(contextOf(r.model()).contextDescribing.get());
    r.answerOne();
    EXPECT_EQ(r.itemText(), "[p1]\na picture of p1");
    EXPECT_EQ(r.offered(), (std::vector<std::string>{"p2", "p3"}));
    r.answerOne();
    EXPECT_EQ(r.itemText(), "[p1]\na picture of p1") << "a blank description changes nothing";
    EXPECT_EQ(r.offered(), (std::vector<std::string>{"p3"}));
    r.answerOne();
    EXPECT_EQ(r.itemText(), "[p1]\na picture of p1\n\n[p3]\nA table\n\nof numbers");
    EXPECT_TRUE(r.offered().empty());
    EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
    EXPECT_EQ(r.sent, (std::vector<std::string>{"p1", "p2", "p3"}));
}

TEST(AppModelContextPictures, AFailureShowsItsTextStopsTheRunAndKeepsTheRest) {
    struct Case {
        const char* name;
        std::function<std::string()> fail;
        std::string problem;
    };
    // The middle error carries two texts, and only the second may reach the user. A foreign
    // exception has just its own text, which is shown as it is.
    const std::vector<Case> cases = {
        {"the service's AI-off error", []() -> std::string { throw AIServiceError::aiOff(); },
         AIServiceError::aiOff().message()},
        {"one of our errors",
         []() -> std::string { throw platform::Error("log only", "The account is unavailable."); },
         "The account is unavailable."},
        {"a foreign exception", []() -> std::string { throw std::runtime_error("socket closed"); },
         "socket closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRig r;
        r.answers["p2"] = c.fail;
        contextOf(r.model()).describePictures();
        r.answerOne();
        // The first step describes p1; this one lets p2 fail. The failed p2 keeps its offer beside
        // p3, which was never sent.
        r.answerOne();
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), c.problem);
        EXPECT_EQ(r.offered(), (std::vector<std::string>{"p2", "p3"}));
        EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
        EXPECT_EQ(r.sent, (std::vector<std::string>{"p1", "p2"}));
        // No wait is left on the clock, which shows that the run ended instead of going on to p3.
        EXPECT_EQ(r.rig.executor.timerCount(), 0u);
    }
}

TEST(AppModelContextPictures, AnOfferSkippedOrRemovedDuringTheRunIsNeverSent) {
    PictureRig r;
    contextOf(r.model()).describePictures();
    // p1 is already with the reader at this point. Skipping p2 now shows that the run looks at the
    // current offers before each send and not at a list fixed when it began.
    const auto second = contextOf(r.model()).contextPictureOffers.get()[1].id;
    contextOf(r.model()).skipPictureOffer(second);
    r.answerOne();
    // Two steps suffice for three pictures, since a skipped one costs no wait.
    r.answerOne();
    EXPECT_EQ(r.sent, (std::vector<std::string>{"p1", "p3"}));
    EXPECT_EQ(r.itemText(), "[p1]\na picture of p1\n\n[p3]\na picture of p3");
    EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());

    PictureRig removed;
    contextOf(removed.model()).describePictures();
    // Removing the item takes its offers along while p1 is still being read. The answer that comes
    // back has no item to go into, and p2 and p3 are not sent.
    contextOf(removed.model()).removeContext(contextOf(removed.model()).contextItems().front().id);
    removed.answerOne();
    EXPECT_EQ(removed.sent, (std::vector<std::string>{"p1"}));
    EXPECT_TRUE(contextOf(removed.model()).contextItems().empty());
    EXPECT_FALSE(contextOf(removed.model()).contextDescribing.get());
}

TEST(AppModelContextPictures, ADiscardMidRunClearsTheOffersAndALateFailureIsDropped) {
    PictureRig r;
    r.answers["p1"] = []() -> std::string { throw AIServiceError::aiOff(); };
    contextOf(r.model()).describePictures();
    // With AI turned off and p1 scripted to fail for that very reason, a late failure would show
    // the AI-off text if it were not dropped.
    r.rig.live->setAIEnabled(false);
    contextOf(r.model()).discardContext();
    EXPECT_TRUE(r.offered().empty());
    EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
    r.answerOne();
    // Lets leftover work finish first, so that an effect arriving late would be caught by the
    // checks below.
    r.rig.executor.drain();
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
    EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
    EXPECT_EQ(r.sent, (std::vector<std::string>{"p1"}));
}

TEST(AppModelContextPictures, AStoredMeetingsItemGetsItsDescriptionThroughTheStore) {
    PictureRig r(1);
    Meeting meeting;
    meeting.id = "m1";
    r.rig.store->addMeeting(meeting);
    r.rig.store->setAIAllowed("m1", true);
    r.rig.live->start();
    r.rig.live->setRecordedMeetingID("m1");
    // Moves the item out of the pending list into m1. Its picture offer has to stay valid across
    // the move, because the description is then written to the stored item.
    contextOf(r.model()).attachPendingContext("m1");
    ASSERT_EQ(contextOf(r.model()).contextMeetingID(), "m1");
    contextOf(r.model()).describePictures();
    r.answerOne();
    EXPECT_EQ(r.rig.store->meetingContext("m1").front().text, "[p1]\na picture of p1");
    EXPECT_TRUE(contextOf(r.model()).pendingContext.get().empty());
}

TEST(AppModelContextPictures, NothingStartsDuringARunForUnknownIdsWithoutAReaderOrWithAIDenied) {
    struct Case {
        const char* name;
        std::function<void(PictureRig&)> arrange;
        // No value asks for every picture on offer; a list narrows the run to the offers with
        // those ids.
        std::optional<std::vector<std::string>> ids;
        // Unknown ids still expect true: this answers whether describing is possible at all, while
        // the ids are matched only when a run is asked for.
        bool canDescribe;
    };
    const std::vector<Case> cases = {
        {"unknown ids", {}, std::vector<std::string>{"nope"}, true},
        {"no reader", [](PictureRig& r) { hooksOf(r.model()).pictureReader = nullptr; },
         std::nullopt, false},
        {"AI off for the next recording", [](PictureRig& r) { r.rig.live->setAIEnabled(false); },
         std::nullopt, false},
        {"the recorded meeting's AI denied",
         [](PictureRig& r) {
             // The meeting is added without allowing AI for it, and that alone denies the run
             // although AI is on in general.
             Meeting meeting;
             meeting.id = "m1";
             r.rig.store->addMeeting(meeting);
             r.rig.live->start();
             r.rig.live->setRecordedMeetingID("m1");
         },
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureRig r;
        if (c.arrange) c.arrange(r);
        EXPECT_EQ(contextOf(r.model()).canDescribePictures(), c.canDescribe);
        // A request that starts nothing must also leave an existing message alone, unlike a new
        // scan, which clears it.
        Staging::set(contextOf(r.model()).contextProblem, "earlier");
        contextOf(r.model()).describePictures(c.ids);
        EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), "earlier");
        EXPECT_TRUE(r.sent.empty());
    }
    {
        SCOPED_TRACE("a second call during a run");
        PictureRig r;
        contextOf(r.model()).describePictures(
            std::vector<std::string>{contextOf(r.model()).contextPictureOffers.get()[0].id});
        // Asks for all pictures while the run for p1 is under way. It must be ignored and not
        // queued, so p2 and p3 stay on offer after the first run ends.
        contextOf(r.model()).describePictures();
        r.answerOne();
        // A further second, in which a wrongly accepted second request would show itself by
        // sending p2.
        r.answerOne();
        EXPECT_EQ(r.sent, (std::vector<std::string>{"p1"}));
        EXPECT_EQ(r.offered(), (std::vector<std::string>{"p2", "p3"}));
    }
}

}  // namespace
