/*
 * Loads small QML scenes, drives them with clicks, typing and input-method events, and reads the
 * result from the parts that each control exposes as properties. In the search field, text goes
 * from the input to the owner's `query` and back through a binding, so the tests look at both
 * ends. Words still being composed stay out of that path until they are committed, and several
 * tests depend on this difference. The remaining tests measure the count badge, the popup button
 * and the slider look. Each test loads its own scene, so no state passes between them.
 */
#include "ControlTestSupport.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/OrvoColor.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

namespace OrvoUI::DesignSystem {
namespace {

// "field" is the one wired to an owner: edits go to `query`, which is bound back to its text. Its
// `identifier` becomes the object name of the inner input, which is how the tests find
// "home.search". The other fields each vary one option.
constexpr const char* fields = R"(
    import QtQuick
    import Orvo.DesignSystem
    Column {
        property string query
        padding: 6
        spacing: 8
        OrvoSearchField {
            objectName: "field"; width: 240
            text: parent.query; onTextEdited: (text) => parent.query = text
            placeholder: "Search meetings"; shortcut: "Ctrl+K"; identifier: "home.search"
        }
        OrvoSearchField { objectName: "always"; width: 240; placeholder: "Find"; shortcut: "Ctrl+F"; showsFocusRing: true }
        OrvoSearchField { objectName: "noClear"; width: 240; placeholder: "Find"; text: "abc"; showsClear: false }
        OrvoSearchField { objectName: "anonymous"; width: 240; placeholder: "Find" }
    })";

TEST(OrvoSearchFieldQml, IdleFocusedTypedAndCleared) {
    // Both schemes are run because the magnifier's colour is compared with the token as resolved
    // for the scheme. The environment is set before the scene loads.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        Testing::QmlHarness harness;
        EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        harness.setEnvironment(environment);
        QObject* root = harness.loadInline(fields);
        ASSERT_NE(root, nullptr);
        QQuickItem* field = harness.findItem("field");
        // The parts are reached through the control's properties, because they are not looked up
        // by object name.
        const auto part = [&](const char* name) {
            return field->property(name).value<QQuickItem*>();
        };
        // Read anew at each call, since the colour goes from t3 when idle to t2 when focused.
        const auto magnifier = [&] { return part("magnifier")->property("color").value<QColor>(); };
        EXPECT_EQ(magnifier(), toQColor(Tok::t3().rgba(scheme)));
        EXPECT_TRUE(part("placeholderLabel")->isVisible());
        // The input carries the same words as its accessible name, checked below, so a placeholder
        // that was not ignored would be read out twice.
        EXPECT_TRUE(controlAccessible(part("placeholderLabel"), "ignored").toBool());
        EXPECT_TRUE(part("hint")->isVisible());
        EXPECT_FALSE(part("ring")->isVisible());
        EXPECT_FALSE(field->property("active").toBool());

        QQuickItem* input = harness.findItem("home.search");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(controlAccessible(input, "name").toString(), "Search meetings");
        harness.click(input);
        EXPECT_TRUE(input->hasActiveFocus());
        EXPECT_TRUE(part("ring")->isVisible());
        EXPECT_FALSE(part("hint")->isVisible());
        EXPECT_EQ(magnifier(), toQColor(Tok::t2().rgba(scheme)));

        harness.type("q3");
        // The typed text arrives in the owner's property, which shows that the edit was reported
        // and not just kept in the input.
        EXPECT_EQ(root->property("query").toString(), "q3");
        EXPECT_FALSE(part("placeholderLabel")->isVisible());
        QQuickItem* clear = part("clearButton");
        ASSERT_TRUE(clear->isVisible());
        EXPECT_EQ(controlAccessible(clear, "name").toString(), "Clear search");
        harness.click(clear);
        EXPECT_EQ(root->property("query").toString(), "");
        // Clearing keeps the focus in the input so that typing can go on. That is also why the
        // placeholder comes back but the shortcut hint does not: the hint needs a field that is
        // both empty and unfocused.
        EXPECT_TRUE(input->hasActiveFocus());
        EXPECT_TRUE(part("placeholderLabel")->isVisible());
        EXPECT_FALSE(part("hint")->isVisible());
        input->setFocus(false);
        // Focus moves to another field, so the first one becomes truly idle and its hint can
        // return.
        harness.findItem("always")->forceActiveFocus();
        harness.settle();
        EXPECT_FALSE(field->property("active").toBool());
        EXPECT_TRUE(part("hint")->isVisible());

        QQuickItem* always = harness.findItem("always");
        EXPECT_TRUE(always->property("ring").value<QQuickItem*>()->isVisible());
        EXPECT_FALSE(always->property("hint").value<QQuickItem*>()->isVisible());
        QQuickItem* noClear = harness.findItem("noClear");
        // This field holds "abc", so the button is hidden because of showsClear and not because
        // there is nothing to clear.
        EXPECT_FALSE(noClear->property("clearButton").value<QQuickItem*>()->isVisible());
        QQuickItem* anonymous = harness.findItem("anonymous");
        // Without an `identifier` the input's object name stays empty.
        EXPECT_EQ(anonymous->property("input").value<QObject*>()->objectName(), "");
    }
}

