// The sign-in sheet over the model: opening it, Cancel and Escape, closing
// on a sign-in by either route unless another sheet replaced it, the
// trigger it signs in under, and the keyboard within the card.

#include "SheetRig.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/SheetKind.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::AccountState;
using Model::SheetKind;
using Trigger = OrvoAnalytics::AnalyticsEvent::SignInTrigger;

// Opens the sheet through the model, as an AI prompt would, then shows the
// card.
QObject* openSignInSheet(SheetRig& rig, Trigger trigger = Trigger::aiPrompt) {
    // The service call fills the model's side, the navigation sheet and the trigger, and does so
    // only while signed out. A test that needs a signed-in account therefore sets it after this
    // helper.
    serviceOf(*rig.testing).signIn(trigger);
    QObject* root = rig.load(QStringLiteral("SignInSheet {}"));
    // load() opens only items named "popup" or "folderSheet", so this sheet has to be opened by
    // its own name, and drawn again for its items to be placed.
    if (QObject* sheet = rig.harness.find("signIn.sheet")) QMetaObject::invokeMethod(sheet, "open");
    rig.draw();
    return root;
}

// Asks the card itself, not the model; a sheet that was not found counts as closed.
bool signInSheetOpen(SheetRig& rig) {
    QObject* sheet = rig.harness.find("signIn.sheet");
    return sheet && sheet->property("opened").toBool();
}

// Asks the model instead of the card. The two can disagree: once another sheet has replaced this
// one, the model no longer shows sign-in while the card is still open.
bool modelShowsSignIn(SheetRig& rig) {
    const auto& sheet = navigationOf(*rig.testing).sheet.get();
    return sheet && sheet->kind == SheetKind::Kind::signIn;
}

// Leaves the focus in the password field. Callers build on that: Return then submits, and Tab
// walks start from the password.
void typeSignIn(SheetRig& rig, const QString& name, const QString& password) {
    rig.harness.click(rig.harness.findItem("signIn.sheet.username"));
    rig.harness.type(name);
    rig.harness.click(rig.harness.findItem("signIn.sheet.password"));
    rig.harness.type(password);
    rig.harness.settle();
}

TEST(SignInSheet, OpensWithTheNameFocusedAndNoRegistration) {
    SheetRig rig(false);
    ASSERT_NE(openSignInSheet(rig), nullptr);
    ASSERT_TRUE(signInSheetOpen(rig));
    EXPECT_TRUE(modelShowsSignIn(rig));
    EXPECT_TRUE(rig.harness.findItem("signIn.sheet.username")->hasActiveFocus());
    QQuickItem* mode = rig.harness.findItem("signIn.sheet.mode");
    // Either form of absence passes: a switch that was never created or one that is hidden.
    EXPECT_TRUE(mode == nullptr || !mode->isVisible());

    // While signed in, opening it does nothing.
    rig.harness.key(Qt::Key_Escape);
    rig.testing.account->setAccountState(AccountState::signedIn("Ann", "a@example.com"));
    serviceOf(*rig.testing).signIn(Trigger::settings);
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
    // The refused call asked for settings, so finding aiPrompt from the first opening shows that
    // it left the trigger alone as well as the sheet.
    EXPECT_EQ(serviceOf(*rig.testing).signInTrigger.get(), Trigger::aiPrompt);
}

TEST(SignInSheet, CancelAndEscapeCloseItAndDropThePassword) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        SheetRig rig(false);
        ASSERT_NE(openSignInSheet(rig, Trigger::settings), nullptr);
        typeSignIn(rig, "me@example.com", "typed");
        // The draft is fetched while the sheet is open, so that the check after closing reads the
        // password it holds and not just what a field displays.
        QObject* form = rig.harness.find("signIn.sheet")->property("form").value<QObject*>();
        QObject* draft = form->property("draft").value<QObject*>();
        if (escape) {
            rig.harness.key(Qt::Key_Escape);
        } else {
            rig.harness.click(rig.harness.findItem("signIn.sheet.cancel"));
        }
        rig.harness.settle();
        EXPECT_FALSE(signInSheetOpen(rig));
        EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
        EXPECT_EQ(draft->property("password").toString(), QString());
        // The trigger and the account stay as they were.
        EXPECT_EQ(serviceOf(*rig.testing).signInTrigger.get(), Trigger::settings);
        EXPECT_TRUE(rig.testing.account->signInCalls.empty());
    }
}

