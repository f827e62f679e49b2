/*
 * Loads the feedback components into inline QML scenes and checks what a user sees, hears and can
 * operate: toasts with their undo ring, banners, list and info rows, and the window dots. A test
 * usually sets properties on the component through an alias on the scene's root, lets the harness
 * settle, then reads items by object name or samples pixels of a grabbed image. Counters on the
 * root record the signals. Time comes from the harness's executor, so countdowns move only when a
 * test advances it. QtWindowActions is tested at the end on a real QWindow.
 */
#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Components/CountdownFace.h"
#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "OrvoUI/Testing/WindowActionsLog.h"

#include <QAccessible>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// The first item below `root` (itself included) whose `text` is `text`.
QQuickItem* feedbackTextItem(QQuickItem* root, const QString& text) {
    if (!root) return nullptr;
    // An item without such a property reads as an empty string, so a search for empty text would
    // stop at the first of those. The search is depth first and the parent comes before its
    // children.
    if (root->property("text").toString() == text) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = feedbackTextItem(child, text)) return found;
    }
    return nullptr;
}

// The first item below `root` made from the QML type `type`.
QQuickItem* feedbackItemOfType(QQuickItem* root, const char* type) {
    if (!root) return nullptr;
    // QML gives its generated classes a suffix after the type's name, so the start of the name is
    // compared. A type whose name merely begins with the same word matches too.
    if (QString::fromLatin1(root->metaObject()->className()).startsWith(QLatin1String(type)))
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = feedbackItemOfType(child, type)) return found;
    }
    return nullptr;
}

// `color` laid over an opaque `under`.
QColor feedbackOver(const QColor& color, const QColor& under) {
    // Plain source-over blending per channel. Black at 0.04 over a channel of 128 gives 128 x
    // 0.96, about 123.
    const auto mix = [&](double top, double bottom) {
        return top * color.alphaF() + bottom * (1 - color.alphaF());
    };
    return QColor::fromRgbF(static_cast<float>(mix(color.redF(), under.redF())),
                            static_cast<float>(mix(color.greenF(), under.greenF())),
                            static_cast<float>(mix(color.blueF(), under.blueF())));
}

// Settles, then renders once, so that rows and layouts place their items.
void feedbackLayOut(Testing::QmlHarness& harness) {
    harness.settle();
    harness.grab();
}

bool feedbackShown(const Testing::QmlHarness& harness, const char* name) {
    const QQuickItem* item = harness.findItem(QString::fromLatin1(name));
    // isVisible takes the ancestors into account, and a missing item counts as not shown. A false
    // result therefore covers both an item that is hidden and one that was never created.
    return item && item->isVisible();
}

// The countdown window runs from 0 to 8 on the harness's clock, so the seconds left are 8 minus
// the time a test advances to. The alias lets tests set the toast's properties, and the root
// counts the undo signals.
constexpr const char* toastScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 700; height: 60
        property int undos: 0
        property alias toast: toast
        ToastView {
            id: toast
            x: 10; y: 10
            message: "Workspace deleted"
            countdownStart: 0
            countdownSeconds: 8
            onUndo: parent.undos += 1
        }
    })";

// The toast scene's root, its toast with the undo button and the ring.
QObject* feedbackUndoToast(Testing::QmlHarness& harness) {
    QObject* root = harness.loadInline(toastScene);
    // A scene that failed to load gives null, which callers have to check before they use the
    // toast.
    if (!root) return nullptr;
    QObject* toast = root->property("toast").value<QObject*>();
    toast->setProperty("undoable", true);
    toast->setProperty("hasCountdown", true);
    return root;
}

