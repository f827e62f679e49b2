// Making and weighing summaries in the Summary tab, in QML over the bridge
// and the real application model: the empty card's variants, the
// composer's keys, checks, inset and width, the controls row at each width
// with its versions menu walked by keys, the comparison's rows, and their
// pictures in light and dark, narrow and wide.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QFont>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Reads through QQmlProperty rather than QObject::property because the tests ask for attached
// properties such as "Accessible.name". The item's own QML context is passed so that the attached
// type's name resolves through that item's imports. A name that doesn't resolve gives an invalid
// QVariant, so toString() is empty and the comparison fails.
QVariant makingQmlRead(QObject* object, const char* property) {
    return QQmlProperty(object, QString::fromUtf8(property), qmlContext(object)).read();
}

// Both the current sections and the stored version are built with this, so two items with equal
// text are equal in the bullet flag too, and a comparison between them turns only on text and
// section.
Model::SummaryItem makingQmlItem(std::string text) {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = std::move(text);
    return item;
}

// The width and the size class are independent here: the rig writes the class straight into the
// model and never derives it from the width. A test that changes one has to choose the other to
// match.
struct MakingQmlScene {
    int width = 1100;
    int height = 720;
    Model::SizeClass sizeClass = Model::SizeClass::m;
    bool dark = false;
};

// The tab on meeting "m1" (two transcript lines, AI on unless the test
// says otherwise), still motion, in a window-coloured backdrop.
struct MakingQmlRig {
    // The order of these members matters. The bridge is built from testing.model, so testing comes
    // first, and destruction runs the other way: the harness with its QML engine goes before the
    // bridge, and the bridge before the model that the scene was bound to.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    // Both pointers lead into the scene loaded by the harness and stay null when it doesn't load.
    // The rig doesn't own them.
    QQuickItem* tab = nullptr;
    DetailSummaryTabState* state = nullptr;

    // Everything is seeded before the QML is loaded, so the tab is created over its final state
    // instead of seeing it change. `prepare` runs after the defaults, which lets a test replace
    // any of them: the empty-card test, for example, takes away the two transcript lines and the
    // AI permission given here.
    explicit MakingQmlRig(const std::function<void(AppModelTesting&)>& prepare = {},
                          MakingQmlScene scene = {}) {
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.durationSeconds = 1800;
        testing.store->addMeeting(meeting);
        testing.store->setTranscript("m1", {{"l1", "00:00:01", "me"}, {"l2", "00:00:05", "me"}});
        testing.store->setAIAllowed("m1", true);
        Staging::set(layoutOf(*testing.model).sizeClass, scene.sizeClass);
        if (prepare) prepare(testing);
        // Work queued by the seeding is run now, so that none of it is still waiting when the
        // scene first reads the model.
        testing.executor.runQueued();
        DesignSystem::EnvironmentOverrides look;
        look.reduceMotion = true;
        look.staticMotion = true;
        look.colorScheme =
            scene.dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
        // The look is set before loading, so the first bindings already see the colour scheme and
        // the still motion. The bridge must be installed before loading as well, because the
        // inline QML names AppBridge.
        harness.setEnvironment(look);
        App::AppBridge::install(harness.engine(), bridge);
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.DesignSystem
            import Orvo.Screens
            import Orvo.App
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                property alias tab: tab
                MeetingDetailModel {
                    id: detailModel
                    bridge: AppBridge
                    meetingID: "m1"
                }
                DetailSummaryTab {
                    id: tab
                    anchors.fill: parent
                    detail: detailModel
                }
            })")
                                .arg(scene.width)
                                .arg(scene.height);
        auto* root = qobject_cast<QQuickItem*>(harness.loadInline(qml.toUtf8()));
        // A constructor can't use the ASSERT macros, so a failed load just returns with `tab` and
        // `state` null. The picture test asserts `state` for this reason.
        if (!root) return;
        tab = root->property("tab").value<QQuickItem*>();
        if (tab) state = tab->property("tabState").value<DetailSummaryTabState*>();
        settle();
    }
    // The first pass lets the scene hand its work to the model, runQueued carries that work out,
    // and the second pass lets the bindings take up the result. The closing grab draws a frame,
    // and its image is dropped. Work queued by the second pass waits for the next call, so tests
    // settle after each action whose outcome they check.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const char* name) const { return harness.findItem(QString::fromUtf8(name)); }
    // False for an item that doesn't exist as well as for a hidden one, and isVisible() also
    // counts hidden ancestors. An item scrolled out of its area still counts as shown. Once this
    // has returned true, item() with the same name can be used without a null check.
    bool shows(const char* name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QQuickItem* focused() const { return harness.window()->activeFocusItem(); }
    // The item holding the focus, or the nearest named item around it.
    QString focusedName() const {
        // The focus often rests on an unnamed item inside a named control, so the walk goes
        // outwards until it meets a name. With no focus at all the loop never runs and the result
        // is empty.
        for (QQuickItem* at = focused(); at; at = at->parentItem()) {
            if (!at->objectName().isEmpty()) return at->objectName();
        }
        return {};
    }
    // Collects each item of that name, visible or not, visiting a parent before its children and
    // the children in childItems() order. The comparison test relies on this order when it matches
    // rows by index.
    std::vector<QQuickItem*> all(const char* name) const {
        std::vector<QQuickItem*> found;
        // A std::function, since the lambda has to call itself by name.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            if (at->objectName() == QString::fromUtf8(name)) found.push_back(at);
            for (QQuickItem* child : at->childItems()) walk(child);
        };
        walk(harness.window()->contentItem());
        return found;
    }
};

