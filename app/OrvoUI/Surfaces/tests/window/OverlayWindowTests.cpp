// The overlay's tracker on a real window system: a frameless tool window on
// a private X server (the program runs under xvfb-run), dragged by
// synthetic pointer events through Qt's input path. X11 applies geometry
// asynchronously, so each step waits, within a generous limit, for the
// server to report where the window is; the settle timer runs on the
// manual executor.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorView.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"
#include "testing/Deadline.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace OrvoUI::Surfaces {
namespace {

constexpr int overlayWidth = 200;
constexpr int overlayHeight = 100;

// The geometry the window system last reported: QWindow::geometry() is the
// one asked for at once, its change signals come when the server applied it.
class ReportedGeometry {
  public:
    explicit ReportedGeometry(QWindow& window) : window_(window) {
        for (auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                            &QWindow::heightChanged})
            QObject::connect(&window, signal, &window, [this] { reported_ = window_.geometry(); });
    }

    // Waits until the server reported `geometry`, so no notice of an
    // earlier place can come after.
    ::testing::AssertionResult reaches(const QRect& geometry) {
        if (platform::testing::eventually([&] {
                QCoreApplication::processEvents();
                return reported_ == geometry && window_.geometry() == geometry;
            }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the window system reported " << describe(reported_) << ", the window is at "
               << describe(window_.geometry());
    }

  private:
    static std::string describe(const QRect& r) {
        return std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " +
               std::to_string(r.width()) + " x " + std::to_string(r.height());
    }

    QWindow& window_;
    QRect reported_;
};

class OverlayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<QQuickWindow>();
        window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setGeometry(300, 300, overlayWidth, overlayHeight);
        view = new OverlayAnchorView(window->contentItem());
        view->setSize(QSizeF(overlayWidth, overlayHeight));
        view->setServices(settings, executor);
        reported = std::make_unique<ReportedGeometry>(*window);
    }

    void TearDown() override {
        reported.reset();
        window.reset();
    }

    QRect visible() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void show() {
        window->show();
        ASSERT_TRUE(platform::testing::eventually([&] {
            QCoreApplication::processEvents();
            return window->isExposed();
        }));
    }

    // Presses the view at (10, 10) and moves the pointer by `by` in steps,
    // each event at its global position wherever the window is by then.
    void dragBy(QPoint by) {
        const QPoint grip(10, 10);
        const QPoint start = window->mapToGlobal(grip);
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, grip);
        constexpr int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            pointer = start + by * i / steps;
            QTest::mouseMove(window.get(), pointer - window->position());
            QCoreApplication::processEvents();
        }
    }

    void release() {
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier,
                            pointer - window->position());
    }

    OrvoRuntime::ManualMainExecutor executor;
    std::shared_ptr<Model::MemorySettings> settings = std::make_shared<Model::MemorySettings>();
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<ReportedGeometry> reported;
    OverlayAnchorView* view = nullptr;
    QPoint pointer;
};

TEST_F(OverlayWindow, ADropNearTheLeftSnapsSavesAndReopensThere) {
    show();
    const QRect standard(visible().right() + 1 - 12 - overlayWidth, visible().y() + 12,
                         overlayWidth, overlayHeight);
    ASSERT_TRUE(reported->reaches(standard)) << "restored at the standard anchor";

    // To 31 px from the left, the button held a second.
    dragBy(QPoint(visible().x() + 31 - standard.x(), 0));
    ASSERT_TRUE(
        reported->reaches(QRect(visible().x() + 31, standard.y(), overlayWidth, overlayHeight)));
    executor.advance(1.0);
    EXPECT_FALSE(settings->contains(OverlayPositions::defaultsKey)) << "settled while held";

    release();
    QCoreApplication::processEvents();
    executor.advance(OverlayAnchorTracker::settleDelay);
    const QRect snapped(visible().x() + 12, standard.y(), overlayWidth, overlayHeight);
    ASSERT_TRUE(reported->reaches(snapped));
    const OverlayPositions saved = OverlayPositions::load(*settings);
    ASSERT_EQ(saved.byDisplay.size(), 1u);
    const QScreen* screen = window->screen();
    EXPECT_EQ(saved.byDisplay.begin()->first, QStringLiteral("%1-%2x%3")
                                                  .arg(screen->name())
                                                  .arg(screen->geometry().width())
                                                  .arg(screen->geometry().height())
                                                  .toStdString());
    EXPECT_EQ(
        saved.byDisplay.begin()->second,
        (OverlayAnchor{OverlayAnchor::Horizontal::leading, OverlayAnchor::Vertical::top, 12, 12}));
    // The window's own snap and its late notices arm nothing.
    executor.runQueued();
    EXPECT_FALSE(view->tracker()->settlePending());

    // Closed, moved away meanwhile, and shown again: back at the anchor.
    window->hide();
    QCoreApplication::processEvents();
    window->setGeometry(500, 400, overlayWidth, overlayHeight);
    show();
    EXPECT_TRUE(reported->reaches(snapped));
}

TEST_F(OverlayWindow, GrowingContentKeepsTheTopRightCorner) {
    show();
    const int right = visible().right() + 1 - 12;
    const int top = visible().y() + 12;
    ASSERT_TRUE(reported->reaches(QRect(right - overlayWidth, top, overlayWidth, overlayHeight)));

    window->resize(260, 180);
    EXPECT_TRUE(reported->reaches(QRect(right - 260, top, 260, 180)));
    executor.runQueued();
    EXPECT_FALSE(view->tracker()->settlePending());
    EXPECT_FALSE(settings->contains(OverlayPositions::defaultsKey)) << "a resize saves nothing";
}

}  // namespace
}  // namespace OrvoUI::Surfaces

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