// An input method's word as it is being composed, then as it is dropped
// (an empty pre-edit) or committed.
void compose(QQuickItem* field, const QString& preedit, const QString& commit = {}) {
    // With no commit text the event carries only the pre-edit, and an empty one ends the
    // composition without entering anything. sendEvent delivers before it returns, so the caller
    // can check the result on the next line.
    QInputMethodEvent event(preedit, {});
    if (!commit.isEmpty()) event.setCommitString(commit);
    QCoreApplication::sendEvent(field, &event);
}

TEST(FieldPlaceholderQml, AWordBeingComposedHidesThePlaceholderUntilItIsDropped) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Orvo.DesignSystem
        Column {
            width: 240
            TextInput {
                id: line; objectName: "line"; width: 240; height: 24
                FieldPlaceholder { objectName: "line.placeholder"; target: line; text: "Name" }
            }
            TextArea {
                id: area; objectName: "area"; width: 240
                FieldPlaceholder { objectName: "area.placeholder"; target: area; text: "Ask" }
            }
        })"),
              nullptr);
    // A single-line TextInput and a TextArea are different types, so the same steps are run on
    // each to show that the placeholder follows both.
    for (const char* name : {"line", "area"}) {
        SCOPED_TRACE(name);
        QQuickItem* field = harness.findItem(name);
        QQuickItem* placeholder = harness.findItem(QString::fromLatin1(name) + ".placeholder");
        ASSERT_NE(placeholder, nullptr);
        field->forceActiveFocus();
        harness.settle();
        // Focus alone leaves the placeholder up; only text or a word being composed hides it.
        EXPECT_TRUE(placeholder->isVisible());
        compose(field, QStringLiteral("tuầ"));
        // The word is in preeditText and not yet in the field's text, so a placeholder that
        // watched the text alone would be drawn over it.
        EXPECT_EQ(field->property("preeditText").toString(), "tuầ");
        EXPECT_FALSE(placeholder->isVisible()) << "the half-typed word shows alone";
        compose(field, QString());
        EXPECT_TRUE(placeholder->isVisible()) << "a dropped word gives the hint back";
        // The pre-edit ends and the word enters the text in one event, so from here the text is
        // what hides the placeholder.
        compose(field, QString(), QStringLiteral("tuần"));
        EXPECT_FALSE(placeholder->isVisible());
    }
}

TEST(OrvoSearchFieldQml, AWordBeingComposedHidesThePlaceholderAndTheClearDropsIt) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(fields);
    ASSERT_NE(root, nullptr);
    QQuickItem* field = harness.findItem("field");
    QQuickItem* input = harness.findItem("home.search");
    QQuickItem* placeholder = field->property("placeholderLabel").value<QQuickItem*>();
    harness.click(input);
    compose(input, QStringLiteral("tuầ"));
    EXPECT_FALSE(placeholder->isVisible()) << "the half-typed word shows alone";
    // A word being composed is not reported to the owner until it is committed.
    EXPECT_EQ(root->property("query").toString(), "");

    compose(input, QString(), QStringLiteral("hop "));
    compose(input, QStringLiteral("tuần"));
    // The field now shows "hop tuần", but only "hop " is committed. The clear therefore has two
    // things to remove: the text and the word in progress.
    EXPECT_EQ(root->property("query").toString(), "hop ");
    QQuickItem* clear = field->property("clearButton").value<QQuickItem*>();
    harness.click(clear);
    EXPECT_EQ(root->property("query").toString(), "");
    EXPECT_TRUE(input->hasActiveFocus());
    // Some input methods (Unikey) commit the word on the reset, after the
    // field was emptied.
    compose(input, QString(), QStringLiteral("tuần"));
    harness.settle();
    EXPECT_EQ(root->property("query").toString(), "") << "the dropped word stays dropped";
    // Checks what the input itself shows, as the owner's empty query would not reveal a word left
    // standing in the field.
    EXPECT_EQ(input->property("displayText").toString(), "");
    EXPECT_TRUE(placeholder->isVisible());

    // Composed anew, the same word is the user's.
    compose(input, QString(), QStringLiteral("hop "));
    compose(input, QStringLiteral("tuần"));
    harness.click(clear);
    // This new pre-edit tells the two cases apart. Above, the commit came straight after the clear
    // and was dropped; here a fresh composition has begun, so the same word has to be accepted.
    compose(input, QStringLiteral("t"));
    compose(input, QString(), QStringLiteral("tuần"));
    EXPECT_EQ(root->property("query").toString(), "tuần");
}

