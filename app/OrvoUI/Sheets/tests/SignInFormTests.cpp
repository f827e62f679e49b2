// The sign-in draft's submit rule and clearing, and the sign-in form driven
// as a user would over the kit's scripted account: what shows in each
// account state, the two modes, the Return and Tab keys, and that the
// password reaches no log line, no Qt message and no field after an attempt.

#include "SheetRig.h"

#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Sheets/SignIn/SignInDraft.h"

#include "testing/LogCapture.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>
#include <QQmlProperty>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Sheets {
namespace {

using Model::AccountState;

QString signInFormScene(const char* context, bool allowsRegistration) {
    return QStringLiteral(R"(SignInForm {
        objectName: "form"
        width: 380
        context: "%1"
        autofocus: true
        allowsRegistration: %2
        trigger: AppEnums.SignInTrigger.Settings
    })")
        .arg(QString::fromLatin1(context),
             allowsRegistration ? QStringLiteral("true") : QStringLiteral("false"));
}

SignInDraft* draftOfForm(SheetRig& rig) {
    QObject* form = rig.harness.find("form");
    return form ? qobject_cast<SignInDraft*>(form->property("draft").value<QObject*>()) : nullptr;
}

QString signInID(const char* context, const char* suffix) {
    return QStringLiteral("signIn.%1.%2")
        .arg(QString::fromLatin1(context), QString::fromLatin1(suffix));
}

QQuickItem* signInItem(SheetRig& rig, const char* context, const char* suffix) {
    return rig.harness.findItem(signInID(context, suffix));
}

bool signInShows(SheetRig& rig, const char* context, const char* suffix) {
    QQuickItem* item = signInItem(rig, context, suffix);
    return item && item->isVisible();
}

// What a field holds (what a button says).
QString fieldTextOf(SheetRig& rig, const char* context, const char* suffix) {
    QQuickItem* item = signInItem(rig, context, suffix);
    if (!item) return QStringLiteral("(missing)");
    const QVariant typed = item->property("typed");
    return typed.isValid() ? typed.toString() : item->property("text").toString();
}

// Clicks into the field and types `text` as the user would.
void typeInto(SheetRig& rig, const char* context, const char* suffix, const QString& text) {
    rig.harness.click(signInItem(rig, context, suffix));
    rig.harness.type(text);
    rig.harness.settle();
}

std::size_t signInEvents(SheetRig& rig) {
    std::size_t count = 0;
    for (const std::string& text : rig.testing.analytics->texts()) {
        if (text.starts_with("sign_in")) ++count;
    }
    return count;
}

TEST(SignInDraft, SubmitsTheTrimmedNameAndDropsThePasswordAfterEveryAttempt) {
    struct Case {
        const char* name;
        QString username;
        QString password;
        bool canSubmit;
        std::string sentName;
    };
    const std::vector<Case> cases = {
        {"empty", "", "secret", false, ""},
        {"blank name", " \t", "secret", false, ""},
        {"line breaks only", "\n\r\n", "secret", false, ""},
        {"no password", "user1", "", false, ""},
        {"padded name, blank password", " user1 ", " ", true, "user1"},
        {"plain", "user1", "secret", true, "user1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRig rig(false);
        SignInDraft draft;
        draft.setUsername(c.username);
        draft.setPassword(c.password);
        EXPECT_EQ(draft.canSubmit(), c.canSubmit);
        std::vector<std::pair<std::string, std::string>> calls;
        // Holds the attempt open until the test moves time on, so the
        // draft is seen while it waits.
        auto action = [&](std::string name, std::string password) -> QCoro::Task<void> {
            calls.emplace_back(std::move(name), std::move(password));
            co_await rig.testing.executor.sleep(1);
        };
        OrvoRuntime::spawn(draft.submit(action), "test");
        if (!c.canSubmit) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(draft.password(), c.password);
            EXPECT_FALSE(draft.submitting());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].first, c.sentName);
        EXPECT_EQ(calls[0].second, c.password.toStdString());
        EXPECT_TRUE(draft.submitting());
        // A second attempt of the same draft while the first runs is refused.
        OrvoRuntime::spawn(draft.submit(action), "test");
        EXPECT_EQ(calls.size(), 1u);
        EXPECT_EQ(draft.password(), c.password);

        rig.testing.executor.advance(1);
        rig.testing.executor.runQueued();
        EXPECT_FALSE(draft.submitting());
        EXPECT_EQ(draft.password(), QString());
        EXPECT_EQ(draft.username(), c.username);
        EXPECT_FALSE(draft.canSubmit());
    }
}

