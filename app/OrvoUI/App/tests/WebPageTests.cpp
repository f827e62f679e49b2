/*
 * Checks which page strings WebPage::open passes on to xdg-open, and how the end of a launched
 * program gets back to the caller. The first test hands in a launcher that records the command and
 * answers at once, so no browser starts. The second runs real programs through the system launcher
 * and turns the event loop until the callback has come.
 */
#include "OrvoUI/App/WebPage.h"

#include "OrvoUI/Testing/QmlHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace OrvoUI::App {
namespace {

// Finds xdg-open and runs nothing, telling what it was asked to run.
class ListingLauncher final : public ProgramLauncher {
  public:
    QString find(const QString& program) const override {
        return program == QLatin1String("xdg-open") ? QStringLiteral("/usr/bin/xdg-open")
                                                    : QString();
    }
    // Does not add to `ran`, so a page opened this way would fail the test.
    bool startDetached(const QString&, const QStringList&) override { return false; }
    void run(const QString& path, const QStringList& arguments,
             std::function<void(bool)> done) override {
        // Path and arguments go into one list, so a single comparison shows that the page is the
        // sole argument.
        ran.push_back(QStringList{path} + arguments);
        // Answers before run() returns, so the test needs no event loop.
        done(true);
    }
    std::vector<QStringList> ran;
};

TEST(WebPage, OpensOnlyWebPagesAsXdgOpensOneArgument) {
    const struct {
        const char* page;
        bool opened;
    } cases[] = {
        {"https://hub.example/kestrova/Alpha", true},
        {"http://127.0.0.1:8080/kestrova/Alpha", true},
        {"file:///etc/passwd", false},
        {"--help", false},
        {"javascript:alert(1)", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ListingLauncher launcher;
        std::optional<bool> told;
        WebPage::open(launcher, QString::fromUtf8(c.page), [&told](bool opened) { told = opened; });
        // A refusal must be told too: an empty `told` does not equal false.
        EXPECT_EQ(told, std::optional<bool>(c.opened));
        if (c.opened) {
            ASSERT_EQ(launcher.ran.size(), 1u);
            EXPECT_EQ(launcher.ran[0],
                      (QStringList{"/usr/bin/xdg-open", QString::fromUtf8(c.page)}));
        } else {
            EXPECT_TRUE(launcher.ran.empty());
        }
    }
}

// The app's own launcher follows the program to its end: xdg-open ends with
// a failure when no browser takes the page.
TEST(ProgramLauncher, RunTellsHowTheProgramEnded) {
    // processEvents() below needs an application object.
    Testing::ensureGuiApplication();
    const auto launcher = ProgramLauncher::system();
    // The last program cannot even start, which must still be told, once, as a failure.
    const struct {
        const char* what;
        QString program;
        QStringList arguments;
        bool succeeded;
    } cases[] = {
        {"exit status 0", launcher->find("true"), {}, true},
        {"exit status 1", launcher->find("false"), {}, false},
        {"exit status 3", launcher->find("sh"), {"-c", "exit 3"}, false},
        {"no such program", "/nonexistent/xdg-open", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<bool> told;
        int calls = 0;
        launcher->run(c.program, c.arguments, [&](bool succeeded) {
            told = succeeded;
            ++calls;
        });
        // Bounded, so a callback that never comes fails the test after ten seconds instead of
        // hanging it.
        QElapsedTimer waited;
        waited.start();
        while (!told && waited.elapsed() < 10'000) QCoreApplication::processEvents();
        // Whatever else the process says afterwards is not told again.
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
        EXPECT_EQ(told, std::optional<bool>(c.succeeded));
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
}  // namespace OrvoUI::App