TEST(ToastViewQml, ShowsTheUndoButtonAndTheRingOnlyWhereTheyBelong) {
    struct Case {
        bool undoable, hasCountdown;
        bool button, ring;
    };
    // The ring belongs to the undo button: the second row has a countdown but nothing to undo, and
    // shows neither.
    const std::vector<Case> cases{
        {false, false, false, false},
        {false, true, false, false},
        {true, false, true, false},
        {true, true, true, true},
    };
    for (const Case& c : cases) {
        const std::string what =
            "undo " + std::to_string(c.undoable) + ", countdown " + std::to_string(c.hasCountdown);
        Testing::QmlHarness harness;
        QObject* root = harness.loadInline(toastScene);
        ASSERT_NE(root, nullptr);
        QObject* toast = root->property("toast").value<QObject*>();
        toast->setProperty("undoable", c.undoable);
        toast->setProperty("hasCountdown", c.hasCountdown);
        harness.settle();
        EXPECT_TRUE(feedbackShown(harness, "toast")) << what;
        EXPECT_TRUE(feedbackShown(harness, "toast.message")) << what;
        EXPECT_EQ(feedbackShown(harness, "toast.undo"), c.button) << what;
        EXPECT_EQ(feedbackShown(harness, "toast.countdown"), c.ring) << what;
        // Only a shown ring keeps a beat.
        EXPECT_EQ(harness.executor().timerCount(), c.ring ? 1u : 0u) << what;
    }
}

// A message longer than the toast may be wide wraps inside it, beside the
// undo button, rather than run out of the window; a short one keeps its
// width.
TEST(ToastViewQml, ALongMessageWrapsWithinTheWidestTheToastMayBe) {
    Testing::QmlHarness harness;
    QObject* root = feedbackUndoToast(harness);
    ASSERT_NE(root, nullptr);
    auto* toast = root->property("toast").value<QQuickItem*>();
    feedbackLayOut(harness);
    // Kept as the reference: a maximum above the natural width must leave a short toast exactly as
    // wide as before.
    const double shortWidth = toast->width();
    toast->setProperty("maximumWidth", 300);
    feedbackLayOut(harness);
    EXPECT_DOUBLE_EQ(toast->width(), shortWidth);

    toast->setProperty("message",
                       QStringLiteral("Open your system\u2019s sound settings to check the "
                                      "microphone and system audio devices Orvo records"));
    feedbackLayOut(harness);
    auto* message = harness.findItem(QStringLiteral("toast.message"));
    ASSERT_NE(message, nullptr);
    EXPECT_LE(toast->width(), 300);
    // Together with the width limit this shows that the text wrapped and was not merely cut off;
    // the height check below shows that the toast grew around the lines.
    EXPECT_GT(message->property("lineCount").toInt(), 1);
    EXPECT_TRUE(feedbackShown(harness, "toast.undo"));
    EXPECT_GE(toast->height(), message->height());
}

