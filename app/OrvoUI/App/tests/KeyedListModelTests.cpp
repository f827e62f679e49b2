/*
 * Hands whole lists to the list models' show() and checks two things: the rows each model ends
 * with, and the signals it sent its views on the way. ListEvents turns the signals into short
 * texts that can be compared, while Qt's model tester checks the model protocol and
 * TesterComplaints turns its warnings into test failures. Fixed tables cover single edits, a
 * change of source and a list asked for from inside a signal handler; seeded random edits then run
 * over six list models. A model is filled with its starting list before the recorder attaches, so
 * that the events hold only the edit under test.
 */
#include "OrvoUI/App/Lists/ListModels.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

// What a list model told its views, one text per signal.
class ListEvents {
  public:
    // The connections have no context object and capture this, so they last as long as the model.
    // The recorder must therefore stay in place, uncopied, while the model can still change its
    // rows.
    explicit ListEvents(QAbstractItemModel& model) : model_(model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int first, int last) {
                             add("insert " + span(first, last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last) {
                             add("remove " + span(first, last));
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                // The target row is counted before the moved rows leave, as Qt does it: moving the
                // first of four rows to the end reads "move 0 to 4", not "to 3".
                add("move " + span(first, last) + " to " + std::to_string(to));
            });
        QObject::connect(
            &model, &QAbstractItemModel::dataChanged,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                std::string names;
                for (int role : roles) {
                    // Names are joined in the order the model sent the roles, so an expected text
                    // such as "change 2 [speakerID,text]" fixes that order too.
                    names +=
                        (names.empty() ? "" : ",") + model_.roleNames().value(role).toStdString();
                }
                add("change " + span(from.row(), to.row()) + " [" + names + "]");
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { add("reset"); });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { add("layout"); });
    }

    // Empties the record as it hands it over, so each check sees just the events since the
    // previous take().
    std::vector<std::string> take() { return std::exchange(events_, {}); }

  private:
    static std::string span(int first, int last) {
        return first == last ? std::to_string(first)
                             : std::to_string(first) + "-" + std::to_string(last);
    }
    void add(std::string event) { events_.push_back(std::move(event)); }

    QAbstractItemModel& model_;
    std::vector<std::string> events_;
};

// Fails the test with any complaint of the model tester.
class TesterComplaints {
  public:
    // The message handler is one for the whole process, so the one it replaces is kept and put
    // back at the end of the scope. Declare this object before the model tester: the tester
    // already runs its checks in its constructor, and locals are destroyed in reverse order, so
    // the handler then covers the tester's whole life.
    TesterComplaints() { previous_ = qInstallMessageHandler(&TesterComplaints::handle); }
    ~TesterComplaints() { qInstallMessageHandler(previous_); }

  private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Any warning or worse counts, whoever logs it, since the text is not matched against the
        // tester. Debug and info messages are dropped, because the previous handler is not called.
        if (type != QtDebugMsg && type != QtInfoMsg) {
            ADD_FAILURE() << "model tester: " << message.toStdString();
        }
    }
    QtMessageHandler previous_ = nullptr;
};

// Lines made with the same id and text are equal in every field, so a row kept between two lists
// gives the model no reason to report a change.
Model::TranscriptLine lineOf(const std::string& id, const std::string& text = "text") {
    Model::TranscriptLine line;
    line.id = id;
    line.time = "00:00:01";
    line.speakerID = "me";
    line.text = text;
    return line;
}

std::vector<Model::TranscriptLine> linesOf(const std::vector<std::string>& ids) {
    std::vector<Model::TranscriptLine> lines;
    for (const std::string& id : ids) lines.push_back(lineOf(id));
    return lines;
}

// Reads the ids through index() and data(), the way a view does, and so checks the role lookup as
// well as the stored rows.
std::vector<std::string> idsIn(const TranscriptLineListModel& model) {
    std::vector<std::string> ids;
    const int role = model.role("id");
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.data(model.index(row), role).toString().toStdString());
    }
    return ids;
}

