#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/IconGlyph.h"
#include "OrvoUI/DesignSystem/Icons.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTextLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <utility>

namespace OrvoUI::DesignSystem {
namespace {

using Model::Icon;

QString rawName(Icon icon) {
    return QString::fromUtf8(Model::rawValue(icon).data());
}

// The glyph the icon font's own ligature gives for a name.
quint32 ligatureGlyph(const QString& name) {
    QFont font(Fonts::icons());
    font.setPixelSize(24);
    QTextLayout layout(name, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) glyphs += run.glyphIndexes();
    return glyphs.size() == 1 ? glyphs.first() : 0;
}

TEST(IconsTable, EveryIconIsDrawnByTheFontOrAnSVG) {
    Testing::QmlHarness harness;  // the embedded fonts
    const QRawFont font(Fonts::iconFontData(), 24);
    ASSERT_TRUE(font.isValid());
    int svgs = 0;
    for (const Icon icon : Model::allCases<Icon>()) {
        const QString name = rawName(icon);
        SCOPED_TRACE(name.toStdString());
        const IconArt art = Icons::art(icon);
        ASSERT_EQ(Icons::art(name).has_value(), true);
        if (art.codepoint != 0) {
            EXPECT_TRUE(font.supportsCharacter(art.codepoint));
            // The code point is the glyph the font itself names so.
            const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(&art.codepoint, 1));
            ASSERT_EQ(glyphs.size(), 1);
            EXPECT_EQ(glyphs.first(), ligatureGlyph(name));
        } else {
            ++svgs;
            ASSERT_NE(art.svg, nullptr);
            EXPECT_TRUE(QFile::exists(Icons::svgPath(art)));
            EXPECT_TRUE(QSvgRenderer(Icons::svgPath(art)).isValid());
            // Only names the font lacks get an SVG.
            EXPECT_EQ(ligatureGlyph(name), 0u);
        }
    }
    EXPECT_GT(svgs, 0);
    EXPECT_FALSE(Icons::art(QStringLiteral("no_such_icon")).has_value());
}

// On the harness's white, every pixel is white, the tint, or a blend of the
// two (the glyph's edges); enough of them are the tint itself.
void expectTintedGlyph(const QImage& picture, const QColor& tint) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int inked = 0;
    int blank = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // How far from white towards the tint, judged by red.
            const double t = (255.0 - pixel.red()) / (255.0 - tint.red());
            ASSERT_NEAR(pixel.green(), 255 - t * (255 - tint.green()), 4) << x << "," << y;
            ASSERT_NEAR(pixel.blue(), 255 - t * (255 - tint.blue()), 4) << x << "," << y;
            if (t > 0.97) ++inked;
            if (t < 0.03) ++blank;
        }
    }
    const int area = image.width() * image.height();
    EXPECT_GT(inked, area / 20);
    EXPECT_GT(blank, area / 10);
}

TEST(IconGlyphRender, DrawsFontAndSVGIconsTinted) {
    for (const char* name : {"mic", "progress_activity"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Icons::art(QString::fromLatin1(name))->codepoint == 0,
                  std::string(name) == "progress_activity");
        Testing::QmlHarness harness;
        const QByteArray qml = QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            IconGlyph { name: ")") +
                               name + R"("; pixelSize: 48; color: "#d92d20" })";
        ASSERT_NE(harness.loadInline(qml), nullptr);
        const QImage image = harness.grab();
        ASSERT_EQ(image.size(), QSize(48, 48));
        expectTintedGlyph(image, QColor("#d92d20"));
    }
}

// An SVG icon is drawn from its outline in device pixels, as a glyph of the
// font is: in the picture the item's texture holds, and on a painter whose
// device has the ratio. At 12 points the icon's edges fall between pixels;
// at 24 and 48 device pixels they all lie on whole ones, so every pixel is
// clear or wholly the tint, and the ink is the shape's area (160 pixels at
// 24). A picture of 12 pixels enlarged keeps its blended edges.
TEST(IconGlyphRender, AnSVGIconIsDrawnAtTheDevicePixelRatio) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        IconGlyph {
            objectName: "icon"; name: "side_navigation"; pixelSize: 12; color: "#d92d20"
        })"),
              nullptr);
    auto* icon = qobject_cast<IconGlyph*>(harness.findItem(QStringLiteral("icon")));
    ASSERT_NE(icon, nullptr);
    const QColor tint("#d92d20");
    // The picture for the item's texture (painted under a scale to device
    // pixels), and what a painter on an image of that ratio draws.
    const auto drawings = [&](int ratio) {
        QImage onDevice(QSize(12, 12) * ratio, QImage::Format_ARGB32_Premultiplied);
        onDevice.setDevicePixelRatio(ratio);
        onDevice.fill(Qt::transparent);
        {
            QPainter painter(&onDevice);
            icon->paint(&painter);
        }
        return std::array{std::pair("picture", icon->picture(ratio)),
                          std::pair("painted on the device", onDevice)};
    };
    // Pixels neither clear nor the tint, and pixels wholly the tint.
    const auto count = [&](const QImage& drawn) {
        std::pair<int, int> blendedAndInked{0, 0};
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel == tint) {
                    ++blendedAndInked.second;
                } else if (pixel.alpha() != 0) {
                    ++blendedAndInked.first;
                }
            }
        }
        return blendedAndInked;
    };
    for (const auto& [way, drawn] : drawings(1)) EXPECT_GT(count(drawn).first, 0) << way;
    for (const int ratio : {2, 4}) {
        for (const auto& [way, drawn] : drawings(ratio)) {
            SCOPED_TRACE(std::string(way) + " at ratio " + std::to_string(ratio));
            ASSERT_EQ(drawn.size(), QSize(12, 12) * ratio);
            const auto [blended, inked] = count(drawn);
            EXPECT_EQ(blended, 0);
            EXPECT_EQ(inked, 160 * ratio * ratio / 4);
        }
    }
}