TEST(SignInDraft, EqualAssignmentsNotifyNothing) {
    SheetRig rig(false);
    SignInDraft draft;
    int names = 0;
    int passwords = 0;
    int submits = 0;
    QObject::connect(&draft, &SignInDraft::usernameChanged, [&] { ++names; });
    QObject::connect(&draft, &SignInDraft::passwordChanged, [&] { ++passwords; });
    QObject::connect(&draft, &SignInDraft::canSubmitChanged, [&] { ++submits; });
    draft.setUsername("a");
    draft.setUsername("a");
    draft.setPassword("b");
    draft.setPassword("b");
    draft.clearPassword();
    draft.clearPassword();
    EXPECT_EQ(names, 1);
    EXPECT_EQ(passwords, 2);
    EXPECT_EQ(submits, 2);
}

TEST(SignInForm, ShowsWhatEachAccountStateAllows) {
    struct State {
        const char* name;
        AccountState state;
        bool fields;
        bool error;  // with lastError set
        bool submits;
        bool offers;  // the Google block and the mode switch, when asked for
    };
    const std::vector<State> states = {
        {"unknown", AccountState::unknown(), true, true, true, true},
        {"signed out", AccountState::signedOut(), true, true, true, true},
        {"signing in", AccountState::signingIn(), false, false, false, false},
        {"signed in", AccountState::signedIn("Ann", "ann@example.com"), true, false, true, true},
    };
    for (const State& s : states) {
        for (bool google : {false, true}) {
            for (bool registration : {false, true}) {
                SCOPED_TRACE(std::string(s.name) + (google ? " google" : "") +
                             (registration ? " registration" : ""));
                SheetRig rig(false);
                rig.testing.account->googleOffered = google;
                rig.testing.account->setAccountState(s.state);
                rig.testing.account->setLastErrorText("Incorrect email or password.");
                ASSERT_NE(rig.load(signInFormScene("settings", registration)), nullptr);
                SignInDraft* draft = draftOfForm(rig);
                ASSERT_NE(draft, nullptr);
                draft->setUsername("me@example.com");
                draft->setPassword("pw");
                rig.draw();
                EXPECT_EQ(signInShows(rig, "settings", "google"), s.offers && google);
                EXPECT_EQ(signInShows(rig, "settings", "progress"), !s.fields);
                EXPECT_EQ(signInShows(rig, "settings", "username"), s.fields);
                EXPECT_EQ(signInShows(rig, "settings", "password"), s.fields);
                EXPECT_EQ(signInShows(rig, "settings", "error"), s.error);
                EXPECT_TRUE(signInShows(rig, "settings", "submit"));
                EXPECT_EQ(signInItem(rig, "settings", "submit")->isEnabled(), s.submits);
                EXPECT_EQ(signInShows(rig, "settings", "mode"), s.offers && registration);
            }
        }
    }
}

TEST(SignInForm, SwitchingModesChangesTheWordsAndKeepsWhatWasTyped) {
    SheetRig rig(false);
    ASSERT_NE(rig.load(signInFormScene("gate", true)), nullptr);
    typeInto(rig, "gate", "username", " new@example.com ");
    typeInto(rig, "gate", "password", "pw1");
    const auto captionOf = [&] {
        return signInItem(rig, "gate", "username")->property("caption").toString();
    };
    struct Mode {
        QString caption, submit, mode;
    };
    const Mode signIn{"Username or email", "Sign in", "Create account"};
    const Mode registering{"Email", "Create account", "I have an account"};
    const std::vector<Mode> modes = {signIn, registering, signIn, registering};
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const Mode& m = modes[i];
        if (i > 0) {
            rig.harness.click(signInItem(rig, "gate", "mode"));
            rig.harness.settle();
        }
        EXPECT_EQ(captionOf(), m.caption);
        EXPECT_EQ(fieldTextOf(rig, "gate", "submit"), m.submit);
        EXPECT_EQ(fieldTextOf(rig, "gate", "mode"), m.mode);
        EXPECT_EQ(fieldTextOf(rig, "gate", "username"), " new@example.com ");
        EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "pw1");
    }
    // Now registering: the account registers the trimmed address, and the
    // host's sign-in (the model's, which counts an event) is never called.
    ASSERT_EQ(fieldTextOf(rig, "gate", "submit"), "Create account");
    rig.harness.click(signInItem(rig, "gate", "submit"));
    rig.runAll();
    EXPECT_EQ(rig.testing.account->registerCalls, std::vector<std::string>{"new@example.com"});
    EXPECT_TRUE(rig.testing.account->signInCalls.empty());
    EXPECT_EQ(signInEvents(rig), 0u);
    EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "");
    EXPECT_EQ(fieldTextOf(rig, "gate", "username"), " new@example.com ");
}

