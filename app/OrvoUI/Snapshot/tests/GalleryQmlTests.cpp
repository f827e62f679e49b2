// The gallery page in the offscreen harness, light and dark: what each
// section shows, and that its few live controls change only the page's own
// values.

#include "OrvoUI/Snapshot/GalleryRules.h"
#include "OrvoUI/Snapshot/GalleryScene.h"

#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/TypeStyles.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QQuickItem>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

namespace ID = DesignSystem::AccessibilityID;
using DesignSystem::ColorScheme;

// The size is passed along because a string_view need not end in a zero byte; the bytes are read
// as UTF-8.
QString galleryName(std::string_view id) {
    return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
}

// Every item under `root`, visual children and QObject children alike.
void eachGalleryItem(QObject* root, const std::function<void(QObject*)>& visit) {
    // The walk visits a parent before its children, and visual children before plain QObject
    // children. galleryChild relies on this order for which match counts as the first.
    visit(root);
    // Both child lists are gathered here before the descent, so the recursion runs over this copy
    // and not over Qt's own lists.
    std::vector<QObject*> next;
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems()) next.push_back(child);
    }
    for (QObject* child : root->children()) {
        // An item inside an item is left to the visual tree, where its visual parent yields it.
        // Taking it here as well would visit it twice, and galleryCount would count it double.
        // Non-item objects, and items held by a non-item object, have no such second route and are
        // taken.
        if (!qobject_cast<QQuickItem*>(child) || !qobject_cast<QQuickItem*>(root)) {
            next.push_back(child);
        }
    }
    for (QObject* child : next) eachGalleryItem(child, visit);
}

// Returns the first match in the order of the walk, or null when there is none. The walk is not
// cut short, so `found` is tested on each visit to keep the first. The root itself never matches,
// and it must not be null because the walk reads its children.
QObject* galleryChild(QObject* root, const QString& name) {
    QObject* found = nullptr;
    eachGalleryItem(root, [&](QObject* object) {
        if (!found && object != root && object->objectName() == name) found = object;
    });
    return found;
}

// Items of a QML type (by its name), or of a type derived from it, under
// `root`.
int galleryCount(QObject* root, const QString& type) {
    int count = 0;
    eachGalleryItem(root, [&](QObject* object) {
        if (!qobject_cast<QQuickItem*>(object)) return;
        // Climbing the superclasses is what makes a derived type count as its base.
        for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass()) {
            const QString name = QString::fromLatin1(meta->className());
            // A type written in QML has a generated class name, such as Chip_QMLTYPE_12, while a
            // C++ type may carry its namespace in front. Asking for "_QML" right after the name
            // keeps OrvoCheckbox from also matching OrvoCheckboxLabel_QMLTYPE_3.
            if (name.startsWith(type + QStringLiteral("_QML")) ||
                name.endsWith(QStringLiteral("::") + type) || name == type) {
                // The return that follows ends the climb, so an object counts once even when
                // several classes in its chain match, as when an instance with properties of its
                // own has a generated class above the type's.
                ++count;
                return;
            }
        }
    });
    return count;
}

std::string galleryText(QObject* object) {
    return object ? object->property("text").toString().toStdString() : std::string("<none>");
}

// The page loaded in one scheme, with still motion as the snapshot draws it.
struct GalleryRig {
    explicit GalleryRig(ColorScheme scheme) : scheme(scheme) {
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        environment.staticMotion = true;
        // Set before the page is loaded, so its first bindings are already evaluated in the scheme
        // under test.
        harness.setEnvironment(environment);
        page = harness.loadInline(R"(
            import QtQuick
            import Orvo.Snapshot
            DesignSystemGallery { width: 1100; height: 2480 }
        )");
        harness.settle();
    }

    // Counting under one section keeps equal types apart: PartialLineView is expected once in
    // "progress" and once in "transcript".
    QQuickItem* section(std::string_view key) const {
        return harness.findItem(galleryName(ID::gallerySection(key)));
    }
    QObject* find(const std::string& id) const { return harness.find(galleryName(id)); }
    // Resolves a token for the rig's scheme and turns it into a QColor, so that it compares
    // directly with a `color` property read from QML.
    QColor resolved(const DesignSystem::OrvoColor& color) const {
        return DesignSystem::toQColor(color.rgba(scheme));
    }
    bool dark() const { return scheme == ColorScheme::dark; }

