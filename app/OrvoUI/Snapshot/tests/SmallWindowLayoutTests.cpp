// The main screens in small windows, drawn as the renderer draws them: at
// 420 points wide no item runs past the side of the room it is shown in (the
// window, or the nearest clipping ancestor) and no line of text is wider
// than its own box; below 900 points high the meeting's toolbar and header
// share one row; a title that fits is shown whole; in the smallest window
// a large sheet's buttons come into sight as the keys reach them.

#include "SnapshotTesting.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

// One scene of the catalogue drawn and settled at a size of our choosing.
class SizedScene {
  public:
    SizedScene(const std::string& name, Model::LayoutSize size) {
        const std::vector<SnapshotScene> scenes = SnapshotScene::all();
        const auto found = std::find_if(scenes.begin(), scenes.end(),
                                        [&](const SnapshotScene& s) { return s.name == name; });
        if (found == scenes.end()) throw std::runtime_error("no scene " + name);
        view_ = std::make_unique<SnapshotView>(found->make());
        drawing_ = std::make_unique<OffscreenDrawing>(*view_, size, false, 1.0);
        drawing_->settle();
    }
    ~SizedScene() {
        drawing_.reset();
        view_.reset();
    }

    QQuickItem* top() const {
        QQuickWindow* window = drawing_->root().window();
        return window ? window->contentItem() : &drawing_->root();
    }
    // The one visible item of that name, or null.
    QQuickItem* shownItem(const QString& objectName) const {
        std::vector<QQuickItem*> found;
        std::vector<QQuickItem*> items{top()};
        while (!items.empty()) {
            QQuickItem* item = items.back();
            items.pop_back();
            if (!item->isVisible()) continue;
            if (item->objectName() == objectName) found.push_back(item);
            for (QQuickItem* child : item->childItems()) items.push_back(child);
        }
        return found.size() == 1 ? found.front() : nullptr;
    }

  private:
    std::unique_ptr<SnapshotView> view_;
    std::unique_ptr<OffscreenDrawing> drawing_;
};

std::string describeItem(const QQuickItem* item) {
    std::ostringstream out;
    out << item->metaObject()->className();
    if (!item->objectName().isEmpty()) out << " '" << item->objectName().toStdString() << "'";
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        out << " \"" << text.toString().left(40).toStdString() << "\"";
    for (const QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->objectName().isEmpty()) {
            out << " in '" << up->objectName().toStdString() << "'";
            break;
        }
    }
    const QRectF r = item->mapRectToScene(item->boundingRect());
    out << " at x " << r.left() << " to " << r.right();
    return out.str();
}

bool isTextItem(const QQuickItem* item) {
    return item->inherits("QQuickText");
}

// The items that run past the side of their room, and the texts wider than
// their boxes, as readable lines. What lies in a row that scrolls sideways
// is reached by scrolling, so only its texts are checked.
void findOverflows(const QQuickItem* item, QRectF room, bool scrolls,
                   std::vector<std::string>& found) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    const bool sized = rect.width() > 0.5 && rect.height() > 0.5;
    if (sized && !scrolls && (rect.left() < room.left() - 1 || rect.right() > room.right() + 1))
        found.push_back(describeItem(item) + " runs past its room from x " +
                        std::to_string(room.left()) + " to " + std::to_string(room.right()));
    if (sized && isTextItem(item) && item->property("elide").toInt() == 0 &&
        item->property("wrapMode").toInt() == 0 &&
        item->property("contentWidth").toReal() > item->width() + 1)
        found.push_back(describeItem(item) + " is wider than its box (" +
                        std::to_string(item->property("contentWidth").toReal()) + " in " +
                        std::to_string(item->width()) + ")");
    if (item->clip()) room = room.intersected(rect);
    if (item->inherits("QQuickFlickable") &&
        item->property("contentWidth").toReal() > item->width() + 1)
        scrolls = true;
    for (const QQuickItem* child : item->childItems()) findOverflows(child, room, scrolls, found);
}

class SmallWindows : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    void TearDown() override {
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    Testing::QmlWarningGuard guard;
};

TEST_F(SmallWindows, NoItemRunsPastItsRoomAt420PointsWide) {
    for (const char* name :
         {"home", "meetings", "detail-summary", "detail-transcript", "search", "search-filtered",
          "people", "person", "glossary", "settings", "ask-empty", "ask-answer"}) {
        SCOPED_TRACE(name);
        const SizedScene scene(name, {420, 800});
        std::vector<std::string> found;
        findOverflows(scene.top(), QRectF(0, 0, 420, 800), false, found);
        for (const std::string& line : found) ADD_FAILURE() << line;
    }
}

