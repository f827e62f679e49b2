// The end-of-meeting naming draft without QML: its rows follow the live
// session as a keyed list (a typed name changes its row's roles only, a
// merge removes the source's row, nothing resets), the summary is announced
// once per change, and without a model there are no rows and nothing is
// sent.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Drafts/EndOfMeetingNamingDraft.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::ContractKit::AppModelTesting;

struct DraftRig {
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    EndOfMeetingNamingDraft draft;

    DraftRig() {
        testing.live->start();
        int n = 0;
        for (const char* key : {"me", "s1", "s2"}) {
            testing.live->addLine(Model::TranscriptLine{"l" + std::to_string(++n), "00:00:01", key,
                                                        Model::LineLanguage::en, "words"});
        }
        testing.live->pause();
        draft.setBridge(&bridge);
    }

    QVariant role(int row, const char* name) {
        auto* rows = draft.rows();
        return rows->data(rows->index(row), rows->role(name));
    }
};

TEST(EndOfMeetingNamingDraft, RowsFollowTheSessionAsKeyedChanges) {
    DraftRig rig;
    auto* rows = rig.draft.rows();
    QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rig.role(1, "caption").toString(), QStringLiteral("Speaker 1 · 1 line"));
    EXPECT_EQ(rig.role(1, "statusTone").toString(), QStringLiteral("accentText"));
    EXPECT_EQ(rig.role(0, "note").toString(), QStringLiteral("none"));

    QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
    QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy summary(&rig.draft, &EndOfMeetingNamingDraft::mergeSummaryChanged);
    rig.draft.setName(QStringLiteral("s1"), QStringLiteral("Ann"));
    // The typed row, and the others' menu entries for it; one row each.
    ASSERT_EQ(changes.count(), 3);
    for (const auto& change : changes)
        EXPECT_EQ(change.at(0).value<QModelIndex>(), change.at(1).value<QModelIndex>());
    EXPECT_EQ(rig.role(1, "fieldText").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(rig.role(1, "initials").toString(), QStringLiteral("A"));
    EXPECT_EQ(summary.count(), 0);

    rig.draft.setName(QStringLiteral("s2"), QStringLiteral("ann"));
    EXPECT_EQ(summary.count(), 1);
    EXPECT_EQ(rig.draft.mergeSummary(), QStringLiteral("Speaker 2 will be merged into Ann."));
    EXPECT_EQ(rig.role(2, "note").toString(), QStringLiteral("planned"));
    EXPECT_EQ(rig.role(2, "mergeTarget").toString(), QStringLiteral("s1"));
    const QVariantList candidates = rig.role(2, "candidates").toList();
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates.at(1).toMap().value("menuName").toString(),
              QStringLiteral("Ann (Speaker 1)"));

    rig.draft.commitSpeakers();
    EXPECT_EQ(toastsOf(*rig.testing.model).toast(), "Merged Speaker 2 into Ann");
    ASSERT_EQ(rows->rowCount(), 2) << "the merged row is gone";
    EXPECT_EQ(rig.role(1, "fieldText").toString(), QStringLiteral("Ann"));
    EXPECT_EQ(rig.draft.mergeSummary(), QString());
    EXPECT_EQ(resets.count(), 0);

    // A rename elsewhere reaches the rows through the session.
    rig.testing.live->rename("s1", "Bea");
    EXPECT_EQ(rig.role(1, "name").toString(), QStringLiteral("Bea"));
}

TEST(EndOfMeetingNamingDraft, WithoutAModelThereAreNoRowsAndNothingIsSent) {
    EndOfMeetingNamingDraft alone;
    EXPECT_EQ(alone.rows()->rowCount(), 0);
    alone.setName(QStringLiteral("s1"), QStringLiteral("Ann"));
    alone.commitSpeakers();
    EXPECT_EQ(alone.naming(), nullptr);

    DraftRig rig;
    rig.testing.release();
    rig.draft.setName(QStringLiteral("s1"), QStringLiteral("Ann"));
    rig.draft.commitSpeakers();
    EXPECT_EQ(rig.draft.rows()->rowCount(), 0) << "the gone model's rows are dropped";
}

}  // namespace
}  // namespace OrvoUI::App