    ColorScheme scheme;
    Testing::QmlHarness harness;  // fails the test on any QML warning
    // Stays null if the load gives no page; inBothSchemes stops there, before a check can use it.
    QObject* page = nullptr;
};

// Runs `check` on the page in the light and then the dark scheme.
void inBothSchemes(const std::function<void(GalleryRig&)>& check) {
    // Each scheme gets a rig of its own, so what a check clicks or types in the light page is gone
    // when the dark one starts.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Puts the scheme's name on each failure reported in this round, as the checks themselves
        // do not say which page they ran on.
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        GalleryRig rig(scheme);
        // A fatal failure here returns from this helper, so the dark round is skipped as well. One
        // inside `check` only leaves the check, and the loop goes on to the next scheme.
        ASSERT_NE(rig.page, nullptr);
        check(rig);
    }
}

// The scene is one image of fixed size: the whole page has to fit in it, or
// the sections at the foot never reach a reviewer.
TEST(GalleryPage, TheWholePageFitsTheSceneSize) {
    inBothSchemes([](GalleryRig& rig) {
        const double content = rig.page->property("contentHeight").toDouble();
        // The lower bound keeps an empty or collapsed page from passing as one that fits.
        EXPECT_GT(content, 2000.0);
        // The limit is the scene's own height and not the 2480 the rig gives the page, so the two
        // numbers may differ without weakening the check.
        EXPECT_LE(content, static_cast<double>(gallerySize.height));
    });
}

TEST(GalleryPage, TheHeaderFollowsTheScheme) {
    inBothSchemes([](GalleryRig& rig) {
        // The icon and the word are separate items and are checked apart, so one of them cannot
        // follow the scheme without the other unnoticed.
        QObject* icon = rig.harness.find(galleryName(ID::galleryHeaderIcon));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->property("icon").toString(), rig.dark() ? "dark_mode" : "light_mode");
        EXPECT_EQ(galleryText(rig.harness.find(galleryName(ID::galleryHeaderWord))),
                  rig.dark() ? "Dark" : "Light");
    });
}

TEST(GalleryPage, SwatchesFollowTheTokenListWithTheSchemesLabels) {
    inBothSchemes([](GalleryRig& rig) {
        const auto& all = DesignSystem::Tok::all();
        // The token count is pinned here, and the lookup of swatch 26 below must find nothing.
        // With indexes 0 to 25 all found, list and page can only grow together, and a new token
        // means changing both numbers.
        ASSERT_EQ(all.size(), 26u);
        for (std::size_t i = 0; i < all.size(); ++i) {
            QObject* swatch = rig.harness.find(galleryName(ID::gallerySwatch(static_cast<int>(i))));
            ASSERT_NE(swatch, nullptr) << i;
            const auto& color = DesignSystem::Tok::color(all[i].token);
            // The expected label comes from the token at the same index, so a swatch out of order
            // fails unless its neighbour has the same label.
            EXPECT_EQ(galleryText(galleryChild(swatch, galleryName(ID::gallerySwatchValue))),
                      swatchLabel(color.rgba(rig.scheme)))
                << all[i].label;
        }
        EXPECT_EQ(rig.harness.find(galleryName(ID::gallerySwatch(26))), nullptr);
        // The labels are the scheme's own: the window colour reads differently.
        QObject* background = rig.harness.find(galleryName(ID::gallerySwatch(0)));
        // These values are written out by hand, so unlike the loop above this check does not
        // depend on swatchLabel for what it expects.
        EXPECT_EQ(galleryText(galleryChild(background, galleryName(ID::gallerySwatchValue))),
                  rig.dark() ? "#1f1f22" : "#ffffff");
    });
}