// The texts an item shows, its own and those of its visible children.
QStringList makingQmlTexts(QQuickItem* item) {
    QStringList texts;
    // A hidden item ends the walk for its whole subtree, so text that the user can't see is never
    // reported. A null item gives an empty list.
    if (!item || !item->isVisible()) return texts;
    // The class is matched by name because QQuickText is a private Qt class without a public
    // header.
    if (item->inherits("QQuickText")) texts.push_back(item->property("text").toString());
    for (QQuickItem* child : item->childItems()) texts += makingQmlTexts(child);
    return texts;
}

// The same summary is stored twice, as sections and as Markdown. The two must be changed together,
// or the tab would be given a document that disagrees with its sections.
void makingSeedSummary(AppModelTesting& t) {
    t.store->setSummary("m1", {{"Decisions", {makingQmlItem("Ship the beta on Friday")}},
                               {"Next steps", {makingQmlItem("Book the room")}}});
    t.store->setStoredSummaryMarkdown(
        "m1", "## Decisions\n\n- Ship the beta on Friday\n\n## Next steps\n\n- Book the room\n");
}

// Versions are listed newest first, and `marked` decides whether version 3 is the current one.
// Only version 2 gets sections of its own. Against makingSeedSummary it has "Book the room" under
// Decisions instead of Next steps, and a Risks section that the current summary lacks, which is
// where the rows of the comparison test come from.
void makingSeedVersions(AppModelTesting& t, bool marked = true) {
    t.store->setSummaryVersions("m1", {{3, "Version 3 · 10:40", marked},
                                       {2, "Version 2 · 10:05", false},
                                       {1, "Version 1 · 09:30", false}});
    t.store->setSummaryOfVersion(
        "m1", 2,
        {{"Decisions", {makingQmlItem("Ship the beta on Friday"), makingQmlItem("Book the room")}},
         {"Risks", {makingQmlItem("The vendor may slip a week")}}});
}

