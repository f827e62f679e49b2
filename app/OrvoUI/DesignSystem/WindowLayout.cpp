/*
 * Shares one layout context among the items of a window by keeping it in a QObject that is a
 * direct child of that window. An attached object finds its window, makes the store there if it
 * has none and connects to its signal. Setting a size or content width goes through writeWindow()
 * into the store, whose signal makes the connected attached objects emit contextChanged. Reads
 * look the store up again each time and give a default context while there is no window or store.
 */
#include "OrvoUI/DesignSystem/WindowLayout.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace OrvoUI::DesignSystem {

namespace {

// The context of one window, kept as the window's child.
class WindowLayoutStore : public QObject {
    Q_OBJECT

  public:
    using QObject::QObject;

    static WindowLayoutStore* of(const QQuickWindow* window) {
        return window ? window->findChild<WindowLayoutStore*>(QString(), Qt::FindDirectChildrenOnly)
                      : nullptr;
    }

    static WindowLayoutStore& make(QQuickWindow& window) {
        if (WindowLayoutStore* store = of(&window)) return *store;
        // The window passed as parent owns the store and deletes it with itself, so the reference
        // must not outlive the window.
        return *new WindowLayoutStore(&window);
    }

    Model::LayoutContext context;

  signals:
    void changed();
};

QQuickWindow* windowOf(QObject* target) {
    if (auto* window = qobject_cast<QQuickWindow*>(target)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(target)) return item->window();
    return nullptr;
}

}  // namespace

QString QmlLayoutContext::sizeClassLabel() const {
    const std::string_view label = Model::label(context_.sizeClass);
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

LayoutClass::Height QmlLayoutContext::heightClass() const {
    switch (context_.heightClass) {
        case Model::HeightClass::short_:
            return LayoutClass::Short;
        case Model::HeightClass::regular:
            return LayoutClass::Regular;
        case Model::HeightClass::tall:
            return LayoutClass::Tall;
    }
    return LayoutClass::Regular;
}

WindowLayoutAttached* WindowLayout::qmlAttachedProperties(QObject* object) {
    return new WindowLayoutAttached(object);
}

Model::LayoutContext WindowLayout::context(const QQuickWindow* window) {
    const WindowLayoutStore* store = WindowLayoutStore::of(window);
    return store ? store->context : Model::LayoutContext();
}

void WindowLayout::write(QQuickWindow& window, const Model::LayoutContext& context) {
    WindowLayoutStore& store = WindowLayoutStore::make(window);
    // An equal context stops here, so writing the same size again wakes no reader.
    if (store.context == context) return;
    store.context = context;
    emit store.changed();
}

WindowLayoutAttached::WindowLayoutAttached(QObject* target) : QObject(target) {
    if (auto* item = qobject_cast<QQuickItem*>(target)) {
        connect(item, &QQuickItem::windowChanged, this, &WindowLayoutAttached::follow);
    }
    follow(windowOf(target));
}

void WindowLayoutAttached::follow(QQuickWindow* window) {
    if (window == window_) return;
    // Read before window_ changes, because context() finds the store through window_; the
    // comparison at the end needs the old window's value.
    const QmlLayoutContext before = context();
    if (window_) {
        if (WindowLayoutStore* store = WindowLayoutStore::of(window_))
            disconnect(store, nullptr, this, nullptr);
    }
    window_ = window;
    if (window_) {
        // Made on first sight, so that a write from any item of the window
        // reaches every reader in it.
        connect(&WindowLayoutStore::make(*window_), &WindowLayoutStore::changed, this,
                &WindowLayoutAttached::contextChanged);
        // Writes a size that was set while there was no window. The connection is made first, so
        // this object hears the write too.
        writeWindow();
    }
    if (!(context() == before)) emit contextChanged();
}

QmlLayoutContext WindowLayoutAttached::context() const {
    return QmlLayoutContext(WindowLayout::context(window_));
}

QSizeF WindowLayoutAttached::size() const {
    const Model::LayoutContext current = WindowLayout::context(window_);
    return {current.size.width, current.size.height};
}

void WindowLayoutAttached::setSize(const QSizeF& size) {
    size_ = size;
    writeWindow();
}

qreal WindowLayoutAttached::contentWidth() const {
    return WindowLayout::context(window_).contentWidth;
}

void WindowLayoutAttached::setContentWidth(qreal width) {
    contentWidth_ = width;
    writeWindow();
}

void WindowLayoutAttached::writeWindow() {
    // Without a size there is no context to build: a content width set first waits in
    // contentWidth_ until setSize() runs.
    if (!window_ || !size_) return;
    // 0 counts as a real width; the initial -1 passes no content width at all.
    const std::optional<double> content =
        contentWidth_ >= 0 ? std::optional<double>(contentWidth_) : std::nullopt;
    WindowLayout::write(*window_, Model::LayoutContext({size_->width(), size_->height()}, content));
}

}  // namespace OrvoUI::DesignSystem

#include "WindowLayout.moc"
