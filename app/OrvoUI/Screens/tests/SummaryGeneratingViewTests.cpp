// The generating card on the harness's executor and a wall clock that moves
// with it: the clock, steps and page advancing each half second from the
// start, nothing scheduled without a start, the pulse only where motion is
// allowed, and its pictures in light and dark.

#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingPresenter.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QImage>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace OrvoUI::Screens {
namespace {

// 13 October 2026, 09:00 UTC.
constexpr double base = 1'791'882'000;

// Loads one SummaryGeneratingView from inline QML and drives it from C++. Each case makes the
// card, checks that presenter is set, calls start() to give the job a beginning, then advance() to
// move time. Every step ends with the harness settling, so an expectation reads the card after its
// bindings and queued work have caught up.
class GeneratingCard {
  public:
    GeneratingCard(const char* style, const char* layout, int lines,
                   DesignSystem::EnvironmentOverrides look = {}) {
        // The look goes in before the QML is loaded, so the card is built under it and never shows
        // a first frame in another scheme or motion setting.
        harness.setEnvironment(look);
        // No since is given here, so a fresh card has no start until start() sets one. The two
        // strings are filled in one pass as %1 and %2; the later arg() then takes the lowest
        // marker left, %3.
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            SummaryGeneratingView {
                width: 640
                presenter: SummaryGeneratingPresenter {}
                style: "%1"
                layout: "%2"
                lineCount: %3
            })")
                                .arg(QLatin1String(style), QLatin1String(layout))
                                .arg(lines);
        card = qobject_cast<QQuickItem*>(harness.loadInline(qml.toUtf8()));
        // Either early return leaves presenter null, so one ASSERT_TRUE on presenter in a test
        // covers both a failed load and a missing presenter.
        if (!card) return;
        presenter = card->property("presenter").value<SummaryGeneratingPresenter*>();
        if (!presenter) return;
        auto& executor = harness.executor();
        // Ticks and wall time come from the same executor: after advance(5) the clock function
        // returns base + 5. A real clock here would let the shown time drift from the ticks.
        presenter->setClock(&executor, [&executor] { return base + executor.now(); });
        harness.settle();
    }

    // The job started `ago` seconds before now.
    void start(double ago) {
        // The start is on the same scale as the clock function, in seconds. With the executor at
        // 30 and ago at 65 it becomes base - 35, and the elapsed time reads 65 seconds.
        card->setProperty("since", base + harness.executor().now() - ago);
        harness.settle();
    }
    void advance(double seconds) {
        harness.executor().advance(seconds);
        harness.settle();
    }
    QString label() const { return card->property("Accessible.name").toString(); }

    Testing::QmlHarness harness;
    // Both pointers are borrowed and not deleted here, and they stay null when loading fails.
    QQuickItem* card = nullptr;
    SummaryGeneratingPresenter* presenter = nullptr;
};

TEST(SummaryGeneratingView, TheClockAndStepsAdvanceEveryHalfSecondFromTheStart) {
    GeneratingCard card("text", "brief", 0);
    ASSERT_TRUE(card.presenter);
    card.start(0);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("0:00"));
    EXPECT_EQ(card.presenter->currentStep(), 0);
    EXPECT_EQ(card.presenter->visibleBlocks(), 2);

    // Made after start(0), so the reading that the start itself causes is not in the count.
    QSignalSpy readings(card.presenter, &SummaryGeneratingPresenter::readingChanged);
    // Stops just short of the two-second mark, where the first step must still show; the next 0.1
    // reaches it.
    card.advance(1.9);
    EXPECT_EQ(card.presenter->currentStep(), 0);
    card.advance(0.1);
    EXPECT_EQ(card.presenter->currentStep(), 1);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("0:02"));
    card.advance(5);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("0:07"));
    card.advance(1);
    EXPECT_EQ(card.presenter->currentStep(), 4);
    EXPECT_EQ(card.presenter->accessibilityLabel(),
              QStringLiteral("Writing the summary. Checking every citation"));
    card.advance(2);
    EXPECT_EQ(card.presenter->visibleBlocks(), 9);
    card.advance(5);
    EXPECT_EQ(card.presenter->estimateText(),
              QStringLiteral("Taking longer than usual; it is still working"));
    // One reading a tick at most, and only when something moved.
    EXPECT_LE(readings.count(), 30);
    // The advances add up to 1.9 + 0.1 + 5 + 1 + 2 + 5 = 15 seconds, which is 30 half-second
    // ticks. The lower bound shows that the spy did hear readings, so the upper one cannot pass on
    // silence.
    EXPECT_GE(readings.count(), 10);
}

TEST(SummaryGeneratingView, AStartMadeEarlierIsCountedFromThereAndNoneSchedulesNothing) {
    GeneratingCard card("web", "dashboard", 300);
    ASSERT_TRUE(card.presenter);
    EXPECT_EQ(card.presenter->title(), QStringLiteral("Making the summary page"));
    EXPECT_EQ(card.presenter->rows().size(), 5);

    // No start: still, at its first frame, with no tick waiting.
    QSignalSpy readings(card.presenter, &SummaryGeneratingPresenter::readingChanged);
    // With a start this would be sixty ticks; without one the count must stay at zero.
    card.advance(30);
    EXPECT_EQ(readings.count(), 0);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("0:00"));
    EXPECT_EQ(card.presenter->visibleBlocks(), 2);  // of 9

    // The executor already stands at 30 here. The card reads 1:05 with no further advance, so
    // setting the start takes a reading by itself and need not wait for a tick.
    card.start(65);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("1:05"));
    EXPECT_EQ(card.presenter->currentStep(), 4);
    EXPECT_EQ(card.presenter->estimateText(),
              QStringLiteral("Taking longer than usual; it is still working"));

    // A hidden card schedules nothing.
    card.card->setVisible(false);
    card.harness.settle();
    // Taken after the hiding has settled, so a reading caused by the change of visibility would
    // not count against the ten seconds that follow. The clock then stays at 1:05 instead of
    // moving on to 1:15.
    const int before = readings.count();
    card.advance(10);
    EXPECT_EQ(readings.count(), before);
    EXPECT_EQ(card.presenter->clock(), QStringLiteral("1:05"));
}