TEST(GalleryPage, ThePaletteShowsTheUserThenEightSpeakers) {
    inBothSchemes([](GalleryRig& rig) {
        struct Case {
            int slot;
            std::string initials;
            std::string label;
            QColor bar;
        };
        // Slot 0 is the user and slots 1 to 8 are the speakers. Only the user and the first and
        // last speaker are looked at closely; the missing cell 9 and the avatar count below cover
        // the extent.
        const std::vector<Case> cases = {
            {0, "ME", "Me", rig.resolved(DesignSystem::Tok::me())},
            {1, "S1", "Speaker 1", rig.resolved(DesignSystem::Tok::speaker(1))},
            {8, "S8", "Speaker 8", rig.resolved(DesignSystem::Tok::speaker(8))},
        };
        for (const Case& c : cases) {
            QObject* cell = rig.harness.find(galleryName(ID::galleryPaletteCell(c.slot)));
            ASSERT_NE(cell, nullptr) << c.slot;
            EXPECT_EQ(cell->property("initials").toString().toStdString(), c.initials);
            EXPECT_EQ(cell->property("label").toString().toStdString(), c.label);
            QObject* bar = galleryChild(cell, galleryName(ID::galleryPaletteBar));
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->property("color").value<QColor>(), c.bar) << c.slot;
        }
        // Without this the bar colours above could agree by accident: if both tokens resolved to
        // one colour, a speaker's bar in the user's colour would pass.
        EXPECT_NE(rig.resolved(DesignSystem::Tok::me()),
                  rig.resolved(DesignSystem::Tok::speaker(1)));
        EXPECT_EQ(rig.harness.find(galleryName(ID::galleryPaletteCell(9))), nullptr);
        // The user's avatar and those of eight speakers make nine.
        EXPECT_EQ(galleryCount(rig.section("palette"), QStringLiteral("SpeakerAvatar")), 9);
    });
}

TEST(GalleryPage, TypeRowsFollowTheStylesInOrderWithTheirLabels) {
    inBothSchemes([](GalleryRig& rig) {
        const auto& styles = platform::allCases<DesignSystem::TypeStyle>();
        // Works like the swatch count: 17 styles fill rows 0 to 16, and row 17 must be absent.
        ASSERT_EQ(styles.size(), 17u);
        for (std::size_t i = 0; i < styles.size(); ++i) {
            QObject* row = rig.harness.find(galleryName(ID::galleryTypeRow(static_cast<int>(i))));
            ASSERT_NE(row, nullptr) << i;
            EXPECT_EQ(galleryText(galleryChild(row, galleryName(ID::galleryTypeLabel))),
                      styleLabel(styles[i]));
            QObject* sample = galleryChild(row, galleryName(ID::galleryTypeSample));
            ASSERT_NE(sample, nullptr);
            // The row's own style, not a neighbour's.
            const QFont shown = sample->property("font").value<QFont>();
            // The wanted font is asked from the style itself, so a change to a style needs no
            // change here.
            const QFont wanted = DesignSystem::TypeStyles::font(styles[i], 1);
            EXPECT_EQ(shown.family(), wanted.family()) << styleLabel(styles[i]);
            // A QFont sized in points reports -1 as its pixel size, and one sized in pixels
            // reports -1 in points. Comparing both catches a difference in the unit as well as in
            // the size.
            EXPECT_EQ(shown.pixelSize(), wanted.pixelSize()) << styleLabel(styles[i]);
            EXPECT_DOUBLE_EQ(shown.pointSizeF(), wanted.pointSizeF()) << styleLabel(styles[i]);
            EXPECT_EQ(shown.weight(), wanted.weight()) << styleLabel(styles[i]);
        }
        EXPECT_EQ(rig.harness.find(galleryName(ID::galleryTypeRow(17))), nullptr);
        // The enum's number serves as the row index. That holds while allCases lists the styles in
        // the order of their values, starting at 0.
        QObject* strong = galleryChild(rig.harness.find(galleryName(ID::galleryTypeRow(
                                           static_cast<int>(DesignSystem::TypeStyle::bodyStrong)))),
                                       galleryName(ID::galleryTypeSample));
        // This row shows the sample person's name, and the body row below a fixed sentence, so the
        // sample text depends on the style.
        EXPECT_EQ(galleryText(strong), GalleryRules::person().name().toStdString());
        QObject* body = galleryChild(rig.harness.find(galleryName(ID::galleryTypeRow(
                                         static_cast<int>(DesignSystem::TypeStyle::body)))),
                                     galleryName(ID::galleryTypeSample));
        EXPECT_EQ(galleryText(body), "Audio stays on this computer.");
    });
}

