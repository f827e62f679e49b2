/*
 * Gives the snapshot tests one Qt application, a probe scene with known colours, a warning
 * collector and readers for the images written. The application has to exist before a scene is
 * rendered, and its environment is set before Qt starts. A guard redirects Qt's process-wide
 * message handler into a list for as long as it lives, through the two file-level pointers below.
 * The readers take plain bytes or an image and report facts that a test can compare.
 */
#include "SnapshotTesting.h"

#include "OrvoUI/App/QmlModules.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

ORVO_IMPORT_QML_MODULES()

namespace OrvoUI::Snapshot::Testing {

namespace {

// Qt's message handler is a plain function with no user data, so the guard and the handler meet in
// these two pointers. `collected` is null while no guard lives.
std::vector<std::string>* collected = nullptr;
QtMessageHandler previousHandler = nullptr;

// The engines of the views print their warnings through Qt's default
// category, so every warning counts.
// The text engine's notice that no installed font shapes a script (the
// language picker names Hindi in Devanagari, which no font here covers) says
// nothing of the views.
bool isFontCoverageNotice(const QString& text) {
    return text.trimmed().startsWith(QLatin1String("OpenType support missing for"));
}

// Messages are passed on to the earlier handler whether collected or not, so a guard doesn't
// silence the test log.
void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (collected && type != QtDebugMsg && type != QtInfoMsg && !isFontCoverageNotice(text))
        collected->push_back(text.toStdString());
    if (previousHandler) previousHandler(type, context, text);
}

// Indexed by the size class's raw value and kept in step with `classColors` in the probe QML:
// index 1 is qRgb(255, 160, 0) here and "#ffa000" there. Change both together.
const std::vector<QRgb> classColors = {qRgb(255, 0, 0), qRgb(255, 160, 0), qRgb(0, 0, 255),
                                       qRgb(160, 0, 255), qRgb(0, 160, 160)};

}  // namespace

void ensureSnapshotApplication() {
    if (QCoreApplication::instance()) return;
    // Drawn with the fonts the project installs, whatever other fonts the
    // machine has; a configuration the caller set stays.
    ::setenv("FONTCONFIG_FILE", ORVO_APP_SOURCE_DIR "/../tests/snapshots/fonts.conf", 0);
    SnapshotRenderer::prepareProcess();
    // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these are
    // static rather than locals of this call.
    static int argc = 1;
    static char name[] = "orvo-snapshot-test";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: Qt cannot start a second one.
    new QGuiApplication(argc, argv);
}

QByteArray probeSceneQml() {
    return R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            id: scene
            color: Tok.win
            readonly property var classColors: ["#ff0000", "#ffa000", "#0000ff", "#a000ff", "#00a0a0"]
            Row {
                Rectangle {
                    width: 20; height: 20
                    color: scene.classColors[WindowLayout.context.sizeClass]
                }
                Rectangle {
                    width: 20; height: 20
                    color: Environment.staticMotion ? "#00ff00" : "#ff00ff"
                }
            }
            Text {
                x: 40; y: 60
                textFormat: Text.PlainText
                text: "Requirement workshop, 13 Oct 2026"
                color: Tok.t1
                font.pixelSize: 28
            }
            Rectangle {
                x: 40; y: 120; width: scene.width / 2; height: 160; radius: 12
                color: Tok.surface
                border.color: Tok.border
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: "Card"
                    color: Tok.t2
                }
            }
        })";
}

SnapshotScene probeScene(std::string name, std::optional<Model::LayoutSize> fixedSize) {
    return SnapshotScene{std::move(name), fixedSize, [] {
                             return SnapshotView(
                                 probeSceneQml(),
                                 QUrl(QStringLiteral("file:///orvo-test/Probe.qml")));
                         }};
}

// A raw value outside the five colours makes `at` throw instead of reading past the list.
QRgb classProbeColor(Model::SizeClass sizeClass) {
    return classColors.at(static_cast<std::size_t>(Model::rawValue(sizeClass)));
}

// The list exists before the handler is installed, so the first message already has a place to go.
// Guards must not overlap, since they would share the same two pointers.
QmlWarningGuard::QmlWarningGuard() {
    collected = new std::vector<std::string>;
    previousHandler = qInstallMessageHandler(collectWarnings);
}

QmlWarningGuard::~QmlWarningGuard() {
    // The old handler goes back first, so no later message is sent to the list deleted below.
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
    delete collected;
    collected = nullptr;
}

// The reference is good only while the guard lives.
const std::vector<std::string>& QmlWarningGuard::warnings() const {
    return *collected;
}

PngHeader readPngHeader(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngHeader header;
    // 29 bytes are the 8 of the signature, 4 of chunk length, 4 of chunk type and the 13 of IHDR
    // data. The size is tested first, so the comparisons stay within the buffer. On failure the
    // header keeps `valid` false and its zeros.
    if (png.size() < 29 || std::memcmp(png.data(), signature, 8) != 0 ||
        std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return header;
    // PNG stores numbers with the high byte first: 00 00 05 00 reads as 5 * 256 = 1280.
    const auto be32 = [&](std::size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 |
               int(png[at + 3]);
    };
    header.valid = true;
    header.width = be32(16);
    header.height = be32(20);
    header.bitDepth = png[24];
    header.colorType = png[25];
    return header;
}

// A file that can't be opened gives an empty vector, which `readPngHeader` then reports as not
// valid.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PixelStats pixelStats(const QImage& image) {
    // One 32-bit format lets each scan line be read as QRgb, whatever the format of the input.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    double squares = 0;
    const double count = double(rgb.width()) * rgb.height();
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const double luminance =
                0.2126 * qRed(line[x]) + 0.7152 * qGreen(line[x]) + 0.0722 * qBlue(line[x]);
            sum += luminance;
            squares += luminance * luminance;
        }
    }
    // Variance is the mean of the squares less the square of the mean. Half black and half white
    // gives mean 127.5 and variance 32512.5 - 16256.25 = 16256.25; a single flat colour gives
    // about 0. An image with no pixels gives 0 for both instead of dividing by zero.
    const double mean = count > 0 ? sum / count : 0;
    return {mean, count > 0 ? squares / count - mean * mean : 0};
}

// Keeps the order of `files` and drops the directories.
std::vector<std::string> fileNames(const SnapshotRenderer::Files& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.filename().string());
    return names;
}

}  // namespace OrvoUI::Snapshot::Testing