// A screen reader hears a failure as an alert, a confirmation or guidance
// as a notice; only a confirmation carries the check.
TEST(ToastViewQml, AFailureShowsTheErrorMarkAndGuidanceNeverTheCheck) {
    struct Case {
        bool failure;
        bool guidance;
        const char* icon;
        // A reference to the shared token, from which the expected colour is worked out for the
        // light scheme the harness starts with.
        const OrvoColor& tint;
        QAccessible::Role role;
    };
    for (const Case& c :
         {Case{false, false, "check_circle", Tok::localText(), QAccessible::Notification},
          Case{true, false, "error", Tok::danger(), QAccessible::AlertMessage},
          Case{false, true, "info", Tok::info(), QAccessible::Notification}}) {
        SCOPED_TRACE(c.icon);
        Testing::QmlHarness harness;
        QObject* root = harness.loadInline(toastScene);
        ASSERT_NE(root, nullptr);
        QObject* view = root->property("toast").value<QObject*>();
        view->setProperty("failure", c.failure);
        view->setProperty("guidance", c.guidance);
        harness.settle();
        QObject* icon = harness.find(QStringLiteral("toast.icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("icon").toString(), QString::fromUtf8(c.icon));
        EXPECT_EQ(icon->property("color").value<QColor>(),
                  toQColor(c.tint.rgba(ColorScheme::light, false, false)));
        EXPECT_TRUE(feedbackShown(harness, "toast.message"));
        QObject* toast = harness.find(QStringLiteral("toast"));
        ASSERT_NE(toast, nullptr);
        // The role is an enum on the attached Accessible object, so it is read through
        // QQmlProperty in the item's own context and compared as a number.
        EXPECT_EQ(QQmlProperty(toast, QStringLiteral("Accessible.role"), qmlContext(toast))
                      .read()
                      .toInt(),
                  int(c.role));
    }
}

TEST(ToastViewQml, UndoRunsOncePerClickAndTheRingSpeaksItsSeconds) {
    Testing::QmlHarness harness;
    QObject* root = feedbackUndoToast(harness);
    ASSERT_NE(root, nullptr);
    // Rendered once before the click, because the button's position inside the row is settled only
    // during layout.
    feedbackLayOut(harness);
    harness.click(harness.findItem(QStringLiteral("toast.undo")));
    EXPECT_EQ(root->property("undos").toInt(), 1);

    QQuickItem* ring = harness.findItem(QStringLiteral("toast.countdown"));
    EXPECT_EQ(QQmlProperty(ring, QStringLiteral("Accessible.name"), qmlContext(ring)).read(),
              QStringLiteral("Undo available for 8 seconds"));
    // At 7.2 there is 0.8 of a second left. The spoken number is rounded up to 1, while the
    // reading keeps the exact rest.
    harness.executor().advanceTo(7.2);
    EXPECT_EQ(QQmlProperty(ring, QStringLiteral("Accessible.name"), qmlContext(ring)).read(),
              QStringLiteral("Undo available for 1 seconds"));
    EXPECT_NEAR(ring->property("reading").value<CountdownFace>().remaining, 0.8, 1e-9);
}

TEST(ToastViewQml, TheRingsFigureHasTheSameDigitsInEveryLocale) {
    // A default-constructed QLocale copies the current default. That default is shared by the
    // whole process, so it is put back at the end for the tests that follow.
    const QLocale saved;
    for (const char* name : {"ar_EG", "fa_IR", "bn_BD", "my_MM", "en_GB"}) {
        // Set before the scene is loaded, so that every text in it is formed under this locale.
        // The first four have digits of their own in Qt, and the last one serves as the plain
        // comparison.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        Testing::QmlHarness harness;
        QObject* root = feedbackUndoToast(harness);
        ASSERT_NE(root, nullptr);
        feedbackLayOut(harness);
        QQuickItem* ring = harness.findItem(QStringLiteral("toast.countdown"));
        // The search is for the ASCII digit, so a figure formatted with the locale's own digits
        // would not be found.
        EXPECT_NE(feedbackTextItem(ring, QStringLiteral("8")), nullptr) << name;
        harness.executor().advanceTo(7.2);
        EXPECT_NE(feedbackTextItem(ring, QStringLiteral("1")), nullptr) << name;
    }
    QLocale::setDefault(saved);
}

TEST(ToastViewQml, UnderReduceMotionTheRingStepsOnTheWholeSeconds) {
    for (const bool reduceMotion : {false, true}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.reduceMotion = reduceMotion;
        // The overrides go in before the toast exists, so the ring picks its beat from them at the
        // start.
        harness.setEnvironment(environment);
        QObject* root = feedbackUndoToast(harness);
        ASSERT_NE(root, nullptr);
        harness.settle();
        QObject* ring = harness.find(QStringLiteral("toast.countdown"));
        // Half a second in, 7.5 of 8 seconds remain, which is 0.9375. With reduced motion no whole
        // second has passed, so the arc is still at 1. At 1 both modes agree on 7 / 8 = 0.875.
        harness.executor().advanceTo(0.5);
        // The arc stays full until the next whole second, or follows.
        EXPECT_DOUBLE_EQ(ring->property("progress").toDouble(), reduceMotion ? 1 : 0.9375)
            << reduceMotion;
        harness.executor().advanceTo(1);
        EXPECT_DOUBLE_EQ(ring->property("progress").toDouble(), 0.875) << reduceMotion;
    }
}

TEST(ToastViewQml, ALongMessageWidensTheToastOnOneLine) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(toastScene);
    ASSERT_NE(root, nullptr);
    auto* toast = root->property("toast").value<QQuickItem*>();
    feedbackLayOut(harness);
    const qreal shortWidth = toast->implicitWidth();
    // No maximum width is set here, so the toast may grow past the 700 pixels of its scene instead
    // of wrapping.
    toast->setProperty("message", QString(400, QLatin1Char('m')));
    feedbackLayOut(harness);
    QQuickItem* message = harness.findItem(QStringLiteral("toast.message"));
    EXPECT_EQ(message->property("lineCount").toInt(), 1);
    EXPECT_GT(toast->implicitWidth(), shortWidth + 1000);
    EXPECT_GE(toast->width(), message->width() + 24);
}

// The opaque white backdrop matters: banner fills may be translucent, and the expected pixels are
// worked out by laying the fill over white.
constexpr const char* bannerScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 420; height: 90
        color: "#ffffff"
        property alias banner: banner
        property int actions: 0
        property int dismissals: 0
        BannerView {
            id: banner
            width: parent.width
            icon: "mic_off"
            title: "Microphone denied"
            body: "Allow access in the settings."
            onActivated: parent.actions += 1
            onDismissed: parent.dismissals += 1
        }
    })";