// With AI on the card offers Generate, enabled only when there are transcript lines. With AI off
// it offers the access review in its place, whether or not there is something to summarize.
TEST(SummaryMakingQml, TheEmptyCardOffersWhatTheMeetingAllows) {
    struct Case {
        const char* name;
        bool aiOn;
        bool lines;
    };
    for (const Case& c : std::vector<Case>{
             {"AI on", true, true}, {"AI on, no lines", true, false}, {"AI off", false, true}}) {
        SCOPED_TRACE(c.name);
        MakingQmlRig rig([&](AppModelTesting& t) {
            t.store->setAIAllowed("m1", c.aiOn);
            if (!c.lines) t.store->setTranscript("m1", {});
        });
        ASSERT_TRUE(rig.shows("summary.emptyCard"));
        EXPECT_EQ(rig.shows("summary.generate"), c.aiOn);
        EXPECT_EQ(rig.shows("summary.reviewAIAccess"), !c.aiOn);
        if (c.aiOn) {
            QQuickItem* generate = rig.item("summary.generate");
            EXPECT_EQ(generate->isEnabled(), c.lines);
            // The click is made on a disabled button too. Without lines it must open nothing, and
            // with lines the same click must bring up the composer, so both outcomes are read from
            // `c.lines`.
            rig.harness.click(generate);
            rig.settle();
            EXPECT_EQ(rig.shows("summary.generationComposer"), c.lines);
        } else {
            rig.harness.click(rig.item("summary.reviewAIAccess"));
            rig.settle();
            // The request is asserted before it is dereferenced on the next line. Reviewing access
            // only raises this request in the model, and the composer stays closed.
            ASSERT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get());
            EXPECT_EQ(aiAccessOf(*rig.testing).aiAccessRequest.get()->reason, "");
            EXPECT_FALSE(rig.shows("summary.generationComposer"));
        }
    }
}

// A meeting recorded without its speech models has no lines until its
// transcript is made: the card says the transcript is pending, AI on or
// off, and never that a transcript stays searchable.
TEST(SummaryMakingQml, TheEmptyCardOfAMeetingWaitingForItsTranscriptSaysItIsPending) {
    for (const bool aiOn : {false, true}) {
        SCOPED_TRACE(aiOn ? "AI on" : "AI off");
        MakingQmlRig rig([&](AppModelTesting& t) {
            t.store->setAIAllowed("m1", aiOn);
            t.store->setTranscript("m1", {});
            t.store->addAudio("m1", {1});
            // On disk: files the store lists but the disk lacks are audio gone.
            t.store->setAudioFiles("m1",
                                   {{.name = "a60.m4a", .url = "a60.m4a", .isAvailable = true}});
            // The entry's presence marks the meeting as waiting, and its fraction of 0.0 means
            // that nothing is transcribed yet. A fraction such as 0.42 would give a "Transcribing"
            // title with 42% instead of "Transcript pending".
            Staging::set(recordingOf(*t).transcriptProgress, {{"m1", 0.0}});
        });
        ASSERT_TRUE(rig.shows("summary.emptyCard"));
        const QStringList texts = makingQmlTexts(rig.item("summary.emptyCard"));
        // The card's texts go into the trace, so a failed check below prints what the card said
        // instead.
        SCOPED_TRACE(texts.join(QStringLiteral(" | ")).toStdString());
        EXPECT_TRUE(texts.contains(QStringLiteral("Transcript pending")));
        // QStringList::contains compares whole entries, so this sentence has to be one text item,
        // word for word. filter(), used below, looks for a part of an entry and finds the unwanted
        // phrase inside any longer sentence.
        EXPECT_TRUE(texts.contains(
            QStringLiteral("Install speech models to transcribe. The audio is kept, and its "
                           "transcript is made once they are installed.")));
        EXPECT_TRUE(texts.filter(QStringLiteral("stays searchable")).isEmpty());
        EXPECT_EQ(rig.shows("summary.reviewAIAccess"), !aiOn) << "AI access is still offered";
        if (aiOn) {
            EXPECT_FALSE(rig.item("summary.generate")->isEnabled());
        }
    }
}