// A presenter that outlives its cards, as the Summary tab's does: between
// two cards nothing is counted, and the next card counts from its making.
TEST(SummaryGeneratingView, ACardMadeOverAPresenterOfAnEarlierOneCountsFromItsMaking) {
    Testing::QmlHarness harness;
    // The presenter belongs to the outer Item and the card to the Loader, so turning shown off
    // unloads the card and keeps the presenter. The start is kept on the host as well, and the
    // second card is bound to the same value as the first.
    QObject* host = harness.loadInline(R"(
        import QtQuick
        import Orvo.Screens
        Item {
            id: host
            property bool shown: true
            property var since
            readonly property SummaryGeneratingPresenter presenter: shared
            SummaryGeneratingPresenter { id: shared }
            Loader {
                active: host.shown
                sourceComponent: SummaryGeneratingView {
                    width: 640
                    presenter: shared
                    since: host.since
                }
            }
        })");
    ASSERT_TRUE(host);
    auto* presenter = host->property("presenter").value<SummaryGeneratingPresenter*>();
    ASSERT_TRUE(presenter);
    auto& executor = harness.executor();
    presenter->setClock(&executor, [&executor] { return base + executor.now(); });
    host->setProperty("since", base + executor.now());
    harness.settle();
    executor.advance(2);
    harness.settle();
    EXPECT_EQ(presenter->clock(), QStringLiteral("0:02"));

    host->setProperty("shown", false);
    harness.settle();
    // The spy starts once the unloading has settled, so it hears only what happens while there is
    // no card.
    QSignalSpy readings(presenter, &SummaryGeneratingPresenter::readingChanged);
    executor.advance(5);
    harness.settle();
    EXPECT_EQ(readings.count(), 0) << "no card, no tick";

    host->setProperty("shown", true);
    harness.settle();
    // Elapsed time is worked out from the start, not by adding up ticks: 2 seconds with the first
    // card and 5 without one give 0:07, though no tick ran in between. The step to 0:08 then shows
    // that ticking has resumed.
    EXPECT_EQ(presenter->clock(), QStringLiteral("0:07")) << "read as the card is made";
    executor.advance(1);
    harness.settle();
    EXPECT_EQ(presenter->clock(), QStringLiteral("0:08"));
}

TEST(SummaryGeneratingView, TheNewestBlockPulsesOnlyWhereMotionIsAllowed) {
    struct Case {
        const char* name;
        bool reduceMotion;
        bool staticMotion;
        bool pulses;
    };
    const Case cases[] = {{"motion", false, false, true},
                          {"reduce motion", true, false, false},
                          {"still frames", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesignSystem::EnvironmentOverrides look;
        look.reduceMotion = c.reduceMotion;
        look.staticMotion = c.staticMotion;
        GeneratingCard card("text", "brief", 0, look);
        ASSERT_TRUE(card.presenter);
        QQuickItem* preview = card.harness.findItem(QStringLiteral("summary.generating.preview"));
        ASSERT_TRUE(preview);
        EXPECT_EQ(preview->property("pulsing").toBool(), c.pulses);
        // Without motion the pulse must rest at exactly 1, not stop at some value partway through.
        if (!c.pulses) {
            EXPECT_EQ(preview->property("pulse").toDouble(), 1);
        }
        // The steps still advance.
        card.start(0);
        card.advance(4);
        EXPECT_EQ(card.presenter->currentStep(), 2);
    }
}

// The card at the fixed times of the detail scenes, a written summary and a
// dashboard page, light and dark. Kept in ORVO_SUMMARY_GENERATING_PNG when
// set.
TEST(SummaryGeneratingViewScenes, RenderLightAndDark) {
    platform::testing::TemporaryFolder folder{"orvo-summary-generating"};
    const char* kept = std::getenv("ORVO_SUMMARY_GENERATING_PNG");
    // An unset variable sends the pictures to the temporary folder, so the saving is exercised
    // either way. The folder object is declared outside the loop because it has to outlast every
    // save.
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    struct Scene {
        const char* name;
        const char* style;
        const char* layout;
        double ago;
    };
    const Scene scenes[] = {{"detail-generating", "text", "brief", 7},
                            {"detail-web-generating", "web", "dashboard", 12}};
    for (const Scene& scene : scenes) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(scene.name) + (dark ? " dark" : " light"));
            DesignSystem::EnvironmentOverrides look;
            look.colorScheme =
                dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
            // Still frames keep the pulse at rest, so a picture does not depend on the moment it
            // was taken.
            look.staticMotion = true;
            GeneratingCard card(scene.style, scene.layout, 120, look);
            ASSERT_TRUE(card.presenter);
            card.start(scene.ago);
            const QImage image = card.harness.grab();
            ASSERT_FALSE(image.isNull());
            // Gives names such as detail-web-generating-dark.png. The pictures are not compared
            // with earlier ones; the test asks only that each renders and can be written.
            const auto file = out / (std::string(scene.name) + (dark ? "-dark.png" : "-light.png"));
            EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
