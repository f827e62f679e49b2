#include "OrvoUI/DesignSystem/Fonts.h"

#include "OrvoRuntime/BeginAhead.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QResource>
#include <QScreen>
#include <QTextLayout>

#include <cassert>
#include <future>
#include <mutex>

namespace OrvoUI::DesignSystem {

namespace {

// Where the build embeds the font files (see CMakeLists.txt).
const QString fontFolder = QStringLiteral(":/orvo/fonts");

// The font's bytes where the program holds them: the build embeds the fonts
// uncompressed, so the font engines read the program's own pages and no
// copy of several megabytes lives on the heap.
QByteArray embeddedFont(const QString& path) {
    const QResource resource(path);
    assert(resource.isValid() && "an embedded font is missing from the program");
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        return resource.uncompressedData();
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   static_cast<qsizetype>(resource.size()));
}

// The font database is shared by the threads under a lock of its own; only
// the font engines made from it are kept per thread.
void registerEmbeddedFonts() {
    QDirIterator files(fontFolder, QDir::Files);
    while (files.hasNext()) {
        [[maybe_unused]] const int id =
            QFontDatabase::addApplicationFontFromData(embeddedFont(files.next()));
        assert(id >= 0 && "an embedded font could not be loaded");
    }
    // The system's fonts are listed once for the process on their first use;
    // asking for the families lists them here rather than at the first text.
    QFontDatabase::families();
}

std::once_flag registrationStarted;
std::future<void> registration;

}  // namespace

void Fonts::startInstalling() {
    assert(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           "fonts need a QGuiApplication");
    // Without a thread to spare install() registers them itself.
    std::call_once(registrationStarted,
                   [] { registration = OrvoRuntime::beginAhead(registerEmbeddedFonts); });
}

void Fonts::install() {
    assert(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           "fonts need a QGuiApplication");
    static std::once_flag once;
    std::call_once(once, [] {
        // One not begun by now is made here, on this thread, and none begins
        // later.
        std::call_once(registrationStarted, [] {});
        if (registration.valid()) {
            registration.get();
        } else {
            registerEmbeddedFonts();
        }
        QFont font(sans());
        font.setStyleStrategy(QFont::PreferAntialias);
        QGuiApplication::setFont(font);
    });
}

void Fonts::prepare(const QList<QFont>& fonts, const std::function<void()>& between) {
    static const QString common =
        QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789 .,:-");
    for (const QFont& font : fonts) {
        QTextLayout layout(common, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        if (between) between();
    }
}

Fonts* Fonts::create(QQmlEngine*, QJSEngine*) {
    install();
    return new Fonts;
}

const QByteArray& Fonts::iconFontData() {
    static const QByteArray data = embeddedFont(fontFolder + "/MaterialIcons-Regular.ttf");
    return data;
}

bool Fonts::draws(const QString& text) {
    // Without a GUI there are no fonts to ask and nothing is drawn.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(text); found != known.cend()) return *found;
    install();
    const QFont font(sans());
    // A script no installed font has at all is drawn by a stand-in engine
    // of boxes, which the layout below cannot tell apart.
    const QFontMetricsF metrics(font);
    bool drawn = true;
    for (const char32_t letter : text.toUcs4())
        drawn = drawn && (QChar::isSpace(letter) || metrics.inFontUcs4(letter));
    // Laid out as a Text item lays it out: a letter no font of the chain
    // has comes out as glyph 0, the box.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        drawn = drawn && !run.glyphIndexes().contains(0);
    known.insert(text, drawn);
    return drawn;
}

qreal Fonts::pointsForPixels(qreal pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96;
    return pixels * 72 / dpi;
}

}  // namespace OrvoUI::DesignSystem
