#include "OrvoUI/DesignSystem/AtlasPaintedItem.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

// The scene graph's own painted item, painting what `subject` paints: a
// pixmap painted at the sync and drawn into the window at the render.
class PixmapPainted final : public QQuickPaintedItem {
  public:
    explicit PixmapPainted(AtlasPaintedItem& subject) : subject_(subject) {
        setParentItem(subject.parentItem());
        // Directly after the subject among its siblings, so that whatever covered the subject
        // covers this item too.
        stackAfter(&subject);
        follow();
    }

    // Takes the subject's place and look as they are now.
    void follow() {
        // Rotation, scale and opacity are not copied: the scenes set them on the parent, which
        // both items share.
        setPosition(subject_.position());
        setSize(subject_.size());
        setZ(subject_.z());
        setAntialiasing(subject_.antialiasing());
        setSmooth(subject_.smooth());
        setFillColor(subject_.fillColor());
        // Asks for a new painting each frame, so the reference can't show a picture kept from an
        // earlier look.
        update();
    }

    void paint(QPainter* painter) override { subject_.paint(painter); }

  private:
    AtlasPaintedItem& subject_;
};

// One scene drawn by the software renderer into an image of its own, frame
// after frame, so that a frame repaints only what changed, as a window's
// does.
class OffscreenScene {
  public:
    OffscreenScene(Testing::QmlHarness& harness, const QByteArray& qml) {
        QQmlComponent component(&harness.engine());
        component.setData(qml, QUrl(QStringLiteral("file:///orvo-test/Scene.qml")));
        root_.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root_) {
            // The root stays null after a failed load, and the caller checks for that before it
            // draws.
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        const QSize size(qRound(root_->width()), qRound(root_->height()));
        target_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        target_.fill(Qt::black);
        window_ = std::make_unique<QQuickWindow>(&control_);
        window_->setColor(Qt::white);
        window_->resize(size);
        window_->contentItem()->setSize(size);
        // The renderer keeps the address of `target_`, so the image must have its final size by
        // now and stay in this member.
        window_->setRenderTarget(QQuickRenderTarget::fromPaintDevice(&target_));
        // This makes the root a visual child of the window's content; `root_` still owns it.
        root_->setParentItem(window_->contentItem());
    }

    ~OffscreenScene() {
        // The replacements refer to subjects inside the root, so they go first, and the root goes
        // while the window is still there.
        stock_.clear();
        root_.reset();
    }

    QQuickItem* root() const { return root_.get(); }

    // Every painted item named "subject…" drawn by the scene graph's own
    // painted item in its place instead.
    void paintThroughPixmaps() {
        std::vector<AtlasPaintedItem*> subjects;
        // A lambda can't call itself by name, so it is handed to itself as `self` to walk down the
        // tree.
        const auto gather = [&](auto&& self, QQuickItem* item) -> void {
            auto* painted = qobject_cast<AtlasPaintedItem*>(item);
            if (painted && item->objectName().startsWith(QStringLiteral("subject"))) {
                subjects.push_back(painted);
            }
            for (QQuickItem* child : item->childItems()) self(self, child);
        };
        gather(gather, root_.get());
        // With no subject replaced, both scenes would be drawn in the same way and their agreement
        // would prove nothing.
        ASSERT_FALSE(subjects.empty());
        for (AtlasPaintedItem* subject : subjects) {
            // Done after the walk has ended, since each replacement adds itself to the children of
            // the subject's parent.
            stock_.push_back(std::make_unique<PixmapPainted>(*subject));
            subject->setVisible(false);
        }
    }

    QImage frame() {
        // Changes are made to the hidden subjects, so the replacements take them over before
        // anything is synced.
        for (const auto& stock : stock_) stock->follow();
        // The order the render control needs: polish, then sync the items into the scene graph
        // inside a frame, then render.
        control_.polishItems();
        control_.beginFrame();
        control_.sync();
        control_.render();
        control_.endFrame();
        // The copy shares its pixels with `target_` until the next frame paints, which detaches
        // it. An earlier frame kept by the caller therefore stays as it was.
        return target_;
    }

