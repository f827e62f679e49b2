#include "OrvoUI/App/ScreenModels/WebSummaryPreview.h"

#include "Error/Error.h"
#include "Files/Files.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/WebSummaryView.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace OrvoUI::App::WebSummaryPreview {
namespace {

using DesignSystem::ColorScheme;

// The script's answer arrives later through a callback, so measure() clears measuredDone first and
// the caller waits for it to turn true; -1 marks an answer that is no number. Navigation is held
// to data: addresses, the form in which loadHtml brings in the page, so a link or redirect to
// elsewhere is rejected.
constexpr auto windowQml = R"QML(
import QtQuick
import QtQuick.Window
import QtWebEngine

Window {
    id: window
    property real measured: -1
    property bool measuredDone: false
    property alias web: web
    function measure() {
        window.measuredDone = false
        web.runJavaScript("document.documentElement.scrollHeight", function (h) {
            window.measured = typeof h === "number" ? h : -1
            window.measuredDone = true
        })
    }
    flags: Qt.FramelessWindowHint | Qt.WindowDoesNotAcceptFocus
    WebEngineView {
        id: web
        anchors.fill: parent
        backgroundColor: "transparent"
        profile: WebEngineProfile { offTheRecord: true }
        settings.javascriptCanOpenWindows: false
        settings.localStorageEnabled: false
        settings.pluginsEnabled: false
        settings.showScrollBars: false
        onNavigationRequested: request => {
            if (request.url.toString().substring(0, 5) !== "data:")
                request.reject()
        }
    }
}
)QML";

// Lets the event loop run for this long; the page loads and draws meanwhile.
void pause(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // processEvents returns as soon as nothing is pending, so one call would not fill the time;
    // the loop goes on until the clock has run out.
    while (clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool hasDisplay() {
    const QString platform = QGuiApplication::platformName();
    // The name is empty while no QGuiApplication exists, which counts as no display, as do the two
    // platforms without a screen.
    return !platform.isEmpty() && platform != QStringLiteral("offscreen") &&
           platform != QStringLiteral("minimal");
}

std::optional<std::string> readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file gives an empty string, not nullopt: copying nothing sets the fail bit on
    // `text` alone, which is not consulted.
    if (in.bad()) return std::nullopt;
    return text.str();
}

QQmlEngine& previewEngine() {
    // Created once and never deleted, so it is not torn down among the static objects after the
    // application object has gone.
    static QQmlEngine* engine = new QQmlEngine();
    return *engine;
}

DesignSystem::WebSummaryView::PageInput pageInput(const std::string& html, bool dark) {
    DesignSystem::WebSummaryView::PageInput input;
    input.summary.version = 2;
    input.summary.html = html;
    const std::vector<std::string> cited = citedLines(html);
    for (const std::string& id : cited) {
        // Each cited id is allowed and gets itself as its label, so every citation in the page has
        // something to show.
        input.allowedLines.insert(id);
        input.labels[id] = id;
        input.quotes[id] = std::string(sampleQuote);
    }
    // sampleFacts goes by position, so sorting makes the facts depend on which ids are cited and
    // not on their order in the page.
    std::vector<std::string> sorted = cited;
    std::sort(sorted.begin(), sorted.end());
    input.facts = sampleFacts(sorted);
    input.dark = dark;
    // The picture is a single frame, so nothing in the page should be halfway through a movement.
    input.animate = false;
    return input;
}

}  // namespace

std::vector<std::filesystem::path> sources(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that is missing or cannot be opened counts as one without sources.
    if (error) return out;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".html") continue;
        // Names with these endings are not taken as sources: "a.html" is listed, "a-dark.html" is
        // not.
        if (name.ends_with("-light.html") || name.ends_with("-dark.html")) continue;
        out.push_back(entry.path());
    }
    // Directory order is unspecified; sorting by name makes runs go through the files in the same
    // order.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return out;
}

