// Summary versions, attached context and translation storage through the
// observable store.

#include "ObservableFixture.h"

namespace OrvoStore::UI {
namespace {

// Both saves use the same meeting and the title "General", so they form one history: numbers start
// at 1 and the list runs newest first.
TEST_F(ObservableStore, SummaryVersionsAreLabelledAndRestored) {
    SummaryItemRecord item;
    item.text = "First";
    store->saveSummary("m1", "General", {{"Notes", {item}}});
    // Without this step both versions would carry the same time in their labels.
    clock += 600;
    item.text = "Second";
    store->saveSummary("m1", "General", {{"Notes", {item}}});
    auto observable = make(false);
    // 1,800,000,000 s is 08:00 UTC; the second version ten minutes later.
    EXPECT_EQ(observable->summaryVersions("m1"),
              (std::vector<OrvoUI::Model::SummaryVersion>{{2, "Version 2 \u00B7 08:10", true},
                                                          {1, "Version 1 \u00B7 08:00", false}}));
    EXPECT_EQ(observable->summaryOfVersion("m1", 1).at(0).items.at(0).text, "First");
    // A number that was not saved gives an empty summary, not an error.
    EXPECT_TRUE(observable->summaryOfVersion("m1", 7).empty());
    const auto revision = observable->revision();
    observable->restoreSummary("m1", 1);
    EXPECT_EQ(observable->revision(), revision + 1);
    EXPECT_EQ(observable->summary("m1").at(0).items.at(0).text, "First");
    // There is no version 9, so the revision stays where the first restore left it, one above the
    // starting value.
    observable->restoreSummary("m1", 9);
    EXPECT_EQ(observable->revision(), revision + 1);
}

TEST_F(ObservableStore, AttachedContextIsKeptPerMeeting) {
    using Item = OrvoUI::Model::AttachedContext::Item;
    using Kind = OrvoUI::Model::AttachedContext::Kind;
    auto observable = make(false);
    const Item file{"c1", Kind::file, "brief.txt", std::string("/tmp/brief.txt"), "Text", true, 5};
    EXPECT_TRUE(observable->saveMeetingContext(file, "m1"));
    // With empty name and text and no path, this item is refused, and the list below still holds
    // just c1.
    EXPECT_FALSE(observable->saveMeetingContext(Item{"c2", Kind::note, "", {}, "", true, 6}, "m1"));
    EXPECT_EQ(observable->meetingContext("m1"), std::vector<Item>{file});
    // Excluding clears the flag but keeps the item; at(0) would throw if it were gone.
    observable->setMeetingContextIncluded("c1", "m1", false);
    EXPECT_FALSE(observable->meetingContext("m1").at(0).included);
    observable->deleteMeetingContext("c1", "m1");
    EXPECT_TRUE(observable->meetingContext("m1").empty());
    EXPECT_TRUE(observable->cloudLog("m1").empty());
    EXPECT_EQ(observable->translationStorage(), (OrvoUI::Model::TranslationStorage{0, 0}));
}

}  // namespace
}  // namespace OrvoStore::UI