TEST(BannerViewQml, EachToneDrawsItsFillAndIconColourInEveryAppearance) {
    struct Tone {
        const char* name;
        const OrvoColor& bg;
        const OrvoColor& fg;
    };
    // Each tone name is paired with the tokens for its fill and its icon. The structure holds
    // references, so the colours are resolved later for the scheme and contrast under test.
    const std::vector<Tone> tones{
        {"warn", Tok::warnSoft(), Tok::warnText()},
        {"danger", Tok::dangerSoft(), Tok::danger()},
        {"info", Tok::infoSoft(), Tok::info()},
        {"neutral", Tok::fill(), Tok::t2()},
    };
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool increased : {false, true}) {
            // One scene per appearance. The tones and the compact form are then switched on the
            // same banner, which also shows that fill and icon follow a change of property.
            Testing::QmlHarness harness;
            EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.increasedContrast = increased;
            harness.setEnvironment(environment);
            QObject* root = harness.loadInline(bannerScene);
            ASSERT_NE(root, nullptr);
            auto* banner = root->property("banner").value<QQuickItem*>();
            for (const Tone& tone : tones) {
                for (const bool compact : {false, true}) {
                    const std::string what = std::string(tone.name) +
                                             (compact ? " compact" : " full") +
                                             (scheme == ColorScheme::dark ? " dark" : " light") +
                                             (increased ? " increased" : "");
                    banner->setProperty("tone", QString::fromLatin1(tone.name));
                    banner->setProperty("compact", compact);
                    harness.settle();
                    const QImage image = harness.grab();
                    // Sampled 5 pixels from the left edge at half height, where the fill is
                    // expected to be bare of icon and text.
                    expectPixelNear(
                        image, QPointF(5, banner->height() / 2),
                        feedbackOver(toQColor(tone.bg.rgba(scheme, increased, false)), Qt::white),
                        what);
                    // Looked up by type since the icon is reached without an object name here; the
                    // assertion guards the reads below.
                    QQuickItem* icon = feedbackItemOfType(banner, "IconView");
                    ASSERT_NE(icon, nullptr);
                    EXPECT_EQ(icon->property("color").value<QColor>(),
                              toQColor(tone.fg.rgba(scheme, increased, false)))
                        << what;
                    EXPECT_EQ(icon->property("size").toReal(), compact ? 17 : 18) << what;
                }
            }
        }
    }
}