// Each case lists the exact signals in order. The last one traces as a b c d, "remove 1" to a c d,
// "move 2 to 0" to d a c, "insert 1" to d x a c: every row number refers to the list as the
// signals before it left it.
TEST(KeyedListModel, TellsEachEditAsTheFewestRowSignals) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::vector<Model::TranscriptLine> after;
        std::vector<std::string> events;
    };
    std::vector<Model::TranscriptLine> edited = linesOf({"a", "b", "c"});
    edited[1].text = "changed";
    // Two fields of one row differ here, which must come as a single change signal naming both
    // roles rather than as two signals.
    std::vector<Model::TranscriptLine> retimed = linesOf({"a", "b", "c"});
    retimed[2].speakerID = "s2";
    retimed[2].text = "other";
    const Case cases[] = {
        {"an append", {"a", "b"}, linesOf({"a", "b", "c"}), {"insert 2"}},
        {"an insertion in the middle", {"a", "c"}, linesOf({"a", "b", "c"}), {"insert 1"}},
        {"a text edit", {"a", "b", "c"}, edited, {"change 1 [text]"}},
        {"an edit of two roles", {"a", "b", "c"}, retimed, {"change 2 [speakerID,text]"}},
        {"a removal", {"a", "b", "c"}, linesOf({"a", "c"}), {"remove 1"}},
        {"a run removed", {"a", "b", "c", "d"}, linesOf({"a", "d"}), {"remove 1-2"}},
        {"a move to the end", {"a", "b", "c", "d"}, linesOf({"b", "c", "d", "a"}), {"move 0 to 4"}},
        {"a move to the front",
         {"a", "b", "c", "d"},
         linesOf({"d", "a", "b", "c"}),
         {"move 3 to 0"}},
        {"a swap", {"a", "b", "c"}, linesOf({"c", "b", "a"}), {"move 1 to 3", "move 0 to 3"}},
        {"empty to three", {}, linesOf({"a", "b", "c"}), {"insert 0-2"}},
        {"three to empty", {"a", "b", "c"}, {}, {"remove 0-2"}},
        {"nothing changed", {"a", "b"}, linesOf({"a", "b"}), {}},
        {"removal, move and insertion at once",
         {"a", "b", "c", "d"},
         linesOf({"d", "x", "a", "c"}),
         {"remove 1", "move 2 to 0", "insert 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptLineListModel model;
        model.show(linesOf(c.before));
        TesterComplaints complaints;
        // In Warning mode the tester logs what it finds instead of aborting, which is what lets
        // the message handler turn it into a failure of the named case.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        ListEvents events(model);
        model.show(c.after);
        EXPECT_EQ(events.take(), c.events);
        std::vector<std::string> expected;
        for (const Model::TranscriptLine& line : c.after) expected.push_back(line.id);
        EXPECT_EQ(idsIn(model), expected);
        // Compares whole records, since right ids alone would not show that an edited text or
        // speaker was stored.
        EXPECT_EQ(model.rows(), c.after);
    }
}

TEST(KeyedListModel, AnotherSourceRemovesEveryRowThenInsertsTheNewOnes) {
    TranscriptLineListModel model;
    model.show("m1", linesOf({"a", "b", "c"}));
    ListEvents events(model);
    // The same ids in another meeting are other lines.
    model.show("m2", linesOf({"a", "b"}));
    // Matching by id alone would give a mere "remove 2" here. With a new source nothing is kept,
    // so all three old rows go before the two new ones come.
    EXPECT_EQ(events.take(), std::vector<std::string>({"remove 0-2", "insert 0-1"}));
    EXPECT_EQ(model.source(), "m2");
    model.show("m2", linesOf({"a", "b", "c"}));
    // The source is the same as in the last call, so rows are matched by id again and the append
    // costs one insertion.
    EXPECT_EQ(events.take(), std::vector<std::string>({"insert 2"}));
    model.show("", {});
    EXPECT_EQ(events.take(), std::vector<std::string>({"remove 0-2"}));
    model.show("m3", {});
    // A new source over an empty model has no rows to remove or insert, so there is no signal at
    // all.
    EXPECT_EQ(events.take(), std::vector<std::string>{});
}

TEST(KeyedListModel, CountFollowsTheRows) {
    TranscriptLineListModel model;
    int changes = 0;
    QObject::connect(&model, &KeyedListModel::countChanged, [&] { ++changes; });
    model.show(linesOf({"a", "b"}));
    model.show(linesOf({"b", "a"}));
    model.show(linesOf({"b"}));
    // Filling takes the count from 0 to 2 and the removal from 2 to 1. The swap between them keeps
    // it at 2 and must not signal.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(model.property("count").toInt(), 1);
}

TEST(KeyedListModel, AListAskedForWhileOneIsAppliedWaitsForIt) {
    // A view's handler of one of the model's signals asks for another list,
    // once, as a scrolled view asks for the rows it now shows.
    enum class Signal { removed, inserted, moved };
    struct Case {
        const char* name;
        Signal during;
        std::vector<std::string> before;
        std::vector<std::string> applied;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"a removal then a move",
         Signal::removed,
         {"a", "b", "c", "d"},
         {"d", "a", "c"},
         {"x", "y"}},
        {"a removal of the whole window",
         Signal::removed,
         {"a", "b", "c"},
         {"c", "b"},
         {"p", "q", "r"}},
        {"a move then an edit", Signal::moved, {"a", "b", "c"}, {"c", "b", "a"}, {"b", "z"}},
        {"two insertions", Signal::inserted, {"b"}, {"a", "b", "c"}, {"c", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TranscriptLineListModel model;
        // The handler is connected after this first list, so its first run falls inside the next
        // show().
        model.show(linesOf(c.before));
        TesterComplaints complaints;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Warning);
        int asks = 0;
        const auto ask = [&] {
            // Applying the asked list sends signals of its own, which run this handler again.
            // Without the counter it would keep asking for lists.
            if (asks++ == 0) model.show(linesOf(c.asked));
        };
        switch (c.during) {
            case Signal::removed:
                QObject::connect(&model, &QAbstractItemModel::rowsRemoved, ask);
                break;
            case Signal::inserted:
                QObject::connect(&model, &QAbstractItemModel::rowsInserted, ask);
                break;
            case Signal::moved:
                QObject::connect(&model, &QAbstractItemModel::rowsMoved, ask);
                break;
        }
        model.show(linesOf(c.applied));
        // Guards against an empty pass: if the applied list sent no signal of the chosen kind,
        // nothing would have been asked for while it was under way.
        ASSERT_GE(asks, 1) << "the handler never ran";
        // The list asked for later is the one that stays. In the first case b is removed, the
        // handler asks for x y, and the model must end with x y and not with d a c.
        EXPECT_EQ(idsIn(model), c.asked);
        EXPECT_EQ(model.rows(), linesOf(c.asked));
        EXPECT_EQ(model.property("count").toInt(), static_cast<int>(c.asked.size()));
    }
}

TEST(KeyedListModelDeathTest, ARepeatedIdStopsDebugBuilds) {
    TranscriptLineListModel model;
    std::vector<Model::TranscriptLine> lines = linesOf({"a", "b", "a"});
    // Gives the repeated "a" a text of its own, so that the check below can tell which of the two
    // lines was kept.
    lines[2].text = "second";
    // In a debug build the statement runs in a child process that must die with this message, and
    // the model here stays empty. With NDEBUG it runs in place, which is why the row checks below
    // are compiled for that case alone.
    EXPECT_DEBUG_DEATH(model.show(lines), "repeats an id");
#ifdef NDEBUG
    // The first line of the id wins.
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rows()[0].text, "text");
#endif
}