TEST(CountBadgeQml, PaddingFontAndCircle) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Row {
            CountBadge { objectName: "fifteen"; text: "3"; size: 15 }
            CountBadge { objectName: "sixteen"; text: "3"; size: 16 }
            CountBadge { objectName: "wide"; text: "1280"; size: 15 }
        })"),
              nullptr);
    QQuickItem* fifteen = harness.findItem("fifteen");
    // The font size is 0.64 of the badge's size: 15 gives 9.6 and 16 gives 10.24. The padding
    // steps from 3 to 4 between the same two sizes.
    EXPECT_DOUBLE_EQ(fifteen->property("paddingX").toReal(), 3);
    EXPECT_DOUBLE_EQ(fifteen->property("fontSize").toReal(), 9.6);
    EXPECT_DOUBLE_EQ(fifteen->width(), 15);
    EXPECT_DOUBLE_EQ(fifteen->height(), 15);
    QQuickItem* sixteen = harness.findItem("sixteen");
    EXPECT_DOUBLE_EQ(sixteen->property("paddingX").toReal(), 4);
    EXPECT_DOUBLE_EQ(sixteen->property("fontSize").toReal(), 10.24);
    EXPECT_DOUBLE_EQ(sixteen->width(), 16);
    EXPECT_DOUBLE_EQ(sixteen->height(), 16);
    // One digit leaves the badge as wide as it is high, which makes the circle. Longer text widens
    // it while the height stays at `size`.
    EXPECT_GT(harness.findItem("wide")->width(), 15);
    EXPECT_DOUBLE_EQ(harness.findItem("wide")->height(), 15);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem

namespace OrvoUI::DesignSystem {
namespace {

TEST(ControlLookQml, PopupButtonAndSliderLook) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Column {
            PopupButton { objectName: "popup"; title: "English"; fieldHeight: 24 }
            SliderLook { objectName: "empty"; fraction: 0; value: "0 %" }
            SliderLook { objectName: "full"; fraction: 1; value: "100 %" }
        })"),
              nullptr);
    QQuickItem* popup = harness.findItem("popup");
    // No icon is given, so the icon's item exists but is hidden.
    EXPECT_FALSE(popup->property("iconView").value<QQuickItem*>()->isVisible());
    EXPECT_TRUE(popup->property("titleText").value<QQuickItem*>()->isVisible());
    EXPECT_TRUE(popup->property("chevron").value<QQuickItem*>()->isVisible());
    EXPECT_DOUBLE_EQ(popup->height(), 24);
    // `end` serves as both the knob's centre and the filled width, so the two have to agree: 0
    // when empty and 140, the far end, when full.
    for (const auto& [name, end] : {std::pair{"empty", 0.0}, std::pair{"full", 140.0}}) {
        QQuickItem* slider = harness.findItem(name);
        QQuickItem* rail = slider->property("rail").value<QQuickItem*>();
        QQuickItem* knob = slider->property("knob").value<QQuickItem*>();
        // The point (8, 8) is the knob's centre, mapped into the rail's coordinates. At fraction 0
        // it lies on the rail's start, so the knob's left half hangs over the end.
        const double knobCentre = knob->mapToItem(rail, QPointF(8, 8)).x();
        EXPECT_DOUBLE_EQ(knobCentre, end) << name;
        EXPECT_DOUBLE_EQ(knob->mapToItem(rail, QPointF(8, 8)).y(), 2) << name;
        EXPECT_DOUBLE_EQ(slider->property("filled").value<QQuickItem*>()->width(), end) << name;
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