TEST(SignInForm, ReturnMovesOnFromTheNameAndSubmitsOnlyAFullDraft) {
    // Return in the user name with an empty password moves to the password.
    {
        SheetRig rig(false);
        ASSERT_NE(rig.load(signInFormScene("settings", false)), nullptr);
        EXPECT_TRUE(signInItem(rig, "settings", "username")->hasActiveFocus());
        rig.harness.type("me@example.com");
        rig.harness.key(Qt::Key_Return);
        rig.harness.settle();
        EXPECT_TRUE(signInItem(rig, "settings", "password")->hasActiveFocus());
        EXPECT_TRUE(rig.testing.account->signInCalls.empty());
        // Return in the password submits.
        rig.harness.type("correct horse");
        rig.harness.key(Qt::Key_Return);
        rig.runAll();
        EXPECT_EQ(rig.testing.account->signInCalls, std::vector<std::string>{"me@example.com"});
        EXPECT_TRUE(rig.testing.account->isSignedIn());
        EXPECT_EQ(fieldTextOf(rig, "settings", "password"), "");
        EXPECT_EQ(signInEvents(rig), 1u);
    }
    // Return in the user name with a password typed submits.
    {
        SheetRig rig(false);
        ASSERT_NE(rig.load(signInFormScene("settings", false)), nullptr);
        typeInto(rig, "settings", "password", "wrong");
        typeInto(rig, "settings", "username", "me@example.com");
        rig.harness.key(Qt::Key_Return);
        rig.runAll();
        EXPECT_EQ(rig.testing.account->signInCalls, std::vector<std::string>{"me@example.com"});
        // Failed: the error shows, told as an alert, the password is gone,
        // the name stays.
        EXPECT_TRUE(signInShows(rig, "settings", "error"));
        QAccessibleInterface* alert =
            QAccessible::queryAccessibleInterface(signInItem(rig, "settings", "error"));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->role(), QAccessible::AlertMessage);
        EXPECT_FALSE(alert->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(fieldTextOf(rig, "settings", "password"), "");
        EXPECT_EQ(fieldTextOf(rig, "settings", "username"), "me@example.com");
    }
    // Return in the password with no user name, or a blank one, does nothing.
    for (const QString& name : {QString(), QStringLiteral("   ")}) {
        SheetRig rig(false);
        ASSERT_NE(rig.load(signInFormScene("settings", false)), nullptr);
        if (!name.isEmpty()) typeInto(rig, "settings", "username", name);
        typeInto(rig, "settings", "password", "correct horse");
        EXPECT_FALSE(signInItem(rig, "settings", "submit")->isEnabled());
        rig.harness.key(Qt::Key_Return);
        rig.runAll();
        EXPECT_TRUE(rig.testing.account->signInCalls.empty());
        EXPECT_EQ(fieldTextOf(rig, "settings", "password"), "correct horse");
    }
}

TEST(SignInForm, ANameTypedOutlivesTheFormForTheSessionAndThePasswordDoesNot) {
    // A host that drops the form and makes it again, as a page left and
    // come back to does: the name typed comes back, after a failed attempt
    // or none, and the password never.
    const QString hosted = QStringLiteral(R"(Loader {
        objectName: "host"
        width: 380
        sourceComponent: %1
    })")
                               .arg(signInFormScene("gate", false));
    for (bool attempt : {true, false}) {
        SCOPED_TRACE(attempt ? "after a failed attempt" : "without an attempt");
        SheetRig rig(false);
        ASSERT_NE(rig.load(hosted), nullptr);
        typeInto(rig, "gate", "username", "me@example.com");
        typeInto(rig, "gate", "password", "wrong");
        if (attempt) {
            rig.harness.key(Qt::Key_Return);
            rig.runAll();
            ASSERT_EQ(rig.testing.account->signInCalls, std::vector<std::string>{"me@example.com"});
            ASSERT_TRUE(signInShows(rig, "gate", "error"));
        }
        QObject* host = rig.harness.find("host");
        // The host drops the form, the form goes, and the host makes it again.
        const auto remake = [&] {
            host->setProperty("active", false);
            rig.harness.settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_EQ(signInItem(rig, "gate", "username"), nullptr);
            host->setProperty("active", true);
            rig.draw();
        };
        remake();
        EXPECT_EQ(fieldTextOf(rig, "gate", "username"), "me@example.com");
        EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "");
        EXPECT_EQ(draftOfForm(rig)->password(), "");
        // What is typed in the new form is what the next one starts with.
        typeInto(rig, "gate", "username", "2");
        remake();
        EXPECT_EQ(fieldTextOf(rig, "gate", "username"), "me@example.com2");
    }
    // Another session starts with nothing typed.
    SheetRig fresh(false);
    ASSERT_NE(fresh.load(hosted), nullptr);
    EXPECT_EQ(fieldTextOf(fresh, "gate", "username"), "");
}

