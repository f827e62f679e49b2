// The summary text's primary selection on a real window system, in the
// document and in an overview card's text: the program runs on a private X
// server (scripts/web-test), where a selection made with the mouse or the
// keys is offered to a middle click at once.
// The offscreen platform has no primary selection.

#include "OrvoUI/Screens/tests/SummaryEditorTestPage.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickWindow>
#include <QRectF>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace OrvoUI::Screens {
namespace {

using testing::EditorPage;
using testing::EditorPageOptions;

// What a paste from `mode` would find.
struct Offered {
    std::string formats;
    std::string html;
    std::string text;
};

Offered offered(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    if (!data) return {};
    QStringList formats = data->formats();
    formats.sort();
    return {formats.join(QLatin1Char(' ')).toStdString(), data->html().toStdString(),
            data->text().toStdString()};
}

QPoint at(EditorPage& page, QPointF point) {
    return page.edit->mapToScene(point).toPoint();
}

// A drag with the left button over the first line, from its start.
void drag(EditorPage& page) {
    QWindow* window = page.harness.window();
    const qreal y = page.edit->property("topPadding").toReal() + 6;
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(page, {2, y}));
    for (qreal x = 12; x <= 120; x += 12) QTest::mouseMove(window, at(page, {x, y}));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(page, {120, y}));
}

// Whichever way the user selects, in the document, while it is locked and
// in a read-only text, a middle click gets what a copy of the selection
// puts on the clipboard: the structure without the editor's dark-scheme
// colours and sizes.
TEST(SummaryPrimarySelection, OffersWhatACopyWouldPutOnTheClipboard) {
    enum class Way { drag, doubleClick, shiftArrows, selectAll };
    struct Case {
        const char* name;
        Way way;
        bool primary = true;
        bool locked = false;
    };
    const Case cases[] = {
        {"a drag", Way::drag},
        {"a double click", Way::doubleClick},
        {"Shift+Right", Way::shiftArrows},
        {"Ctrl+A", Way::selectAll},
        {"a drag while locked", Way::drag, true, true},
        {"Shift+Right while locked", Way::shiftArrows, true, true},
        {"Ctrl+A in a translation", Way::selectAll, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditorPageOptions options;
        options.primary = c.primary;
        options.editable = c.primary;
        EditorPage page(options);
        ASSERT_TRUE(page.ready());
        page.view->setDark(true);
        if (c.locked) page.view->setEditable(false);
        page.setMarkdown(QStringLiteral("# Title words\n\nSome **bold** text.\n\n- one\n- two"));
        page.edit->forceActiveFocus();
        page.select(0, 0);
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        page.harness.settle();
        switch (c.way) {
            case Way::drag:
                drag(page);
                break;
            case Way::doubleClick:
                QTest::mouseDClick(page.harness.window(), Qt::LeftButton, Qt::NoModifier,
                                   at(page, {4, page.edit->property("topPadding").toReal() + 6}));
                break;
            case Way::shiftArrows:
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(page.harness.window(), Qt::Key_Right, Qt::ShiftModifier);
                break;
            case Way::selectAll:
                QTest::keyClick(page.harness.window(), Qt::Key_A, Qt::ControlModifier);
                break;
        }
        page.harness.settle();
        ASSERT_GT(page.view->selection().length, 0);
        const Offered primary = offered(QClipboard::Selection);
        EXPECT_EQ(primary.html.find("color"), std::string::npos) << primary.html;
        EXPECT_EQ(primary.html.find("font-size"), std::string::npos) << primary.html;
        EXPECT_NE(primary.html.find("<h1>"), std::string::npos) << primary.html;

        page.view->copy();
        const Offered copied = offered(QClipboard::Clipboard);
        EXPECT_EQ(primary.formats, copied.formats);
        EXPECT_EQ(primary.html, copied.html);
        EXPECT_EQ(primary.text, copied.text);
        EXPECT_FALSE(primary.text.empty());
    }
}

// The primary selection written from elsewhere (a transcript's selection,
// another program) while the summary holds a selection stays as it was.
TEST(SummaryPrimarySelection, LeavesASelectionWrittenElsewhere) {
    EditorPage page;
    ASSERT_TRUE(page.ready());
    page.setMarkdown(QStringLiteral("Some **bold** text."));
    page.edit->forceActiveFocus();
    page.select(0, 0);
    page.harness.settle();
    QTest::keyClick(page.harness.window(), Qt::Key_A, Qt::ControlModifier);
    page.harness.settle();
    ASSERT_NE(offered(QClipboard::Selection).html.find("<strong>"), std::string::npos);

    QGuiApplication::clipboard()->setText(QStringLiteral("elsewhere"), QClipboard::Selection);
    page.harness.settle();
    QTest::keyClick(page.harness.window(), Qt::Key_B, Qt::ControlModifier);
    page.harness.settle();
    EXPECT_EQ(offered(QClipboard::Selection).text, "elsewhere");
}

// An overview card's text offers a middle click what its copy puts on the
// clipboard: the plain text shown, without the marks' HTML in the dark
// scheme's colours, however the user selects.
TEST(SummaryPrimarySelection, AnOverviewTextOffersItsPlainText) {
    enum class Way { drag, doubleClick, selectAll };
    struct Case {
        const char* name;
        Way way;
        const char* offered;
    };
    const Case cases[] = {
        {"a drag", Way::drag, "Send the minutes"},
        {"a double click", Way::doubleClick, "Send"},
        {"Ctrl+A", Way::selectAll, "Send the minutes to Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Testing::QmlHarness harness;
        auto look = Testing::QmlHarness::fixedEnvironment();
        look.colorScheme = DesignSystem::ColorScheme::dark;
        harness.setEnvironment(look);
        harness.loadInline(R"qml(
            import QtQuick
            import Orvo.Screens
            Item {
                width: 600; height: 200
                InlineMarkdownText {
                    objectName: "cardText"
                    width: 500
                    markdown: "Send the **minutes** to [Ann](https://example.org/ann)"
                }
            })qml");
        QQuickItem* text = harness.findItem(QStringLiteral("cardText"));
        ASSERT_NE(text, nullptr);
        QWindow* window = harness.window();
        const qreal y = text->height() / 2;
        const auto at = [text](qreal x, qreal y) { return text->mapToScene({x, y}).toPoint(); };
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        harness.settle();
        switch (c.way) {
            case Way::drag: {
                // Back from the end of "minutes", measured in the text's own
                // layout, to the start.
                QRectF end;
                QMetaObject::invokeMethod(text, "positionToRectangle", Q_RETURN_ARG(QRectF, end),
                                          Q_ARG(int, 16));
                QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(end.x(), y));
                for (qreal x = end.x() - 10; x > 0; x -= 10) QTest::mouseMove(window, at(x, y));
                QTest::mouseMove(window, at(0, y));
                QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(0, y));
                break;
            }
            case Way::doubleClick:
                QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at(4, y));
                break;
            case Way::selectAll:
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(4, y));
                harness.settle();
                QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
                break;
        }
        harness.settle();
        ASSERT_EQ(text->property("selectedText").toString().toStdString(), c.offered);
        const Offered primary = offered(QClipboard::Selection);
        EXPECT_EQ(primary.formats, "text/plain");
        EXPECT_EQ(primary.text, c.offered);

        QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
        const Offered copied = offered(QClipboard::Clipboard);
        EXPECT_EQ(copied.formats, "text/plain");
        EXPECT_EQ(copied.text, c.offered);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The build lists the tests with no display.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    // As the offscreen harness sets them up for itself.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