TEST(BannerViewQml, ShowsItsButtonsOnlyWhenGivenAndRunsEachOncePerPress) {
    struct Case {
        const char* action;
        bool dismissible;
    };
    // All four combinations are run, so each button is shown to depend on its own property and not
    // on the other.
    for (const Case& c : std::vector<Case>{
             {"", false}, {"Open Settings", false}, {"", true}, {"Open Settings", true}}) {
        const std::string what =
            std::string("action '") + c.action + "', dismissible " + std::to_string(c.dismissible);
        Testing::QmlHarness harness;
        QObject* root = harness.loadInline(bannerScene);
        ASSERT_NE(root, nullptr);
        auto* banner = root->property("banner").value<QQuickItem*>();
        banner->setProperty("action", QString::fromLatin1(c.action));
        banner->setProperty("dismissible", c.dismissible);
        feedbackLayOut(harness);
        // An empty action text means that there is no button, so the text doubles as the switch.
        const bool hasAction = *c.action != '\0';
        EXPECT_EQ(feedbackShown(harness, "banner.action"), hasAction) << what;
        EXPECT_EQ(feedbackShown(harness, "banner.dismiss"), c.dismissible) << what;
        // Both buttons are clicked before the counters are read. A button that also set off the
        // other's signal would push that counter to 2, or to 1 where it should be 0.
        if (hasAction) harness.click(harness.findItem(QStringLiteral("banner.action")));
        if (c.dismissible) harness.click(harness.findItem(QStringLiteral("banner.dismiss")));
        EXPECT_EQ(root->property("actions").toInt(), hasAction ? 1 : 0) << what;
        EXPECT_EQ(root->property("dismissals").toInt(), c.dismissible ? 1 : 0) << what;
        // The text stack fills the width whatever the buttons.
        QQuickItem* title = feedbackTextItem(banner, QStringLiteral("Microphone denied"));
        // The title sits inside nested layouts, so its right end is mapped into the banner's
        // coordinates before it is compared.
        const qreal titleEnd = title->mapToItem(banner, QPointF(title->width(), 0)).x();
        if (!hasAction && !c.dismissible) {
            // Without buttons the text reaches the padding of 12: in the 420 wide scene it ends at
            // about 408.
            EXPECT_NEAR(titleEnd, banner->width() - 12, 0.5) << what;
        }
    }
}

TEST(BannerViewQml, ALongBodyWrapsWhileTheIconAndButtonsKeepTheirTop) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(bannerScene);
    ASSERT_NE(root, nullptr);
    auto* banner = root->property("banner").value<QQuickItem*>();
    banner->setProperty("action", QStringLiteral("Open Settings"));
    banner->setProperty("dismissible", true);
    feedbackLayOut(harness);
    // The height with a short body is the reference that tells whether the longer text really made
    // the banner grow.
    const qreal shortHeight = banner->height();
    const QString longBody = QStringLiteral(
        "Orvo cannot hear you. Allow access to the microphone in the system settings, then "
        "come back: the recording goes on with the call audio until then.");
    banner->setProperty("body", longBody);
    feedbackLayOut(harness);
    QQuickItem* body = feedbackTextItem(banner, longBody);
    ASSERT_NE(body, nullptr);
    EXPECT_GT(body->property("lineCount").toInt(), 2);
    EXPECT_GT(banner->height(), shortHeight + 20);
    // Maps an item's top-left corner into the banner, so tops can be compared whatever layout the
    // item is nested in.
    const auto topOf = [&](QQuickItem* item) { return item->mapToItem(banner, QPointF()).y(); };
    // The buttons stay 10 from the top and the icon 11, however tall the banner gets. Centring
    // them vertically would pass with a short body and fail here.
    EXPECT_NEAR(topOf(harness.findItem(QStringLiteral("banner.action"))), 10, 0.5);
    EXPECT_NEAR(topOf(harness.findItem(QStringLiteral("banner.dismiss"))), 10, 0.5);
    EXPECT_NEAR(topOf(feedbackItemOfType(banner, "IconView")), 11, 0.5);
    // The text keeps clear of the buttons.
    const qreal bodyEnd = body->mapToItem(banner, QPointF(body->width(), 0)).x();
    EXPECT_LT(bodyEnd,
              harness.findItem(QStringLiteral("banner.action"))->mapToItem(banner, QPointF()).x());
}

// The column places the toast above the banner, and Tab is expected to visit the buttons in that
// same order.
constexpr const char* keyboardScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        width: 460
        spacing: 10
        property int undos: 0
        property int actions: 0
        property int dismissals: 0
        ToastView {
            message: "Term added"; undoable: true
            onUndo: parent.undos += 1
        }
        BannerView {
            width: parent.width
            title: "No network"; body: "Summaries wait."; action: "Retry"; dismissible: true
            onActivated: parent.actions += 1
            onDismissed: parent.dismissals += 1
        }
    })";