// Random edits on every list model: each list is applied and must leave the
// model showing it exactly, with the tester quiet throughout.
template <class ListModel, class Make>
void editAtRandom(unsigned seed, Make make) {
    // The seed and the step number in the failure texts are enough to run the same sequence of
    // edits again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    ListModel model;
    TesterComplaints complaints;
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    ListEvents events(model);
    struct Item {
        int id;
        int version;
    };
    std::vector<Item> items;
    int nextID = 0;
    std::string source = "first";
    for (int step = 0; step < 300; ++step) {
        const int pick = static_cast<int>(random() % 100);
        const std::size_t size = items.size();
        // Gives an index below the bound, or 0 for a bound of 0, where the remainder would divide
        // by zero.
        const auto at = [&](std::size_t bound) { return bound ? random() % bound : 0; };
        // An empty list takes this branch whatever was picked, so the other branches can count on
        // having at least one item.
        if (pick < 30 || size == 0) {
            const int count = 1 + static_cast<int>(random() % 3);
            for (int i = 0; i < count; ++i) {
                // Ids count up and are not used again, even after a removal. This keeps them
                // unique within a list, which show() demands. The bound is one more than the size
                // so that an item can also land at the end.
                items.insert(items.begin() + static_cast<std::ptrdiff_t>(at(items.size() + 1)),
                             {nextID++, 0});
            }
        } else if (pick < 50) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(at(size)));
        } else if (pick < 70) {
            // Copied, not referenced, because the erase below would leave a reference into the
            // vector pointing at another item.
            const Item moved = items[at(size)];
            items.erase(std::find_if(items.begin(), items.end(),
                                     [&](const Item& i) { return i.id == moved.id; }));
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(at(items.size() + 1)), moved);
        } else if (pick < 92) {
            // The three draws may hit the same item, so a step edits between one and three rows.
            for (int i = 0; i < 3; ++i) ++items[at(size)].version;
        } else if (pick < 97) {
            std::shuffle(items.begin(), items.end(), random);
        } else {
            // The items stay as they are, so the model gets the same ids under another source and
            // has to replace its rows.
            source = source == "first" ? "second" : "first";
        }
        std::vector<typename std::decay_t<decltype(model.rows())>::value_type> records;
        for (const Item& item : items) records.push_back(make(item.id, item.version));
        model.show(source, records);
        // Checked after every step, because each list is applied on top of the last one and a
        // later list could hide an earlier mistake.
        ASSERT_EQ(model.rows(), records) << "step " << step;
        ASSERT_EQ(model.rowCount(), static_cast<int>(records.size()));
        for (const std::string& event : events.take()) {
            // A reset or a layout change could leave the right rows too, but it would not tell a
            // view which rows changed, so neither is accepted.
            ASSERT_NE(event, "reset");
            ASSERT_NE(event, "layout");
        }
    }
}