TEST(SummaryMakingQml, TheComposerIsWalkedByTabAndChecksWhatItSends) {
    // The request is put in the model before the scene loads, so the composer is already open at
    // the first check and has taken the focus into its instruction field without a click.
    MakingQmlRig rig(
        [](AppModelTesting& t) { Staging::set(summariesOf(*t).summaryGenerationRequest, "m1"); });
    ASSERT_TRUE(rig.shows("summary.generationComposer"));
    EXPECT_EQ(rig.focusedName(), QStringLiteral("summary.generationInstruction"));
    // Tab has to leave the instruction field rather than be typed into it. The order is field,
    // Cancel, Generate.
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focusedName(), QStringLiteral("summary.generateCancel"));
    rig.harness.key(Qt::Key_Tab);
    EXPECT_EQ(rig.focusedName(), QStringLiteral("summary.generateConfirm"));

    QQuickItem* field = rig.item("summary.generationInstruction");
    QQuickItem* generate = rig.item("summary.generateConfirm");
    // The limit is 2,000 characters, so 2,001 is refused and 2,000 accepted. The text with a NUL
    // has only 11 characters, so its length can't be what disables the button. The accepted text
    // comes after both refused ones, which also shows that the button recovers.
    field->setProperty("text", QString(2001, QLatin1Char('a')));
    rig.settle();
    EXPECT_FALSE(generate->isEnabled());
    field->setProperty("text", QStringLiteral("risks") + QChar(0) + QStringLiteral("later"));
    rig.settle();
    EXPECT_FALSE(generate->isEnabled());
    field->setProperty("text", QString(2000, QLatin1Char('a')));
    rig.settle();
    EXPECT_TRUE(generate->isEnabled());
    field->setProperty("text", QStringLiteral("Focus on risks"));
    rig.settle();

    // Disabling an item takes the active focus from it, and the texts above disabled this button,
    // so it is given the focus again before Space is pressed.
    generate->forceActiveFocus();
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // The whole list is compared: exactly one request went out, with the meeting and the last text
    // set, and nothing from the refused ones. The job card then takes the composer's place.
    EXPECT_EQ(rig.testing.store->aiRequests, std::vector<std::string>{"summary m1 Focus on risks"});
    EXPECT_FALSE(rig.shows("summary.generationComposer"));
    EXPECT_TRUE(rig.shows("summary.jobCard"));
}

TEST(SummaryMakingQml, TheComposerIsInsetByTheSizeClassAndAtMost760Wide) {
    struct Case {
        Model::SizeClass sizeClass;
        int width;
        double inset;
    };
    for (const Case& c : std::vector<Case>{{Model::SizeClass::xs, 500, 12},
                                           {Model::SizeClass::s, 800, 12},
                                           {Model::SizeClass::m, 1000, 20},
                                           {Model::SizeClass::l, 1400, 20}}) {
        SCOPED_TRACE(c.width);
        MakingQmlScene scene;
        scene.width = c.width;
        scene.sizeClass = c.sizeClass;
        MakingQmlRig rig(
            [](AppModelTesting& t) {
                Staging::set(summariesOf(*t).summaryGenerationRequest, "m1");
            },
            scene);
        QQuickItem* composer = rig.item("summary.generationComposer");
        ASSERT_TRUE(composer);
        EXPECT_DOUBLE_EQ(composer->y(), c.inset);
        // The width is what the insets leave, but at most 760. At 500 with an inset of 12 that is
        // 500 - 24 = 476; at 800 it would be 776 and is held to 760, as it is at 1000 and 1400.
        EXPECT_DOUBLE_EQ(composer->width(), std::min(760.0, c.width - 2 * c.inset));
        // Checked only from below, because a composer held to 760 has room to spare and may stand
        // further in than its inset.
        EXPECT_GE(composer->x(), c.inset);
    }
}

TEST(SummaryMakingQml, TheControlsShowWithSectionsAndKeepTheirNamesWhenNarrow) {
    {
        // Versions alone don't bring up the bar; it needs sections to act on. The next block has
        // the opposite case, where sections bring up the bar but leave out the versions menu.
        MakingQmlRig rig([](AppModelTesting& t) { makingSeedVersions(t); });
        EXPECT_FALSE(rig.shows("summary.controls")) << "no sections, no bar";
    }
    {
        MakingQmlRig rig([](AppModelTesting& t) { makingSeedSummary(t); });
        EXPECT_TRUE(rig.shows("summary.controls"));
        EXPECT_FALSE(rig.shows("summary.versions")) << "no versions, no menu";
    }
    for (const auto sizeClass : {Model::SizeClass::xs, Model::SizeClass::m}) {
        MakingQmlScene scene;
        scene.sizeClass = sizeClass;
        // The width is chosen to fit the class, 500 for xs and 1100 for m, since the rig doesn't
        // connect the two.
        scene.width = sizeClass == Model::SizeClass::xs ? 500 : 1100;
        MakingQmlRig rig(
            [](AppModelTesting& t) {
                makingSeedSummary(t);
                makingSeedVersions(t);
            },
            scene);
        struct Named {
            const char* id;
            const char* name;
        };
        double toggleWidth = 0;
        for (const Named& named : {Named{"summary.toggleSources", "Sources"},
                                   Named{"summary.openAssistant", "Refine summary"},
                                   Named{"summary.versions", "Summary version"}}) {
            QQuickItem* found = rig.item(named.id);
            ASSERT_TRUE(found && found->isVisible()) << named.id;
            // Read at both sizes, because at xs the button shows no label and its accessible name
            // is all that tells a screen reader what it does.
            EXPECT_EQ(makingQmlRead(found, "Accessible.name").toString(),
                      QString::fromUtf8(named.name));
        }
        // Whether the label is shown is judged from the width: under 40 there is room for the icon
        // only, over 50 the label is there too. A new padding or font size has to keep the two
        // forms on their sides of these bounds.
        toggleWidth = rig.item("summary.toggleSources")->width();
        if (sizeClass == Model::SizeClass::xs) {
            EXPECT_LT(toggleWidth, 40) << "only its icon";
        } else {
            EXPECT_GT(toggleWidth, 50) << "its label";
        }
    }
}

