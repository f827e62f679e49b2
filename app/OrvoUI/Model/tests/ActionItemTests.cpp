/*
 * Checks the exact strings action items are read from and shown as, and what counts when citations
 * and glossary terms are compared. The enum test looks values up by raw text, the label test
 * builds items and reads their derived labels, and the last test varies single fields.
 */
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/GlossaryTerm.h"

#include <gtest/gtest.h>

namespace OrvoUI::Model {
namespace {

TEST(ActionItemTexts, StatusPriorityAndSyncReadExactly) {
    EXPECT_EQ(fromRawValue<ActionStatus>("To do"), ActionStatus::todo);
    EXPECT_EQ(fromRawValue<ActionStatus>("In progress"), ActionStatus::inProgress);
    EXPECT_EQ(fromRawValue<ActionStatus>("Done"), ActionStatus::done);
    for (std::string_view bad : {"to do", "Todo", "Done ", ""}) {
        EXPECT_EQ(fromRawValue<ActionStatus>(bad), std::nullopt) << bad;
    }
    EXPECT_EQ(fromRawValue<Priority>("Medium"), Priority::medium);
    EXPECT_EQ(fromRawValue<Priority>("medium"), std::nullopt);
    EXPECT_EQ(fromRawValue<SyncState>("Not sent"), SyncState::notSent);
    const auto statuses = allCases<ActionStatus>();
    // Comparing the whole list pins the order of the cases as well as their number.
    EXPECT_EQ(std::vector<ActionStatus>(statuses.begin(), statuses.end()),
              (std::vector<ActionStatus>{ActionStatus::todo, ActionStatus::inProgress,
                                         ActionStatus::done}));
}

TEST(ActionItemTexts, SyncAndDueLabels) {
    struct Case {
        SyncState sync;
        std::optional<std::string> key;
        std::string label;
    };
    // The key is shown only when the item was sent and has one: sent with ENG-42 reads "ENG-42",
    // while failed or not sent with the same key reads as the state.
    const std::vector<Case> syncCases = {
        {SyncState::sent, "ENG-42", "ENG-42"},      {SyncState::failed, "ENG-42", "Failed"},
        {SyncState::sent, std::nullopt, "Sent"},    {SyncState::notSent, std::nullopt, "Not sent"},
        {SyncState::notSent, "ENG-42", "Not sent"},
    };
    for (const Case& c : syncCases) {
        ActionItem item{.id = "a1", .task = "Send deck", .sync = c.sync, .key = c.key};
        EXPECT_EQ(item.syncLabel(), c.label);
    }

    ActionItem item{.id = "a1", .due = "Fri", .overdue = true};
    EXPECT_EQ(item.dueLabel(), "Fri · overdue");
    item.overdue = false;
    EXPECT_EQ(item.dueLabel(), "Fri");
    // The suffix follows the overdue flag alone, so an empty due text still gets it, leading space
    // included.
    item.due = "";
    item.overdue = true;
    EXPECT_EQ(item.dueLabel(), " · overdue");
}

TEST(CitationAndGlossary, EqualityCoversEveryField) {
    const Citation plain("l7", "12:34", "m1");
    EXPECT_EQ(plain.meetingID, "m1");
    EXPECT_EQ(plain.label, std::nullopt);
    EXPECT_NE(plain, Citation("l7", "12:34", "m1", "Standup"));
    EXPECT_NE(Citation("l7", "12:34", "m1", "A"), Citation("l7", "12:34", "m1", "B"));

    const GlossaryTerm a{"e-KYC", "Acronym", "ekyc", "Electronic know your customer", "EN", "3"};
    GlossaryTerm b = a;
    // The field seen is not part of id(), so both terms keep one identity although they are no
    // longer equal.
    b.seen = "4";
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace OrvoUI::Model