TEST(GalleryPage, EveryButtonKindForcesEveryStateAboveTheStateNames) {
    inBothSchemes([](GalleryRig& rig) {
        const std::vector<std::string> kinds = {"primary", "secondary", "destructive",
                                                "borderless"};
        const std::vector<std::string> states = {"default", "hover", "pressed", "focused",
                                                 "disabled"};
        // Each id joins kind and state with a dot, as in "primary.hover", so the loops ask for
        // every pair by name.
        for (const std::string& kind : kinds) {
            for (const std::string& state : states) {
                QObject* button =
                    rig.harness.find(galleryName(ID::galleryButton(kind + "." + state)));
                ASSERT_NE(button, nullptr) << kind << " " << state;
                EXPECT_EQ(button->property("kind").toString().toStdString(), kind);
                EXPECT_EQ(button->property("forced").toString().toStdString(), state);
            }
        }
        // Four kinds in five states make 20, so a further button in the section would fail here
        // although the loops found all they asked for.
        EXPECT_EQ(galleryCount(rig.section("buttons"), QStringLiteral("OrvoButton")), 20);
        // The names over the columns are found by position, which ties their order to the order of
        // `states`.
        for (std::size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(galleryText(rig.harness.find(
                          galleryName(ID::galleryButtonState(static_cast<int>(i))))),
                      states[i]);
        }
        // The forced looks differ: a disabled button is faded, a focused one
        // ringed, whatever the pointer and the focus do.
        QObject* disabled = rig.harness.find(galleryName(ID::galleryButton("primary.disabled")));
        QObject* normal = rig.harness.find(galleryName(ID::galleryButton("primary.default")));
        QObject* focused = rig.harness.find(galleryName(ID::galleryButton("primary.focused")));
        // Measured against the default button and not a fixed opacity, so the amount of fading may
        // change freely.
        EXPECT_LT(disabled->property("opacity").toDouble(), normal->property("opacity").toDouble());
        EXPECT_TRUE(focused->property("showsFocusRing").toBool());
        // The default button must have no ring, or the ring on the focused one would prove nothing
        // about the forced state.
        EXPECT_FALSE(normal->property("showsFocusRing").toBool());
    });
}

TEST(GalleryPage, EverySectionHoldsItsComponents) {
    inBothSchemes([](GalleryRig& rig) {
        // The count covers the whole subtree and derived types. Components nested inside others
        // are included, so a change within a shared component can alter a number here without any
        // edit to the page.
        struct Case {
            std::string section;
            const char* type;
            int count;
        };
        const std::vector<Case> cases = {
            {"controls", "SegmentedControl", 1},
            {"controls", "OrvoToggle", 3},
            {"controls", "OrvoCheckbox", 2},
            {"controls", "OrvoCheckboxLabel", 2},
            {"controls", "OrvoRadio", 1},
            {"controls", "OrvoSearchField", 2},
            {"controls", "Chip", 2},
            {"controls", "TagView", 1},
            {"badges", "PrivacyBadge", 2},
            {"badges", "RecordingPill", 1},
            {"badges", "StatusLabel", 6},
            {"badges", "LangTag", 3},
            {"badges", "CitationChip", 2},
            {"badges", "SpeakerAvatar", 2},
            {"badges", "StatusPill", 4},
            {"badges", "ReadinessBadge", 4},
            {"badges", "SkeletonText", 1},
            {"progress", "ProgressBar", 1},
            {"progress", "IndeterminateBar", 1},
            {"progress", "PartialLineView", 1},
            {"progress", "LevelMeter", 2},
            {"progress", "LevelDot", 1},
            {"progress", "WaveformView", 1},
            {"feedback", "BannerView", 2},
            {"feedback", "ToastView", 1},
            {"feedback", "KeyTip", 1},
            {"listRows", "ListRow", 4},
            {"listRows", "OrvoCheckbox", 1},
            {"transcript", "TranscriptLineView", 3},
            {"transcript", "PartialLineView", 1},
            {"spacing", "VSeparator", 1},
            {"spacing", "ContinuousRect", 11},
            {"icons", "IconView", 24},
        };
        for (const Case& c : cases) {
            QQuickItem* holder = rig.section(c.section);
            ASSERT_NE(holder, nullptr) << c.section;
            EXPECT_EQ(galleryCount(holder, QString::fromLatin1(c.type)), c.count)
                << c.section << " " << c.type;
        }
        // The titles are compared as UTF-8 bytes, since several contain a middle dot. This list
        // also reaches the four sections the table above leaves out: colors, palette, type and
        // buttons.
        const std::vector<std::pair<std::string, std::string>> titles = {
            {"colors", "COLOR TOKENS"},
            {"palette", "SPEAKER PALETTE · ring, name label, timeline"},
            {"type", "TYPE · Inter / JetBrains Mono"},
            {"buttons", "BUTTONS · default / hover / pressed / focused / disabled"},
            {"controls", "CONTROLS"},
            {"badges", "BADGES · TAGS · CHIPS"},
            {"progress", "PROGRESS · METERS · WAVEFORM"},
            {"feedback", "FEEDBACK"},
            {"listRows", "LIST ROWS · default / hover / selected / focused"},
            {"transcript", "TRANSCRIPT LINE · bookmarked / highlighted / cited / partial"},
            {"spacing", "SPACING & RADII"},
            {"icons", "ICONS · Material Icons"},
        };
        for (const auto& [key, title] : titles) {
            QQuickItem* holder = rig.section(key);
            ASSERT_NE(holder, nullptr) << key;
            EXPECT_EQ(holder->property("title").toString().toStdString(), title);
        }
    });
}