TEST(SummaryMakingQml, TheVersionsMenuOpensWithSpaceAndIsWalkedByArrows) {
    MakingQmlRig rig([](AppModelTesting& t) {
        makingSeedSummary(t);
        makingSeedVersions(t);
    });
    QQuickItem* face = rig.item("summary.versions");
    ASSERT_TRUE(face);
    face->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Space);
    rig.settle();
    // Read only after Space and a settle, and asserted before use, since a null here means that
    // the menu never opened. Its count of 3 is one entry for each seeded version.
    auto* menu = face->property("menu").value<QObject*>();
    ASSERT_TRUE(menu) << "Space opens the menu";
    EXPECT_TRUE(menu->property("visible").toBool());
    EXPECT_EQ(menu->property("count").toInt(), 3);

    // The current version is passed over: Down lands on version 2.
    rig.harness.key(Qt::Key_Down);
    rig.settle();
    // The entries keep the store's order 3, 2, 1, so index 0 is the current version 3 and index 1
    // is version 2.
    EXPECT_EQ(menu->property("currentIndex").toInt(), 1);
    // Right opens its submenu on "Compare with current".
    rig.harness.key(Qt::Key_Right);
    rig.settle();
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    // Choosing the entry only records which version this meeting is compared with. The empty
    // restoreCalls shows that Return didn't land on an entry that restores the version.
    EXPECT_EQ(summariesOf(*rig.testing).summaryCompare.get(),
              (std::map<std::string, std::int64_t>{{"m1", 2}}));
    EXPECT_TRUE(rig.testing.store->restoreCalls.empty());
    EXPECT_TRUE(rig.shows("summary.compare.content"));
}

TEST(SummaryMakingQml, TheComparisonStrikesRemovedRowsAndCloses) {
    MakingQmlRig rig([](AppModelTesting& t) {
        makingSeedSummary(t);
        makingSeedVersions(t);
        // The second meeting's entry is there for the end of the test: closing the comparison must
        // take out "m1" and leave "m2" as it was.
        Staging::set(summariesOf(*t).summaryCompare, {{"m1", 2}, {"m2", 1}});
    });
    QQuickItem* area = rig.item("summary.compare.card");
    QQuickItem* card = rig.item("summary.compare.content");
    ASSERT_TRUE(area && card);
    EXPECT_TRUE(area->isAncestorOf(card));
    // "Book the room" moved from Decisions to Next steps: added and removed.
    const std::vector<QQuickItem*> rows = rig.all("summary.compare.change");
    // Current: Ship under Decisions, Book under Next steps. Version 2: Ship and Book under
    // Decisions, the vendor under Risks. Ship is in the same section in both and gets no row. Book
    // counts once as added and once as removed because a row is matched by section as well as
    // text. Added rows come before removed ones.
    const std::vector<std::pair<QString, bool>> expected = {
        {QStringLiteral("Added: Book the room"), false},
        {QStringLiteral("Removed: Book the room"), true},
        {QStringLiteral("Removed: The vendor may slip a week"), true}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(makingQmlRead(rows[i], "Accessible.name").toString(), expected[i].first);
        auto* text = rows[i]->property("textItem").value<QQuickItem*>();
        ASSERT_TRUE(text);
        // The strike is read from the font that the row's text item really uses, so a removed row
        // can't pass on its accessible name alone.
        EXPECT_EQ(text->property("font").value<QFont>().strikeOut(), expected[i].second)
            << expected[i].first.toStdString();
    }

    // Below the fold of the 180-high area: reached by keys.
    rig.item("summary.compare.close")->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(summariesOf(*rig.testing).summaryCompare.get(),
              (std::map<std::string, std::int64_t>{{"m2", 1}}));
    EXPECT_FALSE(rig.shows("summary.compare.card"));
}

