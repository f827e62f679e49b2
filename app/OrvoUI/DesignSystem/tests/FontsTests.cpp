#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QResource>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace OrvoUI::DesignSystem {
namespace {

TEST(Fonts, ATextIsDrawnOnlyWhenSomeFontHasEachOfItsLetters) {
    Testing::QmlHarness harness;  // the embedded fonts
    // U+0378 is unassigned and U+F0000 private; no font has either.
    const QString unassigned = QString(QChar(0x0378));
    const QString privateUse = QString::fromUcs4(U"\U000F0000", 1);
    struct Case {
        QString text;
        bool drawn;
    };
    const Case cases[] = {
        {QStringLiteral("Deutsch"), true},
        {QStringLiteral("Tiếng Việt"), true},
        {QStringLiteral("Bahasa Indonesia"), true},
        {unassigned, false},
        {privateUse, false},
        {QStringLiteral("Deutsch ") + privateUse, false},
        {privateUse + QStringLiteral(" Deutsch"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fonts::draws(c.text), c.drawn) << c.text.toStdString();
        // Asked again, from what was found the first time.
        EXPECT_EQ(Fonts::draws(c.text), c.drawn) << c.text.toStdString();
    }
}

TEST(Fonts, TheEmbeddedFontsAreReadInPlace) {
    // A compressed font would be copied out of the program onto the heap,
    // megabytes of memory for the life of the app.
    int fonts = 0;
    for (QDirIterator files(QStringLiteral(":/orvo/fonts"), QDir::Files); files.hasNext();
         ++fonts) {
        const QResource font(files.next());
        EXPECT_EQ(font.compressionAlgorithm(), QResource::NoCompression)
            << font.fileName().toStdString();
    }
    EXPECT_EQ(fonts, 8);
    const QResource icons(QStringLiteral(":/orvo/fonts/MaterialIcons-Regular.ttf"));
    EXPECT_EQ(static_cast<const void*>(Fonts::iconFontData().constData()),
              static_cast<const void*>(icons.data()));
}

// A suite of its own, so that its process registers the fonts as the app
// does: begun on their own thread, then waited for before the first text.
TEST(FontsRegisteredAside, TheMainThreadFindsEveryEmbeddedFamilyOnceInstalled) {
    Testing::ensureGuiApplication();
    Fonts::startInstalling();
    Fonts::startInstalling();  // once a process; a second call starts nothing
    Fonts::install();
    // Looked up on this thread first, as a Text item looks its font up: a
    // family asked for before it was registered would come out a stand-in.
    for (const QString& family : {Fonts::mono(), Fonts::icons(), Fonts::sans()})
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family) << family.toStdString();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : {Fonts::sans(), Fonts::mono(), Fonts::icons()})
        EXPECT_TRUE(families.contains(family)) << family.toStdString();
    EXPECT_EQ(QGuiApplication::font().family(), Fonts::sans());
    EXPECT_TRUE(Fonts::draws(QStringLiteral("Tiếng Việt")));
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