TEST(SignInForm, TabRunsNamePasswordSubmitModeAndRound) {
    SheetRig rig(false);
    rig.testing.account->googleOffered = true;
    ASSERT_NE(rig.load(signInFormScene("gate", true)), nullptr);
    typeInto(rig, "gate", "username", "me@example.com");
    typeInto(rig, "gate", "password", "pw");
    rig.harness.click(signInItem(rig, "gate", "username"));
    for (const char* next : {"password", "submit", "mode", "google", "username"}) {
        rig.harness.key(Qt::Key_Tab);
        EXPECT_TRUE(signInItem(rig, "gate", next)->hasActiveFocus()) << next;
    }
    for (const char* previous : {"google", "mode", "submit", "password"}) {
        rig.harness.key(Qt::Key_Backtab);
        EXPECT_TRUE(signInItem(rig, "gate", previous)->hasActiveFocus()) << previous;
    }
    // Space on the focused mode switch flips the mode.
    rig.harness.key(Qt::Key_Tab);
    rig.harness.key(Qt::Key_Tab);
    ASSERT_TRUE(signInItem(rig, "gate", "mode")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    EXPECT_EQ(fieldTextOf(rig, "gate", "submit"), "Create account");
}

TEST(SignInForm, TheSigningInPanelNamesTheBrowserOnlyForGoogle) {
    SheetRig rig(false);
    rig.testing.account->googleOffered = true;
    rig.testing.account->googleSeconds = 2;
    rig.testing.account->googleUser = "g@example.com";
    rig.testing.account->signInSeconds = 2;
    ASSERT_NE(rig.load(signInFormScene("gate", true)), nullptr);
    QQuickItem* panel = nullptr;
    const auto browserLineShows = [&] {
        panel = signInItem(rig, "gate", "progress");
        for (QQuickItem* text : panel->findChildren<QQuickItem*>()) {
            if (text->property("text").toString().startsWith("Complete sign-in in your browser"))
                return text->isVisible();
        }
        return false;
    };
    typeInto(rig, "gate", "username", "me@example.com");
    typeInto(rig, "gate", "password", "correct horse");
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    ASSERT_TRUE(signInShows(rig, "gate", "progress"));
    EXPECT_FALSE(browserLineShows());
    // A password sign-in does not wait on the user: nothing to cancel.
    EXPECT_FALSE(signInShows(rig, "gate", "cancelBrowser"));
    rig.runAll();
    ASSERT_TRUE(rig.testing.account->isSignedIn());

    rig.testing.account->setAccountState(AccountState::signedOut());
    rig.harness.click(signInItem(rig, "gate", "google"));
    rig.harness.settle();
    ASSERT_TRUE(signInShows(rig, "gate", "progress"));
    EXPECT_TRUE(browserLineShows());
    EXPECT_TRUE(signInShows(rig, "gate", "cancelBrowser"));
    rig.runAll();
    EXPECT_EQ(rig.testing.account->googleCalls, 1u);
    EXPECT_TRUE(rig.testing.account->isSignedIn());
    // The draft is neither read nor cleared by Google sign-in.
    EXPECT_EQ(fieldTextOf(rig, "gate", "username"), "me@example.com");
}

// The user who closed the browser tab is not held for minutes: the waiting
// form's Cancel, reached from the keyboard, ends the attempt as a closed
// page would, and the other ways to sign in come back with what was typed.
// Counts the focus-in events an item gets: each is what Qt turns into the
// focus event a screen reader speaks.
struct FocusIns : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) ++count;
        return false;
    }
};

