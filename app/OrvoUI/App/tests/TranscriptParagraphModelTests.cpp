// The paragraph list of a long transcript as its hosts feed it: every
// change of the lines, their marks or the translation switch is handed over
// as the whole list of turns, and only the rows whose drawing changed move.

#include "OrvoUI/App/ScreenModels/TranscriptParagraphModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

using Model::LineState;
using Model::ParagraphActions;
using Model::TranscriptLine;
using Model::TranscriptParagraph;
using Model::TranscriptParagraphView;

// Formats whole seconds as hours, minutes and seconds, so 3725 gives "01:02:05".
std::string clockOf(int seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return text;
}

// Three speakers taking turns of a few sentences, three seconds a line.
TranscriptLine syntheticLine(int index) {
    static const char* speakers[] = {"ana", "ben", "chloe"};
    const int turn = index / 7;
    return {.id = "line-" + std::to_string(index),
            .time = clockOf(index * 3),
            .speakerID = speakers[turn % 3],
            .text = "Sentence " + std::to_string(index) + " goes over the plan for the week.",
            .startSeconds = index * 3.0,
            .endSeconds = index * 3.0 + 2.5};
}

std::vector<TranscriptLine> syntheticTranscript(int count) {
    std::vector<TranscriptLine> lines;
    for (int i = 0; i < count; ++i) lines.push_back(syntheticLine(i));
    return lines;
}

// A host as the live screen and the transcript tab are: it regroups the
// lines and makes every paragraph view anew on each change.
struct ParagraphHost {
    // Kept between calls to showIn, so an update works on the same paragrapher as the one before.
    Model::TranscriptParagrapher paragrapher;
    std::vector<TranscriptLine> lines;
    std::set<std::string> bookmarked;
    std::string playing;
    bool liveTranslation = false;
    int callbackGeneration = 0;
    std::vector<int> bookmarkCalls;

    // The views hold callbacks that capture this host, so it has to stay alive and in place for as
    // long as one of them can be called.
    void showIn(TranscriptParagraphModel& model) {
        paragrapher.update(lines);
        const auto turns = Model::TranscriptTurn::group(paragrapher.paragraphs());
        model.show("meeting", turns, [this](const TranscriptParagraph& paragraph) {
            ParagraphActions actions;
            // Copied by value, so a callback records the generation in which it was made. That
            // shows later whether a row holds the newest callbacks or older ones.
            const int generation = callbackGeneration;
            actions.onBookmark = [this, generation](const std::string&) {
                bookmarkCalls.push_back(generation);
            };
            actions.onTap = [](const std::string&) {};
            actions.translation = ParagraphActions::Translation{.liveTranslation = liveTranslation};
            return TranscriptParagraphView(paragraph,
                                           [this](const TranscriptLine& line) {
                                               return LineState{
                                                   .bookmarked = bookmarked.count(line.id) > 0,
                                                   .playing = line.id == playing};
                                           },
                                           {.showsActions = true, .actions = std::move(actions)});
        });
    }
};

struct ModelSignals {
    explicit ModelSignals(TranscriptParagraphModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted),
          removed(&model, &QAbstractItemModel::rowsRemoved),
          moved(&model, &QAbstractItemModel::rowsMoved),
          changed(&model, &QAbstractItemModel::dataChanged),
          reset(&model, &QAbstractItemModel::modelReset),
          layout(&model, &QAbstractItemModel::layoutChanged) {}

    // Rows named by inserts and changes together.
    int rowsTouched() const {
        int rows = 0;
        for (const auto& args : inserted) rows += args.at(2).toInt() - args.at(1).toInt() + 1;
        for (const auto& args : changed)
            rows += args.at(1).toModelIndex().row() - args.at(0).toModelIndex().row() + 1;
        return rows;
    }
    void clear() {
        for (QSignalSpy* spy : {&inserted, &removed, &moved, &changed, &reset, &layout})
            spy->clear();
    }

    QSignalSpy inserted, removed, moved, changed, reset, layout;
};

// Loads 5000 lines before each test and then clears the spies, so a test sees just the signals of
// its own changes. The model is declared first because the tester and the spies attach to it and
// must be gone before it is destroyed.
class TranscriptParagraphModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.lines = syntheticTranscript(5000);
        host.showIn(model);
        spies.clear();
    }
    // Applies to all tests of this fixture: since the last clear, the rows must have been updated
    // without a model reset or a layout change.
    void TearDown() override {
        EXPECT_EQ(spies.reset.count(), 0);
        EXPECT_EQ(spies.layout.count(), 0);
    }
    const TranscriptParagraphRow& row(int index) const {
        return model.rows()[static_cast<std::size_t>(index)];
    }

    TranscriptParagraphModel model;
    // Watches the model's signals and indexes throughout, and in this mode a broken rule of the
    // item model interface aborts the run at once.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    ParagraphHost host;
    ModelSignals spies{model};
};

