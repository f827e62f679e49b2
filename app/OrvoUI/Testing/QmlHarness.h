#pragma once
// Loads QML for a GoogleTest test, offscreen on the software renderer at
// pixel ratio 1, with every Orvo QML module and the embedded fonts, and
// fails the test with the text of any QML warning or error: a bad import, a
// binding loop, a type error or a console warning. Items are found by
// objectName wherever they are (popups and repeated delegates included);
// keys and clicks go through the window as the user's would. The engine's
// Environment starts with fixed values (light, no increased contrast,
// motion on) so that the desktop never shows in a result, and an item root
// is shown on white in a window of its size. One harness at a
// time; it creates the process's QGuiApplication on first use.

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/LateCommitGuard.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QUrl>
#include <Qt>

#include <memory>
#include <vector>

class QAccessibleInterface;
class QObject;
class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace OrvoUI::Testing {

// The process's QGuiApplication as the harness makes it (offscreen, the
// software renderer, pixel ratio 1), for a test that must set up the rest
// itself; the embedded fonts are left to it.
void ensureGuiApplication();

// What a screen reader hears as the item's name: its Accessible.name.
QString accessibleName(QQuickItem* item);
// And what it hears after the name: its Accessible.description.
QString accessibleDescription(QQuickItem* item);

// Whether the kit's focus ring shows on `item`: a shown FocusRing in it.
bool showsFocusRing(QQuickItem* item);

// The accessible interfaces from `root`'s down, as an assistive tool walks
// them: `root`'s first, then each child's before its own children.
std::vector<QAccessibleInterface*> accessibleTree(QObject* root);

// Runs the accessibility press action on `control`, as a screen reader,
// switch access or voice control does; false when it offers none.
bool pressAccessibly(QObject* control);

// A point a little inside the first link of a text item, found as the view
// finds links (its `linkAt`) on a grid of 2 points; (-1, -1) for none.
QPointF firstLinkPoint(QQuickItem* text);

class QmlHarness {
  public:
    QmlHarness();
    ~QmlHarness();
    QmlHarness(const QmlHarness&) = delete;
    QmlHarness& operator=(const QmlHarness&) = delete;

    QQmlApplicationEngine& engine();
    DesignSystem::Environment& environment();
    // The executor the code under test is given.
    OrvoRuntime::ManualMainExecutor& executor() { return executor_; }

    // The values every harness starts with.
    static DesignSystem::EnvironmentOverrides fixedEnvironment();
    // Replaces the overrides: fixed values with these fields changed.
    void setEnvironment(const DesignSystem::EnvironmentOverrides& changes);

    // The created root object, shown in a window of its own when it is an
    // item; null (and the test failed with the errors) when it cannot be
    // created.
    QObject* load(const QUrl& file);
    // `qml` is the text of a file in the folder of `base`.
    QObject* loadInline(const QByteArray& qml,
                        const QUrl& base = QUrl(QStringLiteral("file:///orvo-test/Inline.qml")));

    // The first object of that objectName among everything loaded and every
    // top-level window of the engine, in QObject children and visual
    // children alike; null when there is none.
    QObject* find(const QString& objectName) const;
    QQuickItem* findItem(const QString& objectName) const;
    // How many items of the window's tree, shown or not, are of the QML type
    // `typeName` (a QML file's type, whatever suffix the engine gives it).
    int countOfType(const QString& typeName) const;
    // Those items themselves.
    std::vector<QQuickItem*> itemsOfType(const QString& typeName) const;
    // The window of the last root loaded (or of the engine's first root).
    QQuickWindow* window() const;

    // A left click on `item`, at `at` in its coordinates (its centre by
    // default).
    void click(QQuickItem* item);
    void click(QQuickItem* item, QPointF at);
    // Brings the pointer to `at` in `item` (its centre by default) from 20
    // points to the left, a move the tooltip gate counts, and leaves it
    // resting there; where it rests, in the window.
    QPoint restPointer(QQuickItem* item);
    QPoint restPointer(QQuickItem* item, QPointF at);
    // The text of the window's tooltip while it shows; empty otherwise.
    QString shownTooltip() const;
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);

    // Delivers posted events and runs the executor's queue until neither has
    // anything left. Time does not move.
    void settle();
    // Renders the window as it is now.
    QImage grab();

  private:
    QObject* adopt(QObject* root);
    std::vector<QObject*> roots() const;

    OrvoRuntime::ManualMainExecutor executor_;
    QmlHarness* outer_ = nullptr;  // the harness started before this one, if any
    // The app's guard on input method commits; the outermost harness's.
    std::unique_ptr<DesignSystem::LateCommitGuard> lateCommits_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    // Destroyed before the engine.
    std::vector<std::unique_ptr<QObject>> owned_;
    QQuickWindow* lastWindow_ = nullptr;
};

}  // namespace OrvoUI::Testing