TEST(FeedbackKeyboard, TabReachesTheToastAndBannerButtonsAndSpaceRunsThem) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(keyboardScene);
    ASSERT_NE(root, nullptr);
    // The order of the rows is part of the test: each Tab must land on the next button, starting
    // from a scene where nothing has been pressed yet.
    const std::vector<std::pair<const char*, const char*>> steps{
        {"toast.undo", "undos"}, {"banner.action", "actions"}, {"banner.dismiss", "dismissals"}};
    for (const auto& [name, counter] : steps) {
        harness.key(Qt::Key_Tab);
        EXPECT_TRUE(harness.findItem(QString::fromLatin1(name))->hasActiveFocus()) << name;
        // Space goes to the focused item, so the matching counter shows that the focus is on a
        // button that works and not merely on a highlighted one.
        harness.key(Qt::Key_Space);
        EXPECT_EQ(root->property(counter).toInt(), 1) << name;
    }
}

// The mid-grey backdrop lets both washes show: black darkens it in the light scheme and white
// lightens it in the dark one. The row covers y from 10 to 42, which leaves a strip below it for
// the pointer to rest outside.
constexpr const char* listRowScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Rectangle {
        width: 300; height: 52
        color: "#808080"
        property alias row: row
        property int clicks: 0
        ListRow {
            id: row
            x: 10; y: 10; width: 280
            rowHeight: 32
            iconName: "folder"
            title: "Plan"
            trailing: "12"
            onActivated: parent.clicks += 1
        }
    })";

TEST(ListRowQml, FillAndRingFollowSelectionFocusAndHover) {
    struct Case {
        bool selected, focused, hovered;
        double light, dark;
    };
    // The last two numbers are the opacity of the wash in the light and the dark scheme. Selection
    // or focus replaces the hover wash and does not add to it: with all three on, the light value
    // is 0.075 and not 0.115.
    const std::vector<Case> cases{
        {false, false, false, 0, 0},      {false, false, true, 0.04, 0.05},
        {true, false, false, 0.075, 0.1}, {false, true, false, 0.075, 0.1},
        {true, true, true, 0.075, 0.1},
    };
    const QColor grey(0x80, 0x80, 0x80);
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const Case& c : cases) {
            const std::string what = std::string(scheme == ColorScheme::dark ? "dark" : "light") +
                                     " selected " + std::to_string(c.selected) + " focused " +
                                     std::to_string(c.focused) + " hovered " +
                                     std::to_string(c.hovered);
            Testing::QmlHarness harness;
            EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            harness.setEnvironment(environment);
            QObject* root = harness.loadInline(listRowScene);
            ASSERT_NE(root, nullptr);
            auto* row = root->property("row").value<QQuickItem*>();
            row->setProperty("selected", c.selected);
            row->setProperty("focused", c.focused);
            // The point (150, 26) lies inside the row. The point (150, 48) lies below its edge at
            // 42 but still in the window, so the pointer is placed explicitly for the rows without
            // hover too.
            QTest::mouseMove(harness.window(), c.hovered ? QPoint(150, 26) : QPoint(150, 48));
            harness.settle();
            // Fatal, because the colours below mean nothing if the pointer did not have the
            // intended effect.
            ASSERT_EQ(row->property("hovered").toBool(), c.hovered) << what;
            const QImage image = harness.grab();
            const double opacity = scheme == ColorScheme::dark ? c.dark : c.light;
            const QColor wash = scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, opacity)
                                                            : QColor::fromRgbF(0, 0, 0, opacity);
            // Between the title and the trailing count, and in the ring's band.
            expectPixelNear(image, QPointF(200, 26), feedbackOver(wash, grey), what);
            // The row's top edge is at y = 10, so this pixel is in the band where the focus ring
            // runs.
            const QColor ringBand = image.pixelColor(QPoint(150, 11));
            const QColor accent = toQColor(Tok::accent().rgba(scheme));
            // Grey has no hue, for which Qt returns -1, and its saturation is 0. Asking for both a
            // near hue and a clear saturation tells the ring from the washed backdrop without
            // fixing its exact blend.
            const bool accentHue = std::abs(ringBand.hue() - accent.hue()) < 4;
            EXPECT_EQ(accentHue && ringBand.saturation() > 80, c.focused) << what;
            QQuickItem* icon = feedbackItemOfType(row, "IconView");
            // Selection and focus both turn the icon to the accent colour; hover alone leaves it
            // in the secondary one.
            EXPECT_EQ(icon->property("color").value<QColor>(),
                      toQColor((c.selected || c.focused ? Tok::accent() : Tok::t2()).rgba(scheme)))
                << what;
        }
    }
}