TEST_F(TranscriptParagraphModelTest, RowsFollowTheParagrapherWithTurnHeaders) {
    const auto& paragraphs = host.paragrapher.paragraphs();
    ASSERT_EQ(model.rowCount(), static_cast<int>(paragraphs.size()));
    // 5000 lines in turns of seven make 715 turns, so the list is long enough for the tests that
    // expect few rows to change.
    ASSERT_GT(model.rowCount(), 700);
    EXPECT_EQ(row(0).id(), "p.line-0");
    EXPECT_TRUE(row(0).turnStart);
    EXPECT_EQ(row(0).turnID, "t.line-0");
    // Starts at 1, as each row is compared with the one before. A change of speaker must start a
    // turn, and further paragraphs of the same speaker share the turn's id without a new header.
    for (int r = 1; r < model.rowCount(); ++r) {
        const bool newSpeaker =
            row(r).view().paragraph().speakerID() != row(r - 1).view().paragraph().speakerID();
        ASSERT_EQ(row(r).turnStart, newSpeaker) << ::testing::Message() << "row " << r;
        if (!newSpeaker) {
            ASSERT_EQ(row(r).turnID, row(r - 1).turnID);
        }
    }
    // Reads the row as a view would, through the role, and checks that it names the same first
    // line as the row itself.
    const QVariant value = model.data(model.index(3), model.role("paragraph"));
    const auto paragraph = value.value<DesignSystem::TranscriptParagraphValue>();
    ASSERT_TRUE(paragraph.valid());
    EXPECT_EQ(paragraph.firstLineID().toStdString(), row(3).view().firstLineID());
}

// A new line either extends the last paragraph, seen as a data change, or opens a new one, seen as
// an insert. The 30 lines include changes of speaker at 5005, 5012, 5019 and 5026, so both ways
// occur.
TEST_F(TranscriptParagraphModelTest, ALiveLineChangesOrInsertsOneRow) {
    for (int i = 5000; i < 5030; ++i) {
        const int before = model.rowCount();
        host.lines.push_back(syntheticLine(i));
        host.showIn(model);
        EXPECT_EQ(spies.rowsTouched(), 1) << ::testing::Message() << "line " << i;
        EXPECT_EQ(spies.removed.count(), 0);
        EXPECT_EQ(spies.moved.count(), 0);
        EXPECT_LE(model.rowCount() - before, 1);
        spies.clear();
    }
}

TEST_F(TranscriptParagraphModelTest, MarksAndPlayingTouchOnlyTheirParagraphs) {
    struct Step {
        const char* name;
        std::function<void(ParagraphHost&)> change;
        int rows;
    };
    const std::vector<Step> steps = {
        {"a bookmark", [](ParagraphHost& h) { h.bookmarked.insert("line-2400"); }, 1},
        {"the first line played", [](ParagraphHost& h) { h.playing = "line-10"; }, 1},
        {"the next line played", [](ParagraphHost& h) { h.playing = "line-4000"; }, 2},
        {"nothing changed", [](ParagraphHost&) {}, 0},
        {"a new callback generation", [](ParagraphHost& h) { ++h.callbackGeneration; }, 0},
    };
    for (const Step& step : steps) {
        step.change(host);
        host.showIn(model);
        EXPECT_EQ(spies.rowsTouched(), step.rows) << step.name;
        EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.moved.count(), 0)
            << step.name;
        for (const auto& args : spies.changed) {
            // The role list has to name the paragraph role alone, so a view need not read the
            // row's other roles again.
            EXPECT_EQ(args.at(2).value<QList<int>>(), QList<int>{model.role("paragraph")})
                << step.name;
        }
        spies.clear();
    }
}

// Callbacks cannot be seen in the drawing, so no signal is sent, yet the row must not keep the old
// ones. The recorded 1 proves the exchange, as a stale callback would have recorded 0.
TEST_F(TranscriptParagraphModelTest, ARowTakesNewCallbacksWithoutASignal) {
    ++host.callbackGeneration;
    host.showIn(model);
    EXPECT_EQ(spies.changed.count(), 0);
    row(5).view().actions().onBookmark("line-35");
    EXPECT_EQ(host.bookmarkCalls, std::vector<int>{1});
}

// The switch is part of every paragraph's menu, so here the whole list has to be announced. The
// loop then samples each 97th row to confirm that the new value arrived.
TEST_F(TranscriptParagraphModelTest, SwitchingLiveTranslationRefreshesEveryMenu) {
    host.liveTranslation = true;
    host.showIn(model);
    EXPECT_EQ(spies.rowsTouched(), model.rowCount());
    for (int r = 0; r < model.rowCount(); r += 97) {
        EXPECT_TRUE(row(r).view().menuContext().liveTranslation);
    }
}

TEST_F(TranscriptParagraphModelTest, AnotherMeetingReplacesTheRowsWithoutAReset) {
    const int before = model.rowCount();
    host.lines = syntheticTranscript(40);
    // A fresh paragrapher keeps the grouping of the long transcript from carrying over into the
    // short one.
    host.paragrapher = Model::TranscriptParagrapher();
    host.paragrapher.update(host.lines);
    model.show("other", Model::TranscriptTurn::group(host.paragrapher.paragraphs()),
               [](const TranscriptParagraph& p) {
                   return TranscriptParagraphView(
                       p, [](const TranscriptLine&) { return LineState{}; }, {});
               });
    EXPECT_EQ(spies.removed.count(), 1);
    EXPECT_EQ(spies.inserted.count(), 1);
    EXPECT_LT(model.rowCount(), before);
}

}  // namespace
}  // namespace OrvoUI::App
