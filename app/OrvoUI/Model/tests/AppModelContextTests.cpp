// Attached context on the application model over the kit's fakes: the
// limits and texts of an add on both targets (the pending list while idle,
// the stored meeting while it is recorded), file batches read on held
// background jobs, removal, discard, the move of pending items, the derived
// item topic and the redacted digest.

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "Text/Text.h"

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
using Problem = AttachedContext::Problem;
using ContextTopic = AppModelTopic;

namespace {

// Expected both for a thirteenth item and for a write the store refuses, since the model reports
// the two alike.
const std::string itemLimitText = "A meeting holds up to 12 context items.";
const std::string aiOffText =
    "Turn on AI to add context. With AI off nothing is sent, so there is nothing for context "
    "to do.";
// The total is measured before a note is cut. A note of 999,000 characters beside 2,000 makes
// 1,001,000 and is refused, although only 4,000 of it would have been kept; alone it is accepted
// and then cut.
const std::string totalText = "That would take this meeting\u2019s context past 1M characters.";

// Where an add lands. The model works this out from the recording state, so a test picks a target
// by arranging that state and not by passing it on.
enum class Target { pending, stored };

std::string targetName(Target target) {
    return target == Target::pending ? "idle, pending list" : "recording m1";
}

// A model with AI on and the stored meeting "m1"; on the stored target the
// session records m1 and the library allows AI for it.
struct ContextRig {
    AppModelTesting rig;
    Target target;

    // The meeting has to be in the library before AI can be allowed for it or the session can
    // record it. On the pending target m1 exists too but is not being recorded, so tests can move
    // items to it later. Running the queue at the end keeps notices from this setup out of what a
    // test counts afterwards.
    explicit ContextRig(Target where = Target::pending) : target(where) {
        Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Planning";
        rig.store->addMeeting(meeting);
        rig.live->setAIEnabled(true);
        if (where == Target::stored) {
            rig.store->setAIAllowed("m1", true);
            rig.live->start();
            rig.live->setRecordedMeetingID("m1");
        }
        rig.executor.runQueued();
    }

    AppModel& model() { return *rig; }
    // Reads whichever target is current at the time of the call and returns a copy, so a test can
    // keep one as a snapshot across later changes.
    std::vector<AttachedContext::Item> items() { return contextOf(*rig).contextItems(); }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& item : items()) out.push_back(item.name);
        return out;
    }
    // Notes of `characters` characters each.
    void seedNotes(std::int64_t count, std::int64_t characters = 1) {
        for (std::int64_t i = 0; i < count; ++i)
            ASSERT_EQ(contextOf(*rig).addContextNote(
                          "seed", std::string(static_cast<std::size_t>(characters), 'x')),
                      std::nullopt);
    }
    // Runs the held read, then what it resumed.
    void releaseOneRead() {
        // The order matters: the continuation is queued only once the read has finished. In a
        // batch, that continuation also starts the next read, which is then held in its turn, so
        // one call moves a batch on by one file.
        rig.executor.releaseBackground();
        rig.executor.runQueued();
    }
};

// Reserves the full size first, as some callers ask for more than a hundred thousand repeats.
std::string repeated(const std::string& unit, std::int64_t times) {
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(times));
    for (std::int64_t i = 0; i < times; ++i) out += unit;
    return out;
}

// The model's limits count characters as a reader sees them, so bytes or code points would give
// the wrong number for accented letters and emoji.
std::int64_t graphemes(const std::string& text) {
    return static_cast<std::int64_t>(platform::text::graphemeCount(text));
}

// Bytes and sizes are the same for each picture, so tests tell them apart by name alone.
FileToText::Picture contextPicture(const std::string& name) {
    return FileToText::Picture{name, {0xFF, 0xD8, 0xFF}, 4, 3};
}