TEST(GalleryPage, IconCellsNameTheFirstIconsInOrder) {
    inBothSchemes([](GalleryRig& rig) {
        const auto& icons = platform::allCases<Model::Icon>();
        // The page shows only the first 24 icons, so the bound is a number and not the size of the
        // enum. The enum must have at least that many values, because the index into `icons` is
        // not checked.
        for (int i = 0; i < 24; ++i) {
            QObject* cell = rig.harness.find(galleryName(ID::galleryIcon(i)));
            ASSERT_NE(cell, nullptr) << i;
            EXPECT_EQ(galleryText(galleryChild(cell, galleryName(ID::galleryIconName))),
                      std::string(platform::rawValue(icons[static_cast<std::size_t>(i)])));
        }
        EXPECT_EQ(rig.harness.find(galleryName(ID::galleryIcon(24))), nullptr);
    });
}

TEST(GalleryPage, TheTranscriptShowsTheSeventhToNinthLiveLinesAndTheWaveformEightyBars) {
    inBothSchemes([](GalleryRig& rig) {
        const auto& live = Model::SampleData::liveLines();
        struct Case {
            int index;
            bool bookmarked, highlighted, cited, playing;
        };
        // Each line shows one mark alone, so a state that leaks to a neighbour is seen; the cited
        // line is also the one playing.
        const std::vector<Case> cases = {
            {0, true, false, false, false},
            {1, false, true, false, false},
            {2, false, false, true, true},
        };
        for (const Case& c : cases) {
            QObject* view = rig.harness.find(galleryName(ID::galleryLine(c.index)));
            ASSERT_NE(view, nullptr) << c.index;
            const QVariantMap line = view->property("line").toMap();
            // The offset of 6 makes view 0 show live[6], the seventh line, and view 2 show
            // live[8], the ninth.
            EXPECT_EQ(line.value("id").toString().toStdString(),
                      live[static_cast<std::size_t>(6 + c.index)].id);
            const QVariantMap state = view->property("lineState").toMap();
            EXPECT_EQ(state.value("bookmarked").toBool(), c.bookmarked) << c.index;
            EXPECT_EQ(state.value("highlighted").toBool(), c.highlighted) << c.index;
            EXPECT_EQ(state.value("cited").toBool(), c.cited) << c.index;
            EXPECT_EQ(state.value("playing").toBool(), c.playing) << c.index;
            EXPECT_FALSE(view->property("showsActions").toBool());
        }
        QObject* waveform = rig.harness.find(galleryName(ID::galleryWaveform));
        ASSERT_NE(waveform, nullptr);
        const QVariantList bars = waveform->property("bars").toList();
        // Fatal on a mismatch, because bars 0 and 40 are read by index right after.
        ASSERT_EQ(bars.size(), 80);
        EXPECT_EQ(bars[0].toMap().value("speakerID").toString().toStdString(),
                  Model::SampleData::waveform()[0].speakerID);
        // A bar's place is its index over the count: 40 / 80 = 0.5. Dividing by the count less one
        // would give about 0.506 and fail.
        EXPECT_DOUBLE_EQ(bars[40].toMap().value("x").toDouble(), 0.5);
        EXPECT_DOUBLE_EQ(waveform->property("position").toDouble(), 0.4);
    });
}