// Return in the password sends and both fields hide while the attempt runs,
// the keyboard leaving them; when it fails the password takes it back, and a
// screen reader tells where the keyboard is.
TEST(SignInForm, AfterAFailedAttemptTheFocusIsToldBackOnThePassword) {
    SheetRig rig(false);
    // Long enough for the fields to hide.
    rig.testing.account->signInSeconds = 2;
    ASSERT_NE(rig.load(signInFormScene("settings", true)), nullptr);
    typeInto(rig, "settings", "username", "me@example.com");
    typeInto(rig, "settings", "password", "wrong");
    QQuickItem* password = signInItem(rig, "settings", "password");
    ASSERT_TRUE(password->hasActiveFocus());
    QObject* input = password->property("field").value<QObject*>();
    ASSERT_NE(input, nullptr);
    FocusIns focusIns;
    input->installEventFilter(&focusIns);
    rig.harness.key(Qt::Key_Return);
    rig.harness.settle();
    ASSERT_EQ(rig.testing.account->state(), AccountState::signingIn());
    EXPECT_FALSE(password->isVisible());
    EXPECT_FALSE(password->hasActiveFocus());
    rig.runAll();
    ASSERT_EQ(rig.testing.account->signInCalls, std::vector<std::string>{"me@example.com"});
    EXPECT_TRUE(signInShows(rig, "settings", "error"));
    EXPECT_TRUE(password->hasActiveFocus());
    EXPECT_EQ(focusIns.count, 1);
}

TEST(SignInForm, AWaitingBrowserSignInIsCancelledFromTheKeyboard) {
    SheetRig rig(false);
    rig.testing.account->googleOffered = true;
    rig.testing.account->googleSeconds = 300;
    rig.testing.account->googleUser = "g@example.com";
    ASSERT_NE(rig.load(signInFormScene("gate", true)), nullptr);
    typeInto(rig, "gate", "username", "me@example.com");
    rig.harness.key(Qt::Key_Backtab);
    ASSERT_TRUE(signInItem(rig, "gate", "google")->hasActiveFocus());
    rig.harness.key(Qt::Key_Space);
    rig.harness.settle();
    ASSERT_EQ(rig.testing.account->state(), AccountState::signingIn());
    QQuickItem* cancel = signInItem(rig, "gate", "cancelBrowser");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_EQ(fieldTextOf(rig, "gate", "cancelBrowser"), "Cancel");
    EXPECT_EQ(QQmlProperty(cancel, QStringLiteral("Accessible.name"), qmlContext(cancel))
                  .read()
                  .toString(),
              "Cancel sign-in in the browser");
    // The Google button that had the focus is gone; the focus is on Cancel,
    // shown as keyboard focus.
    EXPECT_TRUE(cancel->hasActiveFocus());
    EXPECT_TRUE(cancel->property("visualFocus").toBool());
    rig.harness.key(Qt::Key_Return);
    rig.testing.executor.runQueued();
    rig.harness.settle();
    EXPECT_EQ(rig.testing.account->state(), AccountState::signedOut());
    EXPECT_EQ(rig.testing.account->lastSignInFailure(),
              std::optional(Model::SignInFailure::cancelled));
    EXPECT_FALSE(signInShows(rig, "gate", "cancelBrowser"));
    EXPECT_FALSE(signInShows(rig, "gate", "progress"));
    EXPECT_FALSE(signInShows(rig, "gate", "error"));
    EXPECT_TRUE(signInShows(rig, "gate", "google"));
    EXPECT_TRUE(signInItem(rig, "gate", "google")->hasActiveFocus());
    EXPECT_EQ(fieldTextOf(rig, "gate", "username"), "me@example.com");
    // Nothing is left waiting: no later sign-in comes in.
    rig.runAll();
    EXPECT_FALSE(rig.testing.account->isSignedIn());
}