TEST_F(SmallWindows, BelowATallWindowTheMeetingsTitleSitsInTheToolbarAndTheTabsRightUnder) {
    struct Case {
        Model::LayoutSize size;
        bool oneRow;
    };
    for (const Case& c : {Case{{1200, 780}, true}, Case{{800, 600}, true}, Case{{1100, 899}, true},
                          Case{{1440, 900}, false}}) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        const SizedScene scene("detail-summary", c.size);
        QQuickItem* back = scene.shownItem(QStringLiteral("detail.back"));
        QQuickItem* title = scene.shownItem(QStringLiteral("detail.title"));
        QQuickItem* tabs = scene.shownItem(QStringLiteral("detail.tabs"));
        ASSERT_TRUE(back && title && tabs);
        const QRectF backRect = back->mapRectToScene(back->boundingRect());
        const QRectF titleRect = title->mapRectToScene(title->boundingRect());
        const QRectF tabsRect = tabs->mapRectToScene(tabs->boundingRect());
        EXPECT_EQ(std::abs(titleRect.center().y() - backRect.center().y()) < 4, c.oneRow)
            << "back at y " << backRect.center().y() << ", title at y " << titleRect.center().y();
        // The tabs' row is the next one: under the toolbar's own height.
        if (c.oneRow) {
            EXPECT_LT(tabsRect.bottom(), backRect.bottom() + 52)
                << "the tabs end at y " << tabsRect.bottom();
        }
        // The sample title fits both ways, and is shown whole.
        QQuickItem* titleText = nullptr;
        for (QQuickItem* row : title->childItems())
            for (QQuickItem* child : row->childItems())
                if (!titleText && isTextItem(child)) titleText = child;
        ASSERT_NE(titleText, nullptr);
        EXPECT_FALSE(titleText->property("truncated").toBool())
            << titleText->property("text").toString().toStdString();
    }
}

// The live toolbar's title keeps its width by class at least, and a longer
// title takes the room the row has spare before it elides.
TEST_F(SmallWindows, TheLiveTitleTakesTheRoomTheToolbarHasSpare) {
    for (const Model::LayoutSize size :
         {Model::LayoutSize{1100, 780}, Model::LayoutSize{800, 600}}) {
        SCOPED_TRACE(std::to_string(size.width));
        const SizedScene scene("live", size);
        QQuickItem* title = scene.shownItem(QStringLiteral("live.title"));
        ASSERT_NE(title, nullptr);
        QQuickItem* label = nullptr;
        for (QQuickItem* child : title->childItems())
            if (!label && isTextItem(child) && child->isVisible()) label = child;
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->property("truncated").toBool())
            << "\"" << label->property("text").toString().toStdString() << "\" in "
            << label->width();
    }
}

// The large sheets in the smallest window: a card taller than the window
// leaves scrolls in the sheet host's frame, which stays inside the window,
// and the footer's button comes into sight, from top to bottom, when it
// takes the focus.
TEST_F(SmallWindows, ALargeSheetsButtonsComeIntoSightInTheSmallestWindow) {
    struct Case {
        const char* scene;
        const char* button;
    };
    for (const Case& c :
         {Case{"end1", "endOfMeeting.continue"}, Case{"end2", "endOfMeeting.continue"},
          Case{"end3", "endOfMeeting.openMeeting"}, Case{"detail-export", "export.main"}}) {
        SCOPED_TRACE(c.scene);
        const SizedScene scene(c.scene, {420, 480});
        QQuickItem* button = scene.shownItem(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        // What of the sheet is in sight: the frame's part of the window.
        QQuickItem* frame = scene.shownItem(QStringLiteral("root.sheetFrame"));
        const QRectF shown =
            frame ? frame->mapRectToScene(frame->boundingRect()).intersected(QRectF(0, 0, 420, 480))
                  : QRectF(0, 0, 420, 480);
        EXPECT_NE(frame, nullptr);
        button->forceActiveFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QRectF box = button->mapRectToScene(button->boundingRect());
        EXPECT_TRUE(box.top() >= shown.top() && box.bottom() <= shown.bottom())
            << "the button at y " << box.top() << " to " << box.bottom() << ", the frame shows "
            << shown.top() << " to " << shown.bottom();
    }
}

}  // namespace
}  // namespace OrvoUI::Snapshot