// The page's own values, read together so that a change shows in one.
struct GalleryValues {
    int seg = 0;
    bool toggleOn = false;
    bool toggleOff = false;
    std::string idleSearch;
    std::string activeSearch;

    // The defaulted comparison covers each field, so one added later is compared without further
    // work here.
    bool operator==(const GalleryValues&) const = default;
};

// The values are filled in by position and must follow the order of the fields. A property the
// page does not have reads as 0, false or an empty string.
GalleryValues galleryValues(QObject* page) {
    return {page->property("seg").toInt(), page->property("toggleOn").toBool(),
            page->property("toggleOff").toBool(),
            page->property("idleSearch").toString().toStdString(),
            page->property("activeSearch").toString().toStdString()};
}

TEST(GalleryPage, TheLiveControlsChangeOnlyThePagesOwnValues) {
    inBothSchemes([](GalleryRig& rig) {
        // One expectation runs through the whole test. Each step changes a single field and then
        // compares all of them, so a control that touches another's value fails at that step. The
        // steps build on each other and cannot be reordered freely.
        GalleryValues expected{0, true, false, "", "e-KYC"};
        ASSERT_EQ(galleryValues(rig.page), expected);

        QQuickItem* segments = rig.harness.findItem(galleryName(ID::gallerySegments));
        ASSERT_NE(segments, nullptr);
        // Three quarters of the way across lies in the right half, where the second segment, index
        // 1, is expected.
        rig.harness.click(segments, QPointF(segments->width() * 0.75, segments->height() / 2));
        rig.harness.settle();
        expected.seg = 1;
        EXPECT_EQ(galleryValues(rig.page), expected);
        // The control's own selection is read too, which shows that page and control agree after
        // the click.
        EXPECT_EQ(segments->property("selection").toInt(), 1);

        QQuickItem* on = rig.harness.findItem(galleryName(ID::galleryToggle(0)));
        ASSERT_NE(on, nullptr);
        rig.harness.click(on);
        rig.harness.settle();
        expected.toggleOn = false;
        EXPECT_EQ(galleryValues(rig.page), expected);
        EXPECT_FALSE(on->property("isOn").toBool());

        // From the keyboard: the second switch takes Space.
        QQuickItem* off = rig.harness.findItem(galleryName(ID::galleryToggle(1)));
        ASSERT_NE(off, nullptr);
        // Focus is set directly, so the key reaches this switch without depending on the tab
        // order.
        off->forceActiveFocus(Qt::TabFocusReason);
        rig.harness.key(Qt::Key_Space);
        rig.harness.settle();
        expected.toggleOff = true;
        EXPECT_EQ(galleryValues(rig.page), expected);

        // The third is disabled and bound to a constant.
        QQuickItem* disabled = rig.harness.findItem(galleryName(ID::galleryToggle(2)));
        ASSERT_NE(disabled, nullptr);
        rig.harness.click(disabled);
        rig.harness.settle();
        // The switch must still be on after the click; `expected` is left as it was, so the page
        // must not have moved either.
        EXPECT_TRUE(disabled->property("isOn").toBool());
        EXPECT_EQ(galleryValues(rig.page), expected);

        QQuickItem* idle = rig.harness.findItem(galleryName(ID::gallerySearch("idle")));
        ASSERT_NE(idle, nullptr);
        // The click gives the field the focus, and the typed text goes to whatever has it.
        rig.harness.click(idle);
        rig.harness.type(QStringLiteral("loan"));
        rig.harness.settle();
        expected.idleSearch = "loan";
        EXPECT_EQ(galleryValues(rig.page), expected);

        QQuickItem* active = rig.harness.findItem(galleryName(ID::gallerySearch("active")));
        ASSERT_NE(active, nullptr);
        rig.harness.click(active);
        // The field already holds "e-KYC" and the click may put the cursor anywhere in it. End
        // moves it behind the text, so typing " app" gives "e-KYC app".
        rig.harness.key(Qt::Key_End);
        rig.harness.type(QStringLiteral(" app"));
        rig.harness.settle();
        expected.activeSearch = "e-KYC app";
        EXPECT_EQ(galleryValues(rig.page), expected);
    });
}

}  // namespace
}  // namespace OrvoUI::Snapshot