TEST(SignInSheet, ASignInClosesItUnlessAnotherSheetReplacedIt) {
    struct Case {
        const char* name;
        const char* password;
        bool replaced;
        // Whether the card closes. In the replaced case it stays open, since the finished sign-in
        // leaves alone a model sheet that is no longer its own.
        bool closes;
    };
    const std::vector<Case> cases = {
        {"success", "correct horse", false, true},
        {"failure", "wrong", false, false},
        {"success after another sheet replaced it", "correct horse", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig rig(false);
        // A second of virtual time keeps the attempt running past settle(), which leaves a moment
        // to replace the sheet before runAll() lets the attempt finish.
        rig.testing.account->signInSeconds = 1;
        ASSERT_NE(openSignInSheet(rig, Trigger::aiPrompt), nullptr);
        typeSignIn(rig, "me@example.com", QString::fromLatin1(c.password));
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        ASSERT_TRUE(rig.harness.findItem("signIn.sheet.progress")->isVisible());
        if (c.replaced)
            Staging::set(navigationOf(*rig.testing).sheet, SheetKind::of(SheetKind::Kind::palette));
        rig.runAll();
        EXPECT_EQ(rig.testing.account->signInCalls, std::vector<std::string>{"me@example.com"});
        if (c.replaced) {
            // Compared with the palette exactly, because modelShowsSignIn() would be false both
            // for a palette left in place and for a sheet wrongly cleared.
            EXPECT_EQ(navigationOf(*rig.testing).sheet.get(),
                      SheetKind::of(SheetKind::Kind::palette));
        } else {
            EXPECT_EQ(modelShowsSignIn(rig), !c.closes);
        }
        EXPECT_EQ(signInSheetOpen(rig), !c.closes);
        if (!c.closes && !c.replaced) {
            EXPECT_TRUE(rig.harness.findItem("signIn.sheet.error")->isVisible());
            // textOf() gives "(missing)" for an item it cannot find, so an empty text also proves
            // that the field is still there.
            EXPECT_EQ(rig.textOf("signIn.sheet.password"), QString());
            EXPECT_EQ(rig.textOf("signIn.sheet.username"), "me@example.com");
        }
    }
}

TEST(SignInSheet, SignsInUnderTheTriggerThatOpenedIt) {
    SheetRig rig(false);
    ASSERT_NE(openSignInSheet(rig, Trigger::aiPrompt), nullptr);
    // Opened again while open: only the trigger changes.
    serviceOf(*rig.testing).signIn(Trigger::settings);
    typeSignIn(rig, "me@example.com", "correct horse");
    rig.harness.click(rig.harness.findItem("signIn.sheet.submit"));
    rig.runAll();
    EXPECT_TRUE(rig.testing.account->isSignedIn());
    // The sheet was opened under aiPrompt and then asked for under settings. A single event naming
    // settings shows that the trigger is read when the sign-in completes or starts, not kept from
    // the first opening.
    EXPECT_EQ(rig.testing.analytics->texts(),
              std::vector<std::string>{"sign_in_completed(trigger=settings)"});
}

TEST(SignInSheet, AGoogleSignInClosesItToo) {
    SheetRig rig(false);
    rig.testing.account->googleOffered = true;
    rig.testing.account->googleSeconds = 1;
    // With a user named, the fake's Google attempt succeeds; the delay above lets the test see the
    // sheet still open while it waits.
    rig.testing.account->googleUser = "g@example.com";
    ASSERT_NE(openSignInSheet(rig), nullptr);
    rig.harness.click(rig.harness.findItem("signIn.sheet.google"));
    rig.harness.settle();
    EXPECT_TRUE(signInSheetOpen(rig));
    rig.runAll();
    EXPECT_TRUE(rig.testing.account->isSignedIn());
    EXPECT_FALSE(navigationOf(*rig.testing).sheet.get().has_value());
    EXPECT_FALSE(signInSheetOpen(rig));
}

TEST(SignInSheet, TabStaysWithinTheCard) {
    SheetRig rig(false);
    rig.testing.account->googleOffered = true;
    ASSERT_NE(openSignInSheet(rig), nullptr);
    // Both fields are filled so that submit is enabled, as Tab passes over a disabled button. The
    // focus starts in the password, and five Tabs lead round to it again.
    typeSignIn(rig, "me@example.com", "pw");
    for (const char* next : {"signIn.sheet.submit", "signIn.sheet.cancel", "signIn.sheet.google",
                             "signIn.sheet.username", "signIn.sheet.password"}) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(rig.harness.findItem(QString::fromLatin1(next))->hasActiveFocus()) << next;
    }
    for (const char* previous : {"signIn.sheet.username", "signIn.sheet.google",
                                 "signIn.sheet.cancel", "signIn.sheet.submit"}) {
        rig.harness.key(Qt::Key_Backtab);
        EXPECT_TRUE(rig.harness.findItem(QString::fromLatin1(previous))->hasActiveFocus())
            << previous;
    }
    // Return on the focused Cancel ends the sheet.
    rig.harness.key(Qt::Key_Tab);
    // The backward walk ended on submit, so the single Tab before this lands on Cancel.
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    EXPECT_FALSE(signInSheetOpen(rig));
}

}  // namespace
}  // namespace OrvoUI::Sheets