  private:
    // Declared before the window, which is built on it and must be destroyed first.
    QQuickRenderControl control_;
    std::unique_ptr<QQuickWindow> window_;
    QImage target_;
    std::unique_ptr<QQuickItem> root_;
    std::vector<std::unique_ptr<PixmapPainted>> stock_;
};

int differingPixels(const QImage& a, const QImage& b) {
    // Images of different sizes give -1, which fails a check for 0 like any difference would.
    if (a.size() != b.size()) return -1;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// A chip's outline and an icon beside it, antialiased edges everywhere, so
// that any shift, stretch or blend of the picture shows.
constexpr const char* chip = R"(
    ContinuousRect {
        objectName: "subjectChip"; x: 4.4; y: 3.7; width: 90.4; height: 27.6; radius: 9
        color: "#f4f4f5"; borderColor: "#5e5ce6"; borderWidth: 1
    }
    IconGlyph {
        objectName: "subjectIcon"; x: 10.6; y: 9.2; name: "home"; pixelSize: 15
        color: "#202024"
    }
)";

struct SceneCase {
    const char* name;
    // The scene's items, around the chip (%1).
    const char* body;
    // A change made after the first frame and drawn in the second; none
    // when empty.
    std::function<void(QQuickItem& root)> change;
};

QQuickItem* named(QQuickItem& root, const char* name) {
    auto* item = root.findChild<QQuickItem*>(QString::fromLatin1(name));
    EXPECT_NE(item, nullptr) << name;
    return item;
}

// Cases with an empty change compare the first frame alone. The covers in the others start partly
// over the chip or clear of it and are moved, so that a part of the picture has to be repainted.
const SceneCase sceneCases[] = {
    {"at a fractional offset", R"(Item { x: 7.3; y: 5.6; %1 })", {}},
    {"turned and scaled", R"(Item { x: 60.5; y: 10.25; rotation: 90; scale: 1.35; %1 })", {}},
    {"turned by an odd angle", R"(Item { x: 40; y: 6; rotation: 17; %1 })", {}},
    {"cut by a parent's clip",
     R"(Item { x: 6; y: 4; width: 52.5; height: 21; clip: true; %1 })",
     {}},
    {"cut by a turned parent's clip",
     R"(Item { x: 30; y: 2; width: 60; height: 30; clip: true; rotation: 12; %1 })",
     {}},
    {"under an inherited opacity", R"(Item { x: 3; y: 2; opacity: 0.45; %1 })", {}},
    {"not smoothed",
     R"(Item { x: 7.5; y: 3.5; scale: 1.6; %1
        Component.onCompleted: {
            for (let i = 0; i < children.length; ++i) children[i].smooth = false
        }
    })",
     {}},
    {"uncovered in the next frame",
     R"(Item { x: 2.5; y: 4; %1 }
        Rectangle { objectName: "cover"; x: 20; y: 0; width: 40; height: 60; color: "#c03030" })",
     [](QQuickItem& root) { named(root, "cover")->setX(150); }},
    {"partly covered in the next frame",
     R"(Item { x: 2.5; y: 4; %1 }
        Rectangle { objectName: "cover"; x: 150; y: 0; width: 40; height: 60; color: "#c03030" })",
     [](QQuickItem& root) { named(root, "cover")->setX(30); }},
    {"moved in the next frame", R"(Item { objectName: "holder"; x: 2.5; y: 4; %1 })",
     [](QQuickItem& root) { named(root, "holder")->setPosition(QPointF(61.25, 17.5)); }},
    {"faded in the next frame", R"(Item { objectName: "holder"; x: 2.5; y: 4; %1 })",
     [](QQuickItem& root) { named(root, "holder")->setOpacity(0.3); }},
    {"a card large enough to be painted on another thread",
     R"(Item { x: 2.5; y: 4; %1 }
        ContinuousRect {
            objectName: "subjectCard"; x: 5.5; y: 33; width: 150; height: 120; radius: 12
            color: "#fafafa"; borderColor: "#1f000000"; borderWidth: 1
        })",
     [](QQuickItem& root) { named(root, "subjectCard")->setProperty("color", QColor("#ff9500")); }},
    {"resized in the next frame", R"(Item { x: 2.5; y: 4; %1 })",
     [](QQuickItem& root) {
         // One side of each item changes, so a picture kept at the old size would be cut or
         // stretched.
         named(root, "subjectChip")->setWidth(61.7);
         named(root, "subjectIcon")->setHeight(21);
     }},
};