// The pixels of a picture on white that are not white.
int glyphInk(const QImage& picture) {
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) ink += picture.pixel(x, y) != qRgb(255, 255, 255);
    }
    return ink;
}

TEST(IconGlyphRender, EachIconAndSizeKeepsItsOwnShape) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 120; height: 40
            IconGlyph { objectName: "a"; name: "star"; pixelSize: 16; color: "black" }
            IconGlyph { objectName: "b"; x: 40; name: "mic"; pixelSize: 16; color: "black" }
            IconGlyph { objectName: "c"; x: 80; name: "star"; pixelSize: 16; color: "black" }
        })"),
              nullptr);
    const auto cell = [](const QImage& image, int at) { return image.copy(at * 40, 0, 40, 40); };
    const QImage first = harness.grab();
    EXPECT_TRUE(cell(first, 0) == cell(first, 2));
    EXPECT_FALSE(cell(first, 0) == cell(first, 1));
    // A star of another size is drawn at that size, not as the one before.
    harness.findItem("c")->setProperty("pixelSize", 20);
    const QImage second = harness.grab();
    EXPECT_FALSE(cell(second, 2) == cell(first, 2));
    EXPECT_GT(glyphInk(cell(second, 2)), glyphInk(cell(first, 2)));
}

// The icon font is loaded once and sized for each icon: at every size, a
// fractional one of the UI scale among them, an icon is the glyph a font
// loaded at that very size gives, with its outline and metrics, centred.
TEST(IconGlyphRender, EverySizeDrawsTheGlyphOfAFontLoadedAtThatSize) {
    Testing::QmlHarness harness;
    const char32_t star = Icons::art(QStringLiteral("star"))->codepoint;
    for (const qreal size : {24.0, 11.0, 13.5, 16.0, 20.25, 48.0}) {
        SCOPED_TRACE(size);
        ASSERT_NE(harness.loadInline(QByteArray(R"(
            import QtQuick
            import Orvo.DesignSystem
            IconGlyph { width: 64; height: 64; name: "star"; color: "black"; pixelSize: )") +
                                     QByteArray::number(size) + " }"),
                  nullptr);
        const QImage drawn = harness.grab().convertToFormat(QImage::Format_RGB32);

        const QRawFont font(Fonts::iconFontData(), size);
        const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(&star, 1));
        ASSERT_EQ(glyphs.size(), 1);
        const qreal advance = font.advancesForGlyphIndexes(glyphs).first().x();
        QImage expected(64, 64, QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate((64 - advance) / 2,
                              (64 - (font.ascent() + font.descent())) / 2 + font.ascent());
            painter.fillPath(font.pathForGlyph(glyphs.first()), Qt::black);
        }
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y))) > 2;
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(glyphInk(drawn), 0);
    }
}

TEST(IconGlyphRender, AnUnknownNameFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            Testing::QmlHarness harness;
            harness.loadInline(R"(
                import QtQuick
                import Orvo.DesignSystem
                IconGlyph { name: "no_such_icon" })");
        },
        "no icon is named \"no_such_icon\"");
}

TEST(IconsSingleton, AnswersQml) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        QtObject {
            property string micGlyph: Icons.glyph("mic")
            property string svgOfMarkdown: Icons.svg("markdown")
            property bool knowsNothingElse: !Icons.contains("no_such_icon")
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("micGlyph").toString(), QString(QChar(0xe029)));
    EXPECT_EQ(root->property("svgOfMarkdown").toString(), "qrc:/orvo/icons/markdown.svg");
    EXPECT_TRUE(root->property("knowsNothingElse").toBool());
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
