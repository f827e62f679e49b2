/*
 * Runs QML scenes inside a test process without a display, under fixed settings, and turns QML
 * warnings into test failures. A scene passes from load() or loadInline() to adopt(), which takes
 * ownership, gives a bare item a window and settles. find() then searches the owned objects and
 * the engine's roots, while clicks and keys go through QTest and settle again. settle() drives it
 * all by alternating Qt's events with the view executor's queue. Living harnesses are chained
 * through `current`, so they must end in reverse order.
 */
#include "OrvoUI/Testing/QmlHarness.h"

#include "OrvoUI/App/QmlModules.h"
#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <gtest/gtest.h>

#include <cassert>
#include <clocale>
#include <cstring>
#include <deque>
#include <set>
#include <vector>

ORVO_IMPORT_QML_MODULES()

namespace OrvoUI::Testing {

namespace {

// The innermost living harness, or null between tests. Qt's message handler is a plain function
// without a context argument, so it can only learn through a global whether a scene is running.
QmlHarness* current = nullptr;
QtMessageHandler previousHandler = nullptr;

}  // namespace

// May be called again and again: an application that already exists is used as it is, and the
// settings below then do not apply.
void ensureGuiApplication() {
    if (QCoreApplication::instance()) {
        assert(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
               "QML tests need a QGuiApplication");
        return;
    }
    // Qt reads these while the application is constructed, so they have to come first. Likewise
    // the graphics API must be chosen before the first window and the style before the first
    // control is loaded. With scaling off, one unit is one pixel.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // QGuiApplication keeps references to argc and argv for its whole life, so they must not be
    // locals of this call.
    static int argc = 1;
    static char name[] = "orvo-qml-test";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process: Qt cannot start a second one.
    new QGuiApplication(argc, argv);
    // Qt took LC_NUMERIC from the environment; the app puts it back to "C" as well.
    std::setlocale(LC_NUMERIC, "C");
}

// The attached property is resolved through the imports of the item's own QML context, so the item
// has to come from QML. One without a name gives an empty string.
QString accessibleName(QQuickItem* item) {
    return QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item))
        .read()
        .toString();
}

QString accessibleDescription(QQuickItem* item) {
    return QQmlProperty(item, QStringLiteral("Accessible.description"), qmlContext(item))
        .read()
        .toString();
}

// Looks at the item and everything under it. Class names of QML types end in a generated part, so
// only the beginning is compared. isVisible() also takes hidden parents into account, so a ring
// inside a hidden part does not count.
bool showsFocusRing(QQuickItem* item) {
    for (std::vector<QQuickItem*> parts{item}; !parts.empty();) {
        QQuickItem* at = parts.back();
        parts.pop_back();
        if (at->isVisible() && QString::fromLatin1(at->metaObject()->className())
                                   .startsWith(QLatin1String("FocusRing")))
            return true;
        for (QQuickItem* child : at->childItems()) parts.push_back(child);
    }
    return false;
}

// Lists a parent before its children and the children in their own order. A null root, or one
// without an interface, gives an empty list. Qt owns the interfaces; do not delete them.
std::vector<QAccessibleInterface*> accessibleTree(QObject* root) {
    std::vector<QAccessibleInterface*> tree;
    std::vector<QAccessibleInterface*> open;
    if (QAccessibleInterface* first = root ? QAccessible::queryAccessibleInterface(root) : nullptr)
        open.push_back(first);
    while (!open.empty()) {
        QAccessibleInterface* at = open.back();
        open.pop_back();
        tree.push_back(at);
        // Pushed last to first because the stack hands them back reversed: children 0, 1, 2 go on
        // as 2, 1, 0 and come off as 0, 1, 2.
        for (int child = at->childCount() - 1; child >= 0; --child)
            if (QAccessibleInterface* next = at->child(child)) open.push_back(next);
    }
    return tree;
}