TEST(AppModelContextAdd, LimitsCutsAndTextsHoldOnBothTargets) {
    struct Case {
        const char* name;
        std::function<void(ContextRig&)> seed;
        std::function<std::optional<Problem>(AppModel&)> add;
        // The value the add returns, where no value means it was accepted; the field below is the
        // text shown for it.
        std::optional<Problem> result;
        std::optional<std::string> problem;
        std::size_t count;  // items held afterwards
        std::function<void(const AttachedContext::Item& last)> check;
        // The pending list is kept without writing to the store, so a failing store can refuse
        // only on the stored target.
        bool storedOnly = false;
    };
    // Three code points per character: a cut by code point or byte would
    // split some of them and miscount.
    const std::string mixed = "e\u0301\U0001F44D\U0001F3FD";  // é (combining) and 👍🏽
    // One repeat of the mixed text is two visible characters. So 2,500 repeats are a note of 5,000
    // characters and 2,000 repeats are the 4,000 kept; for the file, 131,100 repeats are 262,200
    // characters and 131,072 repeats are the 262,144 kept. Comparing with whole repeats shows that
    // the cut falls between characters and never inside one.
    const std::vector<Case> cases = {
        {"AI off",
         [](ContextRig& r) { r.rig.live->setAIEnabled(false); },
         [](AppModel& m) { return contextOf(m).addContextNote("Agenda", "text"); },
         Problem::aiOff,
         aiOffText,
         0,
         {}},
        {"the twelfth item is taken", [](ContextRig& r) { r.seedNotes(11); },
         [](AppModel& m) { return contextOf(m).addContextNote("Agenda", "text"); }, std::nullopt,
         std::nullopt, 12,
         [](const AttachedContext::Item& last) { EXPECT_EQ(last.name, "Agenda"); }},
        {"a thirteenth is refused",
         [](ContextRig& r) { r.seedNotes(12); },
         [](AppModel& m) { return contextOf(m).addContextNote("Agenda", "text"); },
         Problem::tooMany,
         itemLimitText,
         12,
         {}},
        {"blank text",
         {},
         [](AppModel& m) { return contextOf(m).addContextNote("Agenda", " \n\t\n "); },
         Problem::empty,
         "There is nothing to add.",
         0,
         {}},
        {"a blank title is \"Note\", the text kept untrimmed",
         {},
         [](AppModel& m) { return contextOf(m).addContextNote("  \n", "  keep me \n"); },
         std::nullopt,
         std::nullopt,
         1,
         [](const AttachedContext::Item& last) {
             EXPECT_EQ(last.name, "Note");
             EXPECT_EQ(last.text, "  keep me \n");
             EXPECT_EQ(last.kind, AttachedContext::Kind::note);
             // The kit's clock stands still, so the time of the add can be compared exactly.
             EXPECT_EQ(last.addedAt, 1'700'000'000);
             // Equal to its own upper-case form, so the id holds no lower-case letters; 36 is the
             // length of a UUID written with its hyphens.
             EXPECT_EQ(last.id, platform::text::uppercased(last.id));
             EXPECT_EQ(last.id.size(), 36u);
         }},
        {"999,000 characters beside 2,000 pass the total before the cut",
         [](ContextRig& r) { r.seedNotes(1, 2000); },
         [](AppModel& m) { return contextOf(m).addContextNote("Long", std::string(999'000, 'y')); },
         Problem::tooMany,
         totalText,
         1,
         {}},
        {"999,000 characters alone are taken and cut",
         {},
         [](AppModel& m) { return contextOf(m).addContextNote("Long", std::string(999'000, 'y')); },
         std::nullopt,
         std::nullopt,
         1,
         [](const AttachedContext::Item& last) { EXPECT_EQ(last.characters(), 4000); }},
        {"a note of 5,000 characters keeps its first 4,000",
         {},
         [&](AppModel& m) { return contextOf(m).addContextNote("Long", repeated(mixed, 2500)); },
         std::nullopt,
         std::nullopt,
         1,
         [&](const AttachedContext::Item& last) { EXPECT_EQ(last.text, repeated(mixed, 2000)); }},
        {"a file keeps its first 262,144 characters",
         {},
         [&](AppModel& m) {
             // Goes in as a ready-made item of kind file, because the larger limit belongs to
             // files; as a note the same text would be cut at 4,000.
             return contextOf(m).addContext(
                 AttachedContext::Item{.id = "f",
                                       .kind = AttachedContext::Kind::file,
                                       .name = "big.txt",
                                       .text = repeated(mixed, 131'100)});
         },
         std::nullopt,
         std::nullopt,
         1,
         [&](const AttachedContext::Item& last) {
             EXPECT_EQ(graphemes(last.text), 262'144);
             EXPECT_EQ(last.text, repeated(mixed, 131'072));
         }},
        {"a save the store refuses",
         [](ContextRig& r) { r.rig.store->failWrites = true; },
         [](AppModel& m) { return contextOf(m).addContextNote("Agenda", "text"); },
         Problem::tooMany,
         itemLimitText,
         0,
         {},
         true},
    };
    // Each case gets a new rig per target, so no item or message carries over from one to the
    // next.
    for (const auto target : {Target::pending, Target::stored}) {
        for (const auto& c : cases) {
            if (c.storedOnly && target != Target::stored) continue;
            SCOPED_TRACE(targetName(target) + ": " + c.name);
            ContextRig r(target);
            if (c.seed) c.seed(r);
            // Planted so that an accepted add has to clear the message and a refused one has to
            // replace it.
            Staging::set(contextOf(r.model()).contextProblem, "earlier");
            EXPECT_EQ(c.add(r.model()), c.result);
            EXPECT_EQ(contextOf(r.model()).contextProblem.get(), c.problem);
            const auto items = r.items();
            EXPECT_EQ(items.size(), c.count);
            // Taking the last of no items would be undefined, and a wrong count has already been
            // reported above.
            if (c.check && !items.empty()) c.check(items.back());
            // The other target never sees the item.
            if (target == Target::stored) {
                EXPECT_TRUE(contextOf(r.model()).pendingContext.get().empty());
            }
        }
    }
}

TEST(AppModelContextAdd, AReadingWithoutTextIsAPlaceholderAndOffersAtMostTwelvePictures) {
    struct Case {
        const char* name;
        std::int64_t offersBefore;
        std::int64_t pictures;
        std::size_t offersAfter;
        // How many of the offers belong to the item just added; the rest came from the earlier
        // reading.
        std::size_t offeredFromNew;
    };
    // The limit of twelve is shared by all items. With ten offers already made, a reading of
    // twenty pictures gets the two remaining places, for p0 and p1, and the total stops at 12.
    // With twelve made it gets none, but its item is still added.
    const std::vector<Case> cases = {
        {"one picture", 0, 1, 1, 1},
        {"twenty pictures give their first twelve", 0, 20, 12, 12},
        {"ten offers leave room for two", 10, 20, 12, 2},
        {"twelve offers leave none", 12, 3, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContextRig r;
        FileToText::Reading earlier{"text", {}, {}};
        for (std::int64_t i = 0; i < c.offersBefore; ++i)
            earlier.pictures.push_back(contextPicture("old" + std::to_string(i)));
        // Skipped when no offers are wanted, so the first two cases begin with an empty list.
        if (c.offersBefore > 0) {
            ASSERT_EQ(contextOf(r.model()).addReading(earlier, "old.pdf", {}), std::nullopt);
        }
        // White space alone counts as no text, so the item gets the placeholder. The note in the
        // reading must not turn into a problem either, as the last check of the loop shows.
        FileToText::Reading reading{" \n ", {}, {"ignored"}};
        for (std::int64_t i = 0; i < c.pictures; ++i)
            reading.pictures.push_back(contextPicture("p" + std::to_string(i)));
        EXPECT_EQ(contextOf(r.model()).addReading(reading, "scan.png", "Scans/scan.png"),
                  std::nullopt);
        const auto item = r.items().back();
        EXPECT_EQ(item.text, "[Picture: not described]");
        EXPECT_EQ(item.kind, AttachedContext::Kind::file);
        EXPECT_EQ(item.origin, "Scans/scan.png");
        const auto& offers = contextOf(r.model()).contextPictureOffers.get();
        ASSERT_EQ(offers.size(), c.offersAfter);
        std::size_t fromNew = 0;
        for (const auto& offer : offers) {
            // Offers from the earlier reading share the list, so the item id picks out the new
            // ones.
            if (offer.itemID != item.id) continue;
            EXPECT_EQ(offer.fileName, "scan.png");
            // The running count doubles as the expected index, which checks that the pictures kept
            // are the first ones and in their order.
            EXPECT_EQ(offer.picture.name, "p" + std::to_string(fromNew));
            ++fromNew;
        }
        EXPECT_EQ(fromNew, c.offeredFromNew);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
    }
}

TEST(AppModelContextAdd, ARefusedReadingOffersNoPicture) {
    ContextRig r;
    // A full target refuses the item. Pictures may be offered only after the item is accepted, or
    // an offer would point to an item that does not exist.
    r.seedNotes(12);
    EXPECT_EQ(contextOf(r.model()).addReading({"", {contextPicture("p")}, {}}, "scan.png", {}),
              Problem::tooMany);
    EXPECT_TRUE(contextOf(r.model()).contextPictureOffers.get().empty());
}

TEST(AppModelContextFiles, ABatchReadsOneFileAtATimeAndCollectsItsProblems) {
    ContextRig r(Target::stored);
    std::vector<std::string> read;
    r.rig.readContextFile = [&](const std::filesystem::path& file) -> FileToText::Reading {
        read.push_back(file.filename().string());
        // The failure sits in the middle to show that an unreadable file is noted and passed over
        // while c.txt is still read and added.
        if (file.filename() == "b.txt") throw FileToText::Refusal::unreadable();
        return {"text of " + file.filename().string(), {}, {}};
    };
    Staging::set(contextOf(r.model()).contextProblem, "earlier");
    contextOf(r.model()).addContextFiles({"/in/a.txt", "/in/b.txt", "/in/c.txt"});
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
    // Sampled before the first release and again after each one, giving 3, 2, 1, 0: a file counts
    // as being read until its own read has ended, whether or not it succeeded.
    std::vector<std::int64_t> reading{contextOf(r.model()).contextReading.get()};
    for (int step = 0; step < 3; ++step) {
        // Never two reads at once.
        EXPECT_EQ(r.rig.executor.heldCount(), 1u);
        r.releaseOneRead();
        reading.push_back(contextOf(r.model()).contextReading.get());
    }
    EXPECT_EQ(reading, (std::vector<std::int64_t>{3, 2, 1, 0}));
    EXPECT_EQ(read, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(r.names(), (std::vector<std::string>{"a.txt", "c.txt"}));
    // The message waits for the end of the batch and names the file that failed.
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(),
              FileToText::message(FileToText::Refusal::unreadable(), "b.txt"));
}

TEST(AppModelContextFiles, TheFirstRefusedFileEndsTheBatchUnreadAndUncounted) {
    ContextRig r;
    // Eleven notes leave one place. a.txt takes it, b.txt is read and then refused, and c.txt to
    // e.txt are not read at all, hence two reads out of five.
    r.seedNotes(11);
    std::int64_t reads = 0;
    r.rig.readContextFile = [&](const std::filesystem::path&) {
        ++reads;
        return FileToText::Reading{"text", {}, {}};
    };
    contextOf(r.model()).addContextFiles({"/a.txt", "/b.txt", "/c.txt", "/d.txt", "/e.txt"});
    EXPECT_EQ(contextOf(r.model()).contextReading.get(), 5);
    r.releaseOneRead();
    r.releaseOneRead();
    // Nothing is waiting on a background job any more, so the refusal ended the batch without
    // starting a third read.
    EXPECT_EQ(r.rig.executor.heldCount(), 0u);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(r.items().size(), 12u);
    EXPECT_EQ(r.items().back().name, "a.txt");
    // The count falls straight to zero although three files were not read; otherwise the model
    // would seem to be reading for good.
    EXPECT_EQ(contextOf(r.model()).contextReading.get(), 0);
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(), itemLimitText);
}

TEST(AppModelContextFiles, ShownNotesAndUnreadableFilesMakeTheBatchProblem) {
    ContextRig r;
    r.rig.readContextFile = [](const std::filesystem::path& file) -> FileToText::Reading {
        // A foreign exception is reported with the same text as an unreadable file, and its own
        // words are not shown.
        if (file.filename() == "b.txt") throw std::runtime_error("disk on fire");
        return {"text",
                {},
                {"Text read from the picture on this computer",
                 "No readable text: the AI can describe it if you allow",
                 "Read the first 40 of 90 pages", "Kept 6 of 9 pictures"}};
    };
    contextOf(r.model()).addContextFiles({"/in/a.pdf", "/in/b.txt"});
    r.releaseOneRead();
    r.releaseOneRead();
    EXPECT_EQ(r.names(), (std::vector<std::string>{"a.pdf"}));
    // Of the four notes only the two that tell of something cut short are shown, each with the
    // file's name in front. The parts are joined by single spaces in file order, and the failure
    // of b.txt comes last.
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(),
              "a.pdf: Read the first 40 of 90 pages a.pdf: Kept 6 of 9 pictures " +
                  FileToText::message(FileToText::Refusal::unreadable(), "b.txt"));
}

TEST(AppModelContextFiles, NothingIsReadWithAIOffOrAFullTarget) {
    struct Case {
        const char* name;
        std::function<void(ContextRig&)> seed;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {"AI off", [](ContextRig& r) { r.rig.live->setAIEnabled(false); }, aiOffText},
        {"twelve items", [](ContextRig& r) { r.seedNotes(12); }, itemLimitText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContextRig r;
        c.seed(r);
        // Both obstacles are checked before any work is scheduled, so the count stays at zero and
        // no background job is held.
        contextOf(r.model()).addContextFiles({"/a.txt"});
        EXPECT_EQ(contextOf(r.model()).contextReading.get(), 0);
        EXPECT_EQ(r.rig.executor.heldCount(), 0u);
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), c.problem);
    }
}

TEST(AppModelContextFiles, ADiscardOrAReleasedModelDropsTheReadInFlight) {
    {
        SCOPED_TRACE("discarded while the read is held");
        ContextRig r;
        // The reading carries a note that would be shown, so a result that slipped through after
        // the discard would betray itself in the message as well as in the items.
        r.rig.readContextFile = [](const std::filesystem::path&) {
            return FileToText::Reading{"text", {}, {"Read the first 40 of 90 pages"}};
        };
        contextOf(r.model()).addContextFiles({"/a.txt", "/b.txt"});
        contextOf(r.model()).discardContext();
        // The held read still runs to its end. Its result is dropped and b.txt is not started,
        // which the empty hold below confirms.
        r.releaseOneRead();
        EXPECT_EQ(r.rig.executor.heldCount(), 0u);
        EXPECT_TRUE(r.items().empty());
        EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
        EXPECT_EQ(contextOf(r.model()).contextReading.get(), 0);
    }
    {
        SCOPED_TRACE("the model released while the read is held");
        ContextRig r(Target::stored);
        r.rig.readContextFile = [](const std::filesystem::path&) {
            return FileToText::Reading{"text", {}, {}};
        };
        contextOf(*r.rig).addContextFiles({"/a.txt", "/b.txt"});
        // Gives up the rig's hold on the model and keeps only a weak one. Expiry is checked after
        // the read has run, so neither the read nor its continuation may keep the model alive.
        const auto weak = r.rig.release();
        r.releaseOneRead();
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(r.rig.executor.heldCount(), 0u);
        // The stored target was chosen for this check: an item added after the release would have
        // left a write in the store's log.
        EXPECT_TRUE(r.rig.store->contextCalls.empty());
    }
}

TEST(AppModelContextItems, RemoveTakesTheItemsOffersAndAnUnknownIdChangesNothing) {
    for (const auto target : {Target::pending, Target::stored}) {
        SCOPED_TRACE(targetName(target));
        ContextRig r(target);
        // Two items with three offers between them, so removing the first has to take exactly a1
        // and a2 and leave b1.
        ASSERT_EQ(contextOf(r.model()).addReading(
                      {"", {contextPicture("a1"), contextPicture("a2")}, {}}, "a.png", {}),
                  std::nullopt);
        ASSERT_EQ(contextOf(r.model()).addReading({"", {contextPicture("b1")}, {}}, "b.png", {}),
                  std::nullopt);
        const auto first = r.items().front().id;
        contextOf(r.model()).removeContext("no such item");
        EXPECT_EQ(r.items().size(), 2u);
        EXPECT_EQ(contextOf(r.model()).contextPictureOffers.get().size(), 3u);
        contextOf(r.model()).removeContext(first);
        EXPECT_EQ(r.names(), (std::vector<std::string>{"b.png"}));
        ASSERT_EQ(contextOf(r.model()).contextPictureOffers.get().size(), 1u);
        EXPECT_EQ(contextOf(r.model()).contextPictureOffers.get().front().picture.name, "b1");
    }
}

TEST(AppModelContextItems, IncludeSwitchesTheTargetsItem) {
    for (const auto target : {Target::pending, Target::stored}) {
        SCOPED_TRACE(targetName(target));
        ContextRig r(target);
        r.seedNotes(2);
        const auto id = r.items().back().id;
        // Notes start out included. Only the last one is switched, and the unknown id that follows
        // must touch neither.
        contextOf(r.model()).setContextIncluded(id, false);
        contextOf(r.model()).setContextIncluded("no such item", false);
        EXPECT_TRUE(r.items().front().included);
        EXPECT_FALSE(r.items().back().included);
    }
}

TEST(AppModelContextItems, DiscardDeletesTheStoredItemsInListOrderAndResetsTheState) {
    ContextRig r(Target::stored);
    r.seedNotes(3);
    // Built before the discard, because the ids are gone afterwards. The lines follow the format
    // of the store's call log, so the comparison covers the order of the deletions too.
    std::vector<std::string> expected;
    for (const auto& item : r.items()) expected.push_back("delete m1 " + item.id);
    // Each piece of state is given a value other than its resting one, so a reset left out of the
    // discard would show up below.
    Staging::set(contextOf(r.model()).contextProposal, ContextProposal{.folder = "Notes"});
    Staging::set(contextOf(r.model()).contextDiscovery, "Notes");
    Staging::set(contextOf(r.model()).contextReading, 2);
    Staging::set(contextOf(r.model()).contextDescribing, true);
    Staging::set(contextOf(r.model()).contextProblem, "earlier");
    // A pending item is placed beside the stored ones, since a discard has to empty both lists
    // whichever is the target.
    Staging::set(contextOf(r.model()).pendingContext,
                 std::vector<AttachedContext::Item>{{.id = "p", .text = "t"}});
    // Seeding has written to the store as well; clearing the log leaves only the deletions to
    // compare.
    r.rig.store->contextCalls.clear();
    // One discard must raise this number by exactly one.
    const auto generation = AppModelTesting::contextGeneration(r.model());
    contextOf(r.model()).discardContext();
    EXPECT_EQ(r.rig.store->contextCalls, expected);
    EXPECT_TRUE(r.items().empty());
    EXPECT_EQ(AppModelTesting::contextGeneration(r.model()), generation + 1);
    EXPECT_TRUE(contextOf(r.model()).pendingContext.get().empty());
    EXPECT_EQ(contextOf(r.model()).contextProposal.get(), std::nullopt);
    EXPECT_EQ(contextOf(r.model()).contextDiscovery.get(), std::nullopt);
    EXPECT_EQ(contextOf(r.model()).contextReading.get(), 0);
    EXPECT_FALSE(contextOf(r.model()).contextDescribing.get());
    EXPECT_EQ(contextOf(r.model()).contextProblem.get(), std::nullopt);
}

TEST(AppModelContextItems, PendingItemsMoveToTheMeetingWithIdsAndOrderKept) {
    ContextRig r;
    r.seedNotes(3);
    // A full copy, compared item by item later, so the move has to keep ids, texts and order
    // alike.
    const auto pending = r.items();
    r.rig.live->start();
    // Until the library holds the recording's meeting, the pending list stays
    // the target.
    EXPECT_EQ(contextOf(r.model()).contextMeetingID(), std::nullopt);
    EXPECT_EQ(r.items(), pending);
    // The target changes as soon as the meeting is known, before anything is moved, so the visible
    // list is empty for a moment. The queue is not run here, which leaves the move to the explicit
    // call below.
    r.rig.live->setRecordedMeetingID("m1");
    EXPECT_EQ(contextOf(r.model()).contextMeetingID(), "m1");
    EXPECT_TRUE(r.items().empty());
    contextOf(r.model()).attachPendingContext("m1");
    EXPECT_TRUE(contextOf(r.model()).pendingContext.get().empty());
    EXPECT_EQ(r.items(), pending);
}

TEST(AppModelContextItems, ItemsTheStoreRefusesDoNotStayPending) {
    ContextRig r;
    r.seedNotes(2);
    r.rig.store->failWrites = true;
    contextOf(r.model()).attachPendingContext("m1");
    // Both writes were attempted, so the first refusal does not stop the rest, and the log records
    // refused calls too.
    EXPECT_EQ(r.rig.store->contextCalls.size(), 2u);
    // Refused items are let go. If they stayed, they would be carried into the next recording.
    EXPECT_TRUE(contextOf(r.model()).pendingContext.get().empty());
}

TEST(AppModelContextItems, TheDerivedTopicIsAnnouncedOncePerRealChangeOfTheTargetsItems) {
    ContextRig r;
    // Attached before the first change, so the counts below run from zero and only grow.
    ContractKit::ChangeCounter<AppModel> counter(r.model());
    r.seedNotes(1);
    // The topic is derived after the change itself, so the queue has to run before each count is
    // read.
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelContextTopic::contextItems), 1u);
    // The stored meeting becomes the target: its (empty) items differ.
    r.rig.store->saveMeetingContext({.id = "s", .name = "Stored", .text = "t"}, "m1");
    r.rig.live->start();
    r.rig.live->setRecordedMeetingID("m1");
    r.rig.executor.runQueued();
    // The live feed then attaches the waiting note to that meeting: a second
    // real change.
    EXPECT_EQ(counter.of(AppModelContextTopic::contextItems), 3u);
    // The meeting's own item stays in front and the note that moved in goes behind it.
    EXPECT_EQ(r.names(), (std::vector<std::string>{"Stored", "seed"}));
    // A library change that leaves the items as they were says nothing.
    Meeting other;
    other.id = "m2";
    r.rig.store->addMeeting(other);
    // Adding and starring another meeting change the library but not the target's items, so the
    // count has to stay at 3.
    r.rig.store->setStarred("m2", true);
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelContextTopic::contextItems), 3u);
    // The included switch is part of what is compared, so turning it off counts as a real change.
    contextOf(r.model()).setContextIncluded("s", false);
    r.rig.executor.runQueued();
    EXPECT_EQ(counter.of(AppModelContextTopic::contextItems), 4u);
}

TEST(AppModelContextDigest, TheDigestIsRedactedAndOnlyForATargetWithAIOn) {
    ContextRig r;
    Staging::set(contextOf(r.model()).pendingContext,
                 std::vector<AttachedContext::Item>{
                     {.id = "a", .name = "One", .text = "first text", .included = true},
                     {.id = "b", .name = "Two", .text = "second text", .included = false},
                     {.id = "c", .name = "Three", .text = "third text", .included = true}});
    // No meeting id asks for the digest of the pending list.
    const auto pending = contextOf(r.model()).attachedContextDigest(std::nullopt);
    // The kit's redactor puts these marks around what it has handled, so finding them shows that
    // the text passed through it. Item b is not included and must be missing altogether.
    EXPECT_NE(pending.find("\u00abfirst text\u00bb"), std::string::npos) << pending;
    EXPECT_NE(pending.find("\u00abthird text\u00bb"), std::string::npos) << pending;
    EXPECT_EQ(pending.find("second text"), std::string::npos) << pending;
    // A doubled mark would mean that the text went through the redactor twice.
    EXPECT_EQ(pending.find("\u00ab\u00ab"), std::string::npos) << "redacted once";

    r.rig.store->saveMeetingContext({.id = "s", .name = "Stored", .text = "stored text"}, "m1");
    // Context is stored under an id for which no meeting was added. Its digest is still given
    // further down, whereas m1, which the library knows, yields nothing until AI is allowed for
    // it.
    r.rig.store->saveMeetingContext({.id = "g", .name = "Ghost", .text = "ghost text"}, "gone");
    EXPECT_EQ(contextOf(r.model()).attachedContextDigest("m1"), "") << "m1's AI is off";
    r.rig.store->setAIAllowed("m1", true);
    EXPECT_NE(contextOf(r.model()).attachedContextDigest("m1").find("\u00abstored text\u00bb"),
              std::string::npos);
    EXPECT_NE(contextOf(r.model()).attachedContextDigest("gone").find("\u00abghost text\u00bb"),
              std::string::npos);

    // Items are still pending here, so the empty digest comes from the switch alone. Below it is
    // the other way round: AI is on again, but no items are left.
    r.rig.live->setAIEnabled(false);
    EXPECT_EQ(contextOf(r.model()).attachedContextDigest(std::nullopt), "");
    Staging::set(contextOf(r.model()).pendingContext, std::vector<AttachedContext::Item>{});
    r.rig.live->setAIEnabled(true);
    EXPECT_EQ(contextOf(r.model()).attachedContextDigest(std::nullopt), "");
}

TEST(AppModelContextDigest, TheHookGivesTheDigestWhileTheModelLivesAndNothingAfter) {
    ContextRig r;
    ASSERT_EQ(contextOf(r.model()).addContextNote("Agenda", "budget"), std::nullopt);
    // Taken while the model lives and called again after its release. It must not keep the model
    // alive, so it has to look for the model on each call.
    const auto hook = contextOf(r.model()).contextDigestHook();
    EXPECT_EQ(hook(std::nullopt), contextOf(r.model()).attachedContextDigest(std::nullopt));
    EXPECT_NE(hook(std::nullopt).find("\u00abbudget\u00bb"), std::string::npos);
    const auto weak = r.rig.release();
    // Shows that the model is really gone despite the hook; without this the empty answer below
    // could come from a living model.
    ASSERT_TRUE(weak.expired());
    EXPECT_EQ(hook(std::nullopt), "");
}

TEST(AppModelContextDigest, AModelWithoutARedactorIsNeverMade) {
    AppModelTesting rig;
    // The call runs in a child process, so the abort it expects does not end this test run. The
    // environment has an executor and a clock but no redactor, and the last argument has to match
    // what the dying process prints.
    EXPECT_DEATH(
        AppModel::make(
            Screen{}, rig.store, rig.live, rig.ask, rig.account, rig.updater, rig.device,
            AppModelEnvironment{.executor = rig.executor, .wallClock = [] { return 0.0; }}),
        "needs a redactor");
}

}  // namespace