TEST(KeyedListModel, RandomEditsKeepEveryModelConsistent) {
    for (unsigned seed : {1u, 2u, 3u}) {
        editAtRandom<TranscriptLineListModel>(seed, [](int id, int version) {
            return lineOf("l" + std::to_string(id), "text " + std::to_string(version));
        });
        // Each bump of the version changes the title and flips the star, so an edit touches two
        // fields at once.
        editAtRandom<MeetingListModel>(seed, [](int id, int version) {
            Model::Meeting meeting;
            meeting.id = "m" + std::to_string(id);
            meeting.title = "Meeting " + std::to_string(version);
            meeting.starred = version % 2 == 1;
            return meeting;
        });
        // Going from version 1 to 2 changes the task alone, while going from 2 to 3 also turns
        // overdue on, so edits differ in how many fields they touch.
        editAtRandom<ActionItemListModel>(seed, [](int id, int version) {
            Model::ActionItem item;
            item.id = "a" + std::to_string(id);
            item.task = "Task " + std::to_string(version);
            item.overdue = version % 3 == 0;
            return item;
        });
        // A term has no separate id here: its first text is what stays the same through an edit,
        // and the meaning is what changes.
        editAtRandom<GlossaryTermListModel>(seed, [](int id, int version) {
            return Model::GlossaryTerm{"term " + std::to_string(id),       "Acronym", "",
                                       "means " + std::to_string(version), "EN",      ""};
        });
        // The id is a number here, unlike the text ids above. Version 0 has no answer, so the
        // first edit of a turn makes one appear and later edits change its text.
        editAtRandom<AskTurnListModel>(seed, [](int id, int version) {
            Model::AskTurn turn;
            turn.id = id;
            turn.question = "Why " + std::to_string(id);
            if (version > 0) turn.answer = Model::Answer{.text = "v" + std::to_string(version)};
            return turn;
        });
        editAtRandom<SearchHitListModel>(seed, [](int id, int version) {
            SearchHitRow row;
            row.id =
                "g\x1f"
                "line:" +
                std::to_string(id);
            row.group = "g";
            row.hit.hit = "hit " + std::to_string(version);
            return row;
        });
    }
}

TEST(KeyedListModel, RolesShowTheRecordsFields) {
    AskTurnListModel turns;
    Model::AskTurn pending;
    pending.id = 7;
    pending.question = "Who?";
    Model::AskTurn answered = pending;
    answered.id = 8;
    answered.answer = Model::Answer{.text = "Anna", .notInTranscript = true};
    turns.show({pending, answered});
    // No answer has been set on this turn, and that is what makes it show as generating.
    EXPECT_EQ(turns.data(turns.index(0), turns.role("generating")).toBool(), true);
    EXPECT_EQ(turns.data(turns.index(1), turns.role("answer")).toString(), "Anna");
    EXPECT_EQ(turns.data(turns.index(1), turns.role("notInTranscript")).toBool(), true);
    EXPECT_EQ(turns.data(turns.index(1), turns.role("turnID")).toLongLong(), 8);

    SearchHitListModel hits;
    Model::SearchHit hit;
    hit.lineID = "l1";
    Model::SearchResultGroup group;
    group.title = "Transcripts";
    group.hits = {hit, hit};
    // Flattens the groups into one list of rows, each with an id made for it.
    hits.show(SearchHitRow::of({group}));
    // Two hits of one line are told apart by their place.
    ASSERT_EQ(hits.rowCount(), 2);
    // Equal ids would break the rule that a list repeats none, and the second hit would be lost or
    // stop a debug build.
    EXPECT_NE(hits.rows()[0].id, hits.rows()[1].id);
    EXPECT_EQ(hits.data(hits.index(1), hits.role("lineID")).toString(), "l1");
    EXPECT_EQ(hits.data(hits.index(1), hits.role("meetingID")).toString(), "");
}

}  // namespace
}  // namespace OrvoUI::App