// True means that the press action was offered and called, not that the control reacted to it.
// Nothing is settled here; the caller does that.
bool pressAccessibly(QObject* control) {
    QAccessibleInterface* access =
        control ? QAccessible::queryAccessibleInterface(control) : nullptr;
    if (!access || !access->actionInterface() ||
        !access->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()))
        return false;
    access->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

// Tries every second pixel, row by row, and returns a point slightly inside the link instead of on
// its edge: a hit at (10, 6) gives (14, 8). Without a link the result is (-1, -1). linkAt is
// called by name because the text item's class is not in Qt's public headers.
QPointF firstLinkPoint(QQuickItem* text) {
    for (int y = 0; y < text->height(); y += 2) {
        for (int x = 0; x < text->width(); x += 2) {
            QString link;
            QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                      Q_ARG(qreal, y));
            if (!link.isEmpty()) return QPointF(x + 4, y + 2);
        }
    }
    return QPointF(-1, -1);
}

namespace {

// Messages of the QML engine and of QML's console come in these categories.
bool fromQml(const QMessageLogContext& context, const QString& text) {
    const char* category = context.category ? context.category : "";
    // The engine writes some of its own warnings ("QQmlComponent: Created
    // graphical object was not placed in the graphics scene.") in the
    // default category.
    if (std::strcmp(category, "default") == 0) return text.startsWith(QLatin1String("QQml"));
    return std::strcmp(category, "qml") == 0 || std::strcmp(category, "js") == 0 ||
           std::strncmp(category, "qt.qml", 6) == 0;
}

// Debug and info messages never fail a test; warnings and worse do if they come from QML. The
// message is passed on in either case, so the log stays complete.
void failOnQmlWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (current && type != QtDebugMsg && type != QtInfoMsg && fromQml(context, text)) {
        ADD_FAILURE() << "QML warning: " << text.toStdString();
    }
    if (previousHandler) previousHandler(type, context, text);
}

void failWith(const QList<QQmlError>& errors) {
    for (const QQmlError& error : errors)
        ADD_FAILURE() << "QML: " << error.toString().toStdString();
}

}  // namespace

QmlHarness::QmlHarness() {
    // A test may hold several scenes at once; they end in reverse order, and
    // only the outermost one installs and removes the warning handler.
    ensureGuiApplication();
    DesignSystem::Fonts::install();
    // Remembering the harness before this one is what lets the destructor restore it. The first
    // harness has none, which marks it as the owner of the message handler.
    outer_ = current;
    current = this;
    if (!outer_) {
        previousHandler = qInstallMessageHandler(failOnQmlWarnings);
        lateCommits_ =
            std::make_unique<DesignSystem::LateCommitGuard>(*QCoreApplication::instance());
    }
    engine_ = std::make_unique<QQmlApplicationEngine>();
    App::importOrvoModules(*engine_);
    // Warnings arrive through the signal connected below, so the engine need not print them too.
    engine_->setOutputWarningsToStandardError(false);
    QObject::connect(engine_.get(), &QQmlEngine::warnings, failWith);
    // The executor and the environment are set before any scene is loaded, so the first bindings
    // already see them.
    DesignSystem::attachViewExecutor(*engine_, executor_);
    environment().setOverrides(fixedEnvironment());
}

QmlHarness::~QmlHarness() {
    // Lets queued work finish while its objects exist. The owned objects then go from the back, so
    // an adopted item goes before the window it was placed in, and the engine goes after them.
    settle();
    while (!owned_.empty()) owned_.pop_back();
    engine_.reset();
    // The engine's objects left for later go now, while what the test made
    // them with (its model, executor, bridge) still lives: a presenter
    // cancels its timers on that executor as it goes, and otherwise would
    // be deleted by a later test's event loop, on an executor long gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    assert(current == this && "QML harnesses end in the reverse order of their start");
    current = outer_;
    if (!outer_) {
        qInstallMessageHandler(previousHandler);
        previousHandler = nullptr;
    }
}

QQmlApplicationEngine& QmlHarness::engine() {
    return *engine_;
}

DesignSystem::Environment& QmlHarness::environment() {
    return *DesignSystem::Environment::of(*engine_);
}