// One field of a look changed between frames: the second frame shows the
// new look, never a picture kept for the old one.
struct Restyle {
    const char* item;
    const char* property;
    QVariant value;
};
// Each value differs from the one `chip` sets or leaves at its default, since a change that
// doesn't show fails the comparison.
const Restyle restyles[] = {
    {"subjectChip", "color", QColor("#ff9500")},
    {"subjectChip", "borderColor", QColor("#34c759")},
    {"subjectChip", "borderWidth", 2.5},
    {"subjectChip", "radius", 4},
    {"subjectChip", "smoothing", 0},
    {"subjectChip", "fillColor", QColor("#803a6ea5")},
    {"subjectIcon", "name", QStringLiteral("side_navigation")},
    {"subjectIcon", "pixelSize", 18},
    {"subjectIcon", "color", QColor("#5e5ce6")},
};

// Draws `qml` frame after frame, directly and through the painted item's own
// pixmaps, and compares the two.
void expectPixmapPixels(Testing::QmlHarness& harness, const QByteArray& qml,
                        const std::function<void(QQuickItem& root)>& change) {
    OffscreenScene direct(harness, qml);
    OffscreenScene pixmaps(harness, qml);
    ASSERT_NE(direct.root(), nullptr);
    ASSERT_NE(pixmaps.root(), nullptr);
    pixmaps.paintThroughPixmaps();
    const QImage first = direct.frame();
    // No tolerance: a single differing pixel fails.
    EXPECT_EQ(differingPixels(first, pixmaps.frame()), 0) << "first frame";
    if (!change) return;
    // Each scene has its own items, so the change is made once in each.
    change(*direct.root());
    change(*pixmaps.root());
    const QImage second = direct.frame();
    EXPECT_EQ(differingPixels(second, pixmaps.frame()), 0) << "second frame";
    // Guards the comparison itself: two scenes that both ignored the change would agree as well.
    EXPECT_NE(differingPixels(second, first), 0) << "the change shows";
}

QByteArray sceneOf(const char* body) {
    // The chip's items take the place of %1, and the last brace closes the root. Its size of 160
    // by 160 becomes the size of the image.
    return QByteArray(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 160; height: 160
            )") +
           QByteArray(body).replace("%1", chip) + "\n}";
}

TEST(PictureRenderNode, TheWindowShowsThePixelsThePaintedItemsOwnPixmapGives) {
    // The harness and its engine serve all the cases, while each case builds two new scenes.
    Testing::QmlHarness harness;
    for (const SceneCase& scene : sceneCases) {
        SCOPED_TRACE(scene.name);
        expectPixmapPixels(harness, sceneOf(scene.body), scene.change);
    }
}

TEST(PictureRenderNode, EveryFieldOfALookChangesThePicture) {
    Testing::QmlHarness harness;
    for (const Restyle& restyle : restyles) {
        SCOPED_TRACE(std::string(restyle.item) + "." + restyle.property);
        // The fractional offset puts the edges between pixels, so the changed look is compared in
        // its antialiased edges too.
        expectPixmapPixels(harness, sceneOf(R"(Item { x: 2.5; y: 4; %1 })"), [&](QQuickItem& root) {
            named(root, restyle.item)->setProperty(restyle.property, restyle.value);
        });
    }
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