TEST(ListRowQml, AClickOnTheEmptyMiddleRunsTheAction) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(listRowScene);
    ASSERT_NE(root, nullptr);
    auto* row = root->property("row").value<QQuickItem*>();
    // In the row's own coordinates this is half its height and well right of the short title, so
    // the click lands on no text or icon. The whole row has to take it.
    harness.click(row, QPointF(190, 16));
    EXPECT_EQ(root->property("clicks").toInt(), 1);
}

// At 280 wide the path cannot fit on one line beside the key, so the value has to wrap.
constexpr const char* infoRowScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    InfoRow {
        width: 280
        key: "File"
        value: "/home/user/Orvo/Recordings/2026-12-18 Weekly planning meeting.m4a"
    })";

TEST(InfoRowQml, ALongValueWrapsAtTheTrailingEdgeAndOnlyItTurnsMonospaced) {
    Testing::QmlHarness harness;
    auto* row = qobject_cast<QQuickItem*>(harness.loadInline(infoRowScene));
    ASSERT_NE(row, nullptr);
    QQuickItem* key = feedbackTextItem(row, QStringLiteral("File"));
    QQuickItem* value = feedbackTextItem(row, row->property("value").toString());
    ASSERT_TRUE(key && value);
    EXPECT_GT(value->property("lineCount").toInt(), 1);
    EXPECT_NEAR(value->x() + value->width(), row->width(), 0.5);
    EXPECT_GT(row->height(), 2 * key->height());
    // Each line ends at the trailing edge: the rightmost ink of the first two
    // lines sits within a few pixels of it.
    const QImage image = harness.grab().convertToFormat(QImage::Format_RGB32);
    // The lines are taken as equally high, which splits the text's box into one band of pixel rows
    // per line.
    const qreal lineHeight = value->height() / value->property("lineCount").toInt();
    for (int line = 0; line < 2; ++line) {
        // Stays at -1 if a band holds no ink, so a blank line fails the check below.
        int rightmost = -1;
        const int top = static_cast<int>(value->y() + line * lineHeight);
        for (int y = top; y < top + static_cast<int>(lineHeight); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixels darker than 160 count as ink; the light background and the faintest edges
                // of the letters do not.
                if (qGray(image.pixel(x, y)) < 160) rightmost = std::max(rightmost, x);
            }
        }
        // For a row 280 wide the last ink must lie beyond 268. Text aligned to the left would
        // leave a ragged gap at the right and fail.
        EXPECT_GT(rightmost, row->width() - 12) << "line " << line;
    }
    // The key sits on the value's first baseline.
    EXPECT_NEAR(key->y() + key->property("baselineOffset").toReal(),
                value->y() + value->property("baselineOffset").toReal(), 0.5);

    // Switched on the same row, with the key checked in both rounds: the value's family follows
    // the property while the key's does not.
    for (const bool mono : {false, true}) {
        row->setProperty("mono", mono);
        harness.settle();
        EXPECT_EQ(value->property("font").value<QFont>().family(),
                  mono ? Fonts::mono() : Fonts::sans());
        EXPECT_EQ(key->property("font").value<QFont>().family(), Fonts::sans());
    }
}

constexpr const char* lightsScene = R"(
    import QtQuick
    import Orvo.DesignSystem
    Item {
        width: 80; height: 30
        property alias lights: lights
        TrafficLights { id: lights; x: 10; y: 9 }
    })";