// Gives a value to each setting that setEnvironment() can change, so that the machine's own theme,
// contrast or motion settings do not alter a render.
DesignSystem::EnvironmentOverrides QmlHarness::fixedEnvironment() {
    DesignSystem::EnvironmentOverrides fixed;
    fixed.colorScheme = DesignSystem::ColorScheme::light;
    fixed.increasedContrast = false;
    fixed.reduceTransparency = false;
    fixed.reduceMotion = false;
    fixed.staticMotion = false;
    fixed.uiScale = 1;
    return fixed;
}

// Starts from the fixed values and not from the current ones, so calls do not add up: dark in one
// call and reduced motion in the next gives light with reduced motion.
void QmlHarness::setEnvironment(const DesignSystem::EnvironmentOverrides& changes) {
    DesignSystem::EnvironmentOverrides next = fixedEnvironment();
    const auto take = [](auto& field, const auto& change) {
        if (change) field = change;
    };
    take(next.colorScheme, changes.colorScheme);
    take(next.increasedContrast, changes.increasedContrast);
    take(next.reduceTransparency, changes.reduceTransparency);
    take(next.reduceMotion, changes.reduceMotion);
    take(next.staticMotion, changes.staticMotion);
    take(next.uiScale, changes.uiScale);
    environment().setOverrides(next);
}

QObject* QmlHarness::load(const QUrl& file) {
    // create() follows without waiting, so the component is asked to load at once and not in the
    // background.
    QQmlComponent component(engine_.get(), file, QQmlComponent::PreferSynchronous);
    return adopt(component.isError() ? nullptr : component.create());
}

QObject* QmlHarness::loadInline(const QByteArray& qml, const QUrl& base) {
    QQmlComponent component(engine_.get());
    component.setData(qml, base);
    if (component.isError()) {
        failWith(component.errors());
        return nullptr;
    }
    QObject* root = component.create();
    // A failed create() is reported twice: here with the engine's reasons, then by adopt(), which
    // returns null.
    if (!root) failWith(component.errors());
    return adopt(root);
}

QObject* QmlHarness::adopt(QObject* root) {
    if (!root) {
        ADD_FAILURE() << "the QML root could not be created";
        return nullptr;
    }
    if (auto* window = qobject_cast<QQuickWindow*>(root)) {
        owned_.emplace_back(root);
        lastWindow_ = window;
    } else if (auto* item = qobject_cast<QQuickItem*>(root)) {
        // The window is stored before the item, so that teardown from the back deletes the item
        // first. setParentItem() only places the item in the window; it does not pass ownership.
        auto* window = new QQuickWindow;
        owned_.emplace_back(window);
        owned_.emplace_back(root);
        item->setParentItem(window->contentItem());
        // An explicit size wins over the implicit one, and a root with neither still gets a 1 x 1
        // window.
        const qreal width = item->width() > 0 ? item->width() : item->implicitWidth();
        const qreal height = item->height() > 0 ? item->height() : item->implicitHeight();
        window->resize(std::max(1, qRound(width)), std::max(1, qRound(height)));
        window->setColor(Qt::white);
        window->show();
        lastWindow_ = window;
    } else {
        owned_.emplace_back(root);
    }
    settle();
    return root;
}

// An object can be in the list more than once; find() skips those it has seen.
std::vector<QObject*> QmlHarness::roots() const {
    std::vector<QObject*> all;
    for (const auto& object : owned_) all.push_back(object.get());
    for (QObject* object : engine_->rootObjects()) all.push_back(object);
    return all;
}

// Goes breadth first, so of several objects with one name a nearer one wins. Both kinds of
// children are followed, because an item's visual parent often differs from its QObject parent;
// the set keeps objects reached both ways from being searched twice.
QObject* QmlHarness::find(const QString& objectName) const {
    std::deque<QObject*> queue;
    for (QObject* root : roots()) queue.push_back(root);
    std::set<QObject*> seen;
    while (!queue.empty()) {
        QObject* object = queue.front();
        queue.pop_front();
        if (!object || !seen.insert(object).second) continue;
        if (object->objectName() == objectName) return object;
        for (QObject* child : object->children()) queue.push_back(child);
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            for (QQuickItem* child : item->childItems()) queue.push_back(child);
        }
        if (auto* window = qobject_cast<QQuickWindow*>(object)) {
            queue.push_back(window->contentItem());
        }
    }
    return nullptr;
}

