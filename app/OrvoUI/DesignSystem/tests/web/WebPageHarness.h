#pragma once
// One Qt WebEngine page, shown on the test's X server, that the page script
// tests load shell documents into. A script injected at document creation
// records every posted message and replaces the page's timers with ones the
// test fires by their delay, so no test waits for a timer to run out.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace OrvoUI::DesignSystem::testing {

class WebPageHarness {
  public:
    // The program's one page; its engine starts once for all tests.
    static WebPageHarness& shared();
    // Closes the shared page, if one was made, before the application ends.
    static void shutdown();

    // Loads the document and waits until it has finished loading.
    void load(const std::string& document);
    // Runs the script in the page and returns its value.
    QVariant js(const QString& script);
    // What the page posted since it was loaded, oldest first.
    QJsonArray messages();
    // Runs the page's pending timers of this delay; returns how many ran.
    int fireTimers(int delay);
    // Lets the engine work until `done` holds or the guard time passes.
    bool waitFor(const std::function<bool()>& done, int guardMilliseconds = 10000);

    ~WebPageHarness();

  private:
    WebPageHarness();
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
    std::unique_ptr<QWebEngineView> view_;
};

}  // namespace OrvoUI::DesignSystem::testing