// Ids come in order of first appearance, each once: values p3, p1, p3 give p3, p1. A value without
// a closing quote ends the search.
std::vector<std::string> citedLines(std::string_view html) {
    constexpr std::string_view marker = "data-line=\"";
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (std::size_t at = html.find(marker); at != std::string_view::npos;
         at = html.find(marker, at)) {
        at += marker.size();
        const std::size_t end = html.find('"', at);
        if (end == std::string_view::npos) break;
        std::string id(html.substr(at, end - at));
        // An empty value names no line; taking the next quoted text instead
        // would cite whatever attribute follows.
        if (!id.empty() && seen.insert(id).second) out.push_back(std::move(id));
        // Goes on from the closing quote, so the value just read is not searched again.
        at = end;
    }
    return out;
}

// Measures an invented meeting of 120 lines over 2400 seconds, the same on every run. Only the
// number of cited ids matters here, not their text.
std::optional<Model::MeetingFacts> sampleFacts(const std::vector<std::string>& cited) {
    static constexpr const char* speakers[] = {"me", "s1", "s2", "s1", "s3", "me", "s4", "s1"};
    std::vector<Model::TranscriptLine> lines;
    lines.reserve(120);
    for (int i = 0; i < 120; ++i) {
        Model::TranscriptLine line;
        line.id = "p" + std::to_string(i);
        line.time = "00:00:00";
        // The i / 5 term shifts the pattern every five lines, so speakers do not simply repeat in
        // eights: i = 0 gives index 0, i = 4 gives 28 % 8 = 4, and i = 5 gives 36 % 8 = 4 again.
        line.speakerID = speakers[(7 * i + i / 5) % 8];
        line.language = Model::LineLanguage::en;
        line.text = "words";
        line.startSeconds = 20.0 * i;
        // Lines last 6 to 17 seconds and start 20 apart, so they never overlap; the last runs from
        // 2380 to 2397, inside the meeting's length.
        line.endSeconds = 20.0 * i + ((13 * i) % 12) + 6;
        lines.push_back(std::move(line));
    }
    std::vector<std::string> mapped;
    // Spreads the citations over the meeting: p3, p20, p37 and so on, with the eighth wrapping
    // from 122 to p2. As 17 and 120 share no factor, the first 120 land on different lines.
    for (std::size_t k = 0; k < cited.size(); ++k)
        mapped.push_back("p" + std::to_string((3 + 17 * k) % 120));
    return Model::MeetingFacts::measure(lines, 2400.0, mapped, [](const std::string& key) {
        return std::pair<std::string, std::int64_t>(
            Model::SpeakerKeys::defaultName(key).value_or(key), Model::SpeakerKeys::slot(key));
    });
}

std::string document(const std::string& html, bool dark) {
    return DesignSystem::WebSummaryView::page(pageInput(html, dark));
}

int pageHeight(const QVariant& scrollHeight) {
    bool ok = false;
    const double value = scrollHeight.toDouble(&ok);
    // 800 stands in for a height that is missing, not finite or negative. Other values are held to
    // 200 to 6000 and cut to whole pixels, so 0 gives 200 and 1234.6 gives 1234.
    if (!ok || !std::isfinite(value) || value < 0) return 800;
    return static_cast<int>(std::clamp(value, 200.0, 6000.0));
}