// Qt's messages during a test, beside the log records; each still goes on
// to the harness's handler, which fails the test on a QML warning.
// What a screen reader gets of each field: the caption as its name, and as
// its value the typed name but never the typed password. Once an assistive
// technology runs, Qt marks a password field's accessible state as a
// password edit; the rig does that by hand, as the offscreen window has no
// assistive technology.
TEST(SignInForm, AScreenReaderHearsTheCaptionButNeverThePassword) {
    struct Field {
        const char* suffix;
        const char* caption;
        const char* typed;
        bool readable;
    };
    const std::vector<Field> fields = {
        {"username", "Username or email", "ann@example.com", true},
        {"password", "Password", "Zq7-secret-pw9", false},
    };
    SheetRig rig(false);
    ASSERT_NE(rig.load(signInFormScene("gate", false)), nullptr);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.suffix);
        typeInto(rig, "gate", f.suffix, QString::fromUtf8(f.typed));
        ASSERT_EQ(fieldTextOf(rig, "gate", f.suffix), QString::fromUtf8(f.typed));
        QObject* input = signInItem(rig, "gate", f.suffix)->property("field").value<QObject*>();
        ASSERT_NE(input, nullptr);
        QQmlProperty(input, QStringLiteral("Accessible.passwordEdit"), qmlContext(input))
            .write(!f.readable);
        rig.harness.settle();
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(input);
        ASSERT_NE(access, nullptr);
        ASSERT_NE(access->textInterface(), nullptr);
        EXPECT_EQ(access->role(), QAccessible::EditableText);
        EXPECT_EQ(access->state().passwordEdit, !f.readable);
        EXPECT_EQ(access->text(QAccessible::Name).toStdString(), f.caption);
        const QString typed = QString::fromUtf8(f.typed);
        const QString value = access->text(QAccessible::Value);
        const QString spoken =
            access->textInterface()->text(0, access->textInterface()->characterCount());
        if (f.readable) {
            EXPECT_EQ(value, typed);
            EXPECT_EQ(spoken, typed);
        } else {
            // As many dots as typed characters, and not one of them.
            const auto showsATypedCharacter = [&](const QString& heard) {
                return std::any_of(typed.begin(), typed.end(),
                                   [&](QChar c) { return heard.contains(c); });
            };
            EXPECT_EQ(value.size(), typed.size());
            EXPECT_FALSE(showsATypedCharacter(value)) << value.toStdString();
            EXPECT_FALSE(showsATypedCharacter(spoken)) << spoken.toStdString();
        }
    }
}

std::vector<QString>* signInQtMessages = nullptr;
QtMessageHandler signInPreviousHandler = nullptr;

void collectSignInQtMessage(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
    if (signInQtMessages) signInQtMessages->push_back(message);
    if (signInPreviousHandler) signInPreviousHandler(type, context, message);
}

TEST(SignInForm, ThePasswordReachesNoLogNoMessageAndNoFieldAfterwards) {
    const QString secret = QStringLiteral("Zq7-secret-pw9");
    std::vector<QString> messages;
    signInQtMessages = &messages;
    std::vector<std::string> logged;
    {
        platform::testing::LogCapture capture;
        SheetRig rig(false);
        signInPreviousHandler = qInstallMessageHandler(collectSignInQtMessage);
        rig.testing.account->googleOffered = true;
        ASSERT_NE(rig.load(signInFormScene("gate", true)), nullptr);
        // A failed sign-in.
        typeInto(rig, "gate", "username", "me@example.com");
        typeInto(rig, "gate", "password", secret);
        rig.harness.key(Qt::Key_Return);
        rig.runAll();
        EXPECT_FALSE(rig.testing.account->isSignedIn());
        EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "");
        // A Google attempt with a password typed (failing in this fake).
        typeInto(rig, "gate", "password", secret);
        rig.harness.click(signInItem(rig, "gate", "google"));
        rig.runAll();
        EXPECT_EQ(rig.testing.account->googleCalls, 1u);
        // A registration.
        rig.harness.click(signInItem(rig, "gate", "mode"));
        typeInto(rig, "gate", "password", secret.right(4));
        rig.harness.click(signInItem(rig, "gate", "submit"));
        rig.runAll();
        EXPECT_EQ(rig.testing.account->registerCalls.size(), 1u);
        EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "");
        // Typed again, then the form is hidden: the field is empty.
        rig.testing.account->setAccountState(AccountState::signedOut());
        rig.harness.settle();
        typeInto(rig, "gate", "password", secret);
        QQuickItem* form = rig.harness.findItem("form");
        form->setVisible(false);
        rig.harness.settle();
        EXPECT_EQ(fieldTextOf(rig, "gate", "password"), "");
        EXPECT_EQ(draftOfForm(rig)->password(), "");
        for (const auto& record : capture.records()) logged.push_back(record.message);
        qInstallMessageHandler(signInPreviousHandler);
        signInPreviousHandler = nullptr;
    }
    signInQtMessages = nullptr;
    for (const std::string& line : logged) {
        EXPECT_EQ(line.find(secret.toStdString()), std::string::npos) << line;
        EXPECT_EQ(line.find("Zq7"), std::string::npos) << line;
    }
    for (const QString& message : messages) {
        EXPECT_FALSE(message.contains(QStringLiteral("Zq7"))) << message.toStdString();
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