// What a user sees of each piece. Kept in ORVO_SUMMARY_MAKING_PNG when set.
TEST(SummaryMakingScenes, RenderLightAndDarkAtSAndM) {
    platform::testing::TemporaryFolder folder{"orvo-summary-making"};
    const char* kept = std::getenv("ORVO_SUMMARY_MAKING_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    // Creates missing parent folders as well, and does nothing when the folder is already there.
    std::filesystem::create_directories(out);
    struct Scene {
        const char* name;
        // May be empty, as for "detail-empty"; the rig checks it before calling.
        std::function<void(AppModelTesting&)> prepare;
        bool openMenu = false;
    };
    const std::vector<Scene> scenes = {
        {"detail-empty", {}},
        {"detail-empty-ai-off", [](AppModelTesting& t) { t.store->setAIAllowed("m1", false); }},
        {"detail-instructions",
         [](AppModelTesting& t) { Staging::set(summariesOf(*t).summaryGenerationRequest, "m1"); }},
        {"detail-generating",
         [](AppModelTesting& t) {
             Staging::set(summariesOf(*t).summaryJobs, {{"m1", Model::AIJobStatus::generating()}});
             // The start is set relative to the test's wall time, so the job is 12 seconds old in
             // each picture, whenever the test is run.
             Staging::set(summariesOf(*t).summaryJobStarted, {{"m1", t.wallTime - 12}});
         }},
        {"detail-failed",
         [](AppModelTesting& t) {
             Staging::set(summariesOf(*t).summaryJobs,
                          {{"m1", Model::AIJobStatus::failed(Model::AIServiceError::failed(
                                      "The service is busy. Try again in a minute.",
                                      Model::AIFailureKind::rateLimited))}});
         }},
        {"detail-compare",
         [](AppModelTesting& t) {
             makingSeedSummary(t);
             makingSeedVersions(t);
             t.store->speakersChangedMeetings.insert("m1");
             Staging::set(summariesOf(*t).summaryCompare, {{"m1", 2}});
         }},
        {"detail-versions",
         [](AppModelTesting& t) {
             makingSeedSummary(t);
             makingSeedVersions(t);
         },
         true},
    };
    // Seven scenes at two widths in two colour schemes give 28 pictures, each from a fresh rig, so
    // a menu or a focus left by one can't show up in the next. A name comes out as
    // "summary-detail-versions-700-dark.png".
    for (const Scene& shown : scenes) {
        for (const int width : {700, 1100}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(shown.name) + " " + std::to_string(width) +
                             (dark ? " dark" : " light"));
                MakingQmlScene scene;
                scene.width = width;
                // 700 falls under 960 and is drawn as s, 1100 as m.
                scene.sizeClass = width < 960 ? Model::SizeClass::s : Model::SizeClass::m;
                scene.dark = dark;
                MakingQmlRig rig(shown.prepare, scene);
                ASSERT_TRUE(rig.state);
                if (shown.openMenu) {
                    QQuickItem* face = rig.item("summary.versions");
                    ASSERT_TRUE(face);
                    face->forceActiveFocus(Qt::TabFocusReason);
                    // The same keys as in the menu test, stopped before Return, so the picture has
                    // the menu and the submenu of version 2 open with nothing chosen yet.
                    rig.harness.key(Qt::Key_Space);
                    rig.harness.key(Qt::Key_Down);
                    rig.harness.key(Qt::Key_Right);
                    rig.settle();
                }
                const QImage image = rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                const auto file =
                    out / (std::string("summary-") + shown.name + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                // The format follows from the .png suffix, and save() returns false when the file
                // can't be written, so a bad output folder fails the test.
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