// Also null when the first object of that name is not an item, even if an item with the same name
// lies deeper.
QQuickItem* QmlHarness::findItem(const QString& objectName) const {
    return qobject_cast<QQuickItem*>(find(objectName));
}

int QmlHarness::countOfType(const QString& typeName) const {
    return static_cast<int>(itemsOfType(typeName).size());
}

std::vector<QQuickItem*> QmlHarness::itemsOfType(const QString& typeName) const {
    std::vector<QQuickItem*> found;
    QQuickWindow* shown = window();
    std::vector<QQuickItem*> pending;
    if (shown) pending.push_back(shown->contentItem());
    while (!pending.empty()) {
        QQuickItem* item = pending.back();
        pending.pop_back();
        const QString type = QString::fromLatin1(item->metaObject()->className());
        // QML adds an underscore and a generated suffix to its class names, so "Row" matches
        // "Row_QMLTYPE_3" but not "RowHeader_QMLTYPE_4".
        if (type == typeName || type.startsWith(typeName + QLatin1Char('_'))) found.push_back(item);
        for (QQuickItem* child : item->childItems()) pending.push_back(child);
    }
    return found;
}

// The window adopted last wins, so with several scenes in one harness keys and grabs go to the
// newest.
QQuickWindow* QmlHarness::window() const {
    if (lastWindow_) return lastWindow_;
    for (QObject* root : engine_->rootObjects()) {
        if (auto* window = qobject_cast<QQuickWindow*>(root)) return window;
    }
    return nullptr;
}

void QmlHarness::click(QQuickItem* item) {
    click(item, QPointF(item->width() / 2, item->height() / 2));
}

void QmlHarness::click(QQuickItem* item, QPointF at) {
    assert(item && item->window() && "clicks go to an item in a window");
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(at).toPoint());
    settle();
}

QPoint QmlHarness::restPointer(QQuickItem* item) {
    return restPointer(item, QPointF(item->width() / 2, item->height() / 2));
}

QPoint QmlHarness::restPointer(QQuickItem* item, QPointF at) {
    assert(item && item->window() && "the pointer rests on an item in a window");
    const QPoint point = item->mapToScene(at).toPoint();
    // The first move stops 20 px to the left, so the pointer really travels onto the point.
    // Nothing is settled here, unlike after a click.
    QTest::mouseMove(item->window(), point - QPoint(20, 0));
    QTest::mouseMove(item->window(), point);
    return point;
}

QString QmlHarness::shownTooltip() const {
    const QQuickItem* words = findItem(QStringLiteral("tooltip.text"));
    return words && words->isVisible() ? words->property("text").toString() : QString();
}

void QmlHarness::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    assert(window() && "keys go to a window");
    QTest::keyClick(window(), key, modifiers);
    settle();
}

void QmlHarness::type(const QString& text) {
    assert(window() && "keys go to a window");
    for (const QChar character : text) {
        // Takes Latin-1 text only: toLatin1() gives 0 for other characters.
        QTest::keyClick(window(), character.toLatin1());
    }
    settle();
}

void QmlHarness::settle() {
    for (int round = 0; round < 100; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // The queue runs in each round, and the first never ends the loop, so events are handled
        // at least twice. Later an empty queue ends it; the limit of 100 stops work that keeps
        // queueing itself from hanging the test.
        if (executor_.runQueued() == 0 && round > 0) return;
    }
}

QImage QmlHarness::grab() {
    assert(window() && "nothing is shown");
    // Pending changes are applied first, so the image shows the state the test has just set.
    settle();
    return window()->grabWindow();
}

}  // namespace OrvoUI::Testing
