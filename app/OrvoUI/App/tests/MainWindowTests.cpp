#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/App/Window/TypesAhead.h"
#include "OrvoUI/DesignSystem/BrandImages.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDeadlineTimer>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace OrvoUI::App {
namespace {

TEST(MainWindow, OpensDecoratedByTheDesktopAt1200By780AndCloses) {
    Testing::QmlHarness harness;
    QQuickWindow* opened = openMainWindow(harness.engine());
    ASSERT_NE(opened, nullptr);
    harness.settle();
    auto* main = qobject_cast<QQuickWindow*>(harness.find(QStringLiteral("main")));
    ASSERT_EQ(main, opened);
    EXPECT_EQ(main->size(), QSize(1200, 780));
    EXPECT_TRUE(main->isVisible());
    // The window manager draws the title bar and its buttons.
    EXPECT_FALSE(main->flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(main->flags() & Qt::WindowType_Mask, Qt::Window);
    EXPECT_EQ(main->title(), "Orvo");
    EXPECT_EQ(main->color(), QColor("#ffffff"));
    // The window's own views read its size through its layout context; in
    // class m the root view's rail leaves the rest to the content.
    const Model::LayoutContext layout = DesignSystem::WindowLayout::context(main);
    EXPECT_EQ(layout, Model::LayoutContext(Model::LayoutSize{1200, 780}, 1200 - 64));
    EXPECT_EQ(layout.sizeClass, Model::SizeClass::m);
    main->close();
    harness.settle();
    EXPECT_FALSE(main->isVisible());
}

TEST(MainWindow, ShowsTheBrandMarkAsItsIcon) {
    Testing::QmlHarness harness;
    QQuickWindow* opened = openMainWindow(harness.engine());
    ASSERT_NE(opened, nullptr);
    const QIcon icon = opened->icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.cacheKey(), DesignSystem::BrandImages::mark().icon().cacheKey());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({{64, 64}, {128, 128}, {192, 192}}));
    opened->close();
    harness.settle();
}

TEST(MainWindow, OpensFromTheFileCompiledAheadAndItsEngineMayGoFirst) {
    auto harness = std::make_unique<Testing::QmlHarness>();
    TypesAhead ahead(harness->engine(), {}, {mainWindowFile()});
    // Still being compiled on the engine's loading thread: the window's
    // own load waits for it instead of finding nothing.
    QQuickWindow* opened = openMainWindow(harness->engine());
    ASSERT_NE(opened, nullptr);
    opened->close();
    harness->settle();
    harness.reset();
    // The files went with their engine; nothing is deleted twice.
    ahead.release();
}

// A module that is not there (not installed, or misnamed) fails only the
// import ahead: it is reported, and the files' own loads go on as without it.
TEST(MainWindow, AModuleThatDoesNotImportAheadIsReportedAndTheWindowStillOpens) {
    Testing::QmlHarness harness;
    TypesAhead ahead(harness.engine(),
                     {QStringLiteral("QtQuick"), QStringLiteral("Orvo.NoSuchModule")},
                     {mainWindowFile()});
    EXPECT_NE(ahead.importError().indexOf(QStringLiteral("Orvo.NoSuchModule")), -1)
        << ahead.importError().toStdString();
    QQuickWindow* opened = openMainWindow(harness.engine());
    ASSERT_NE(opened, nullptr);
    opened->close();
    harness.settle();
    ahead.release();
}

// A main thread that is busy while the files are compiled ahead keeps the
// loading thread going by serving it: without an event loop that thread
// waits for each imported module's set-up, and the files are never ready.
TEST(MainWindow, TheFilesCompiledAheadGetReadyWhileTheMainThreadOnlyServesTheirThread) {
    Testing::QmlHarness harness;
    TypesAhead ahead(harness.engine(), {}, {mainWindowFile()});
    QQmlComponent window(&harness.engine(), mainWindowFile(), QQmlComponent::Asynchronous);
    QDeadlineTimer deadline(std::chrono::seconds(20));
    while (window.isLoading() && !deadline.hasExpired()) {
        ahead.serve();
        QThread::msleep(1);
    }
    EXPECT_TRUE(window.isReady()) << window.errorString().toStdString();
    ahead.release();
}

}  // namespace
}  // namespace OrvoUI::App