bool render(const std::string& document, double width, bool dark,
            const std::filesystem::path& target) {
    QQmlComponent component(&previewEngine());
    component.setData(QByteArray(windowQml), QUrl(QStringLiteral("qrc:/OrvoPreview.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    // Also reached when the QML could not be created, for then `root` is null and the cast gives
    // null.
    if (!window) return false;
    QObject* web = window->property("web").value<QObject*>();
    const QColor background =
        DesignSystem::toQColor(DesignSystem::Tok::color(DesignSystem::Token::win)
                                   .rgba(dark ? ColorScheme::dark : ColorScheme::light));
    // Rounded to whole pixels and at least 1, so a zero or negative width still gives a window.
    const int pixels = std::max(1, static_cast<int>(std::lround(width)));
    window->setColor(background);
    // Mapped, so the engine draws, but where no screen shows it. A page's
    // scroll height is never below its viewport's, so the viewport starts at
    // the least height a preview has.
    window->setGeometry(-20000, -20000, pixels, 200);
    window->setVisible(true);
    // Called by name because the view is known here only as a QObject.
    QMetaObject::invokeMethod(web, "loadHtml", Q_ARG(QString, QString::fromStdString(document)),
                              Q_ARG(QUrl, QUrl()));
    // Loading starts a moment after the call (later still while the engine
    // starts up), so "not loading" alone does not mean loaded.
    const auto loaded = [web] {
        return !web->property("loading").toBool() && web->property("loadProgress").toInt() == 100 &&
               web->property("url").toUrl().scheme() == QStringLiteral("data");
    };
    // Polls for about 3 seconds at most, then goes on whether or not the page reports itself
    // loaded; the further 150 ms leave time for drawing.
    for (int i = 0; i < 60 && !loaded(); ++i) pause(50);
    pause(150);

    QMetaObject::invokeMethod(window, "measure");
    QElapsedTimer clock;
    clock.start();
    // The callback can only run while events are processed. After 3 seconds without an answer the
    // height falls back to 800.
    while (!window->property("measuredDone").toBool() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double measured = window->property("measured").toDouble();
    const int height =
        window->property("measuredDone").toBool() && measured >= 0 ? pageHeight(measured) : 800;
    window->resize(pixels, height);
    pause(120);
    // Another frame at the new size before the grab.
    pause(200);

    const QImage shot = window->grabWindow();
    if (shot.isNull()) return false;
    QImage flat(shot.size(), QImage::Format_ARGB32);
    // Both images need the same pixel ratio, or the painter would scale the shot: one taken at
    // ratio 2 would cover only a quarter of a picture at ratio 1.
    flat.setDevicePixelRatio(shot.devicePixelRatio());
    flat.fill(background);
    {
        // The page's view is transparent, so the shot is laid over the theme's window colour. The
        // block ends the painter before the image is saved.
        QPainter painter(&flat);
        painter.drawImage(QPointF(0, 0), shot);
    }
    window->setVisible(false);
    // Whole or not at all: a full disk must not leave a cut picture in the
    // place of the one an earlier run drew.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !flat.save(&buffer, "PNG")) return false;
    try {
        // Only a FileError becomes false; any other exception passes through to the caller.
        platform::files::writeAtomically(target, std::string_view(png.constData(), png.size()),
                                         {.mode = 0644, .beforeRename = {}});
    } catch (const platform::files::FileError&) {
        return false;
    }
    return true;
}

// Gives the written pictures, light before dark for each source. A failure throws partway, and
// pictures already written stay on disk.
std::vector<std::filesystem::path> renderAll(const std::filesystem::path& folder, double width) {
    if (!hasDisplay()) throw platform::Error("web preview without a display", "no display");
    std::vector<std::filesystem::path> written;
    for (const std::filesystem::path& source : sources(folder)) {
        const auto html = readText(source);
        // A source that cannot be read is passed over, unlike a picture that cannot be written.
        if (!html) continue;
        std::string base = source.filename().string();
        // `sources` lists only names ending in .html, so the cut cannot run below zero:
        // "team.html" becomes "team", then "team-light.png" and "team-dark.png".
        base.resize(base.size() - std::string_view(".html").size());
        for (const bool dark : {false, true}) {
            const std::filesystem::path target =
                source.parent_path() / (base + (dark ? "-dark.png" : "-light.png"));
            // Told, not skipped: a run that wrote fewer pictures than it
            // was asked for has failed.
            if (!render(document(*html, dark), width, dark, target))
                throw platform::Error("web preview not written: " + target.string(),
                                      "could not write " + target.string());
            written.push_back(target);
        }
    }
    return written;
}

}  // namespace OrvoUI::App::WebSummaryPreview