TEST(TrafficLightsQml, DotsActOnTheWindowThroughTheAttachedActions) {
    // Declared before the harness, so it is destroyed after it. The engine is given a reference to
    // this log and must not outlive it.
    Testing::WindowActionsLog actions;
    Testing::QmlHarness harness;
    // Attached before the scene is loaded, so the dots have their actions from the moment they
    // exist.
    attachWindowActions(harness.engine(), actions);
    QObject* root = harness.loadInline(lightsScene);
    ASSERT_NE(root, nullptr);
    auto* lights = root->property("lights").value<QQuickItem*>();
    EXPECT_FALSE(lights->property("inactive").toBool());
    for (const char* name : {"window.close", "window.minimise", "window.zoom"})
        harness.click(harness.findItem(QString::fromLatin1(name)));
    // Comparing the whole list checks the order as well, and that no click ran an action twice.
    EXPECT_EQ(actions.log, (std::vector<std::string>{"close", "minimise", "zoom"}));

    // Inactive dots are circles without buttons: a click on each does nothing.
    lights->setProperty("inactive", true);
    harness.settle();
    actions.log.clear();
    // The centres of the three dots in the component's own coordinates, 19 apart. They are clicked
    // by position, since the named buttons are gone while inactive.
    for (const qreal x : {6.0, 25.0, 44.0}) harness.click(lights, QPointF(x, 6));
    EXPECT_TRUE(actions.log.empty());
    EXPECT_FALSE(feedbackShown(harness, "window.close"));
    const QImage image = harness.grab();
    // The component sits at (10, 9), so the first dot's centre (6, 6) is at (16, 15) in the image
    // and the second one's at (35, 15).
    expectPixelNear(image, QPointF(16, 15), FixedColor::trafficRed(), "inactive close");
    expectPixelNear(image, QPointF(35, 15),
                    feedbackOver(QColor::fromRgbF(1, 1, 1, 0.08), Qt::white), "inactive minimise");
}

TEST(TrafficLightsQml, WithoutWindowActionsAClickDoesNothing) {
    Testing::QmlHarness harness;  // fails the test on any warning
    ASSERT_NE(harness.loadInline(lightsScene), nullptr);
    // What the window scenes count when they look for drawn window buttons.
    EXPECT_EQ(harness.countOfType(QStringLiteral("TrafficLights")), 1);
    // A shortened name must count nothing, which shows that the count goes by the complete type
    // name, unlike the prefix search of feedbackItemOfType.
    EXPECT_EQ(harness.countOfType(QStringLiteral("Traffic")), 0);
    for (const char* name : {"window.close", "window.minimise", "window.zoom"})
        harness.click(harness.findItem(QString::fromLatin1(name)));
    // The window is still there after a click on the close dot, so an absent set of actions is
    // ignored quietly.
    EXPECT_TRUE(harness.window()->isVisible());
}

TEST(QtWindowActions, ActOnTheRegisteredWindowAndForgetItWhenItGoes) {
    Testing::QmlHarness harness;  // the application
    // Held by a unique_ptr so that the test can destroy the window midway while the actions object
    // lives on.
    auto window = std::make_unique<QWindow>();
    window->resize(200, 100);
    window->show();
    QtWindowActions actions;
    actions.registerMainWindow(window.get());
    EXPECT_EQ(actions.target(), window.get());

    // The same call goes both ways: it maximises a normal window and restores a maximised one,
    // judged by the window's own state.
    actions.toggleZoom();
    EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMaximized));
    actions.toggleZoom();
    EXPECT_FALSE(window->windowStates().testFlag(Qt::WindowMaximized));
    actions.minimise();
    EXPECT_TRUE(window->windowStates().testFlag(Qt::WindowMinimized));
    actions.close();
    EXPECT_FALSE(window->isVisible());

    window.reset();
    // With the registered window destroyed, the target falls back to whichever window has the
    // focus, which may be null. A pointer kept to the old window would dangle here.
    EXPECT_EQ(actions.target(), QGuiApplication::focusWindow());
    actions.close();  // on the focused window, or on nothing
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
