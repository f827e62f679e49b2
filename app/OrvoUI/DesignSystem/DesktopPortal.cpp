/*
 * Keeps a DesktopSettings value in step with the settings portal over D-Bus. The constructor
 * subscribes to the change signal before sending its asynchronous reads, so that a change between
 * the two can still arrive as a signal. Replies and signals meet in apply, which writes settings_
 * and reports whether anything changed; settingsChanged follows only then. While reads are
 * pending, a change signal takes precedence over the reply for the same key.
 */
#include "OrvoUI/DesignSystem/DesktopPortal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString accessibilityGroup = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString highContrastKey = QStringLiteral("high-contrast");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The portal's Read boxes its value in one variant more than it declares.
QVariant unboxed(QVariant value) {
    // Takes off however many layers there are: a bool inside two QDBusVariants needs two turns, a
    // plain bool none.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

std::optional<bool> boolean(const QVariant& value) {
    // The stored type is checked because toBool() converts: a number 1 or the text "true" would
    // otherwise pass as a setting.
    if (value.userType() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

}  // namespace

DesktopPortal::DesktopPortal(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // With no connection no read is counted, so isRead() holds at once and read() is never
    // emitted.
    if (!bus_.isConnected()) return;
    subscribe();
    readSetting(appearanceGroup, colorSchemeKey);
    readSetting(accessibilityGroup, highContrastKey);
    readSetting(interfaceGroup, animationsKey);
}

void DesktopPortal::subscribe() {
    // The slot is matched by its text, so these parameter types have to agree with the declaration
    // of onSettingChanged. The result is kept so that readSetting can try again.
    subscribed_ = bus_.connect(QString::fromLatin1(service), QString::fromLatin1(path),
                               QString::fromLatin1(interface), QStringLiteral("SettingChanged"),
                               this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void DesktopPortal::readOnce(const QDBusConnection& bus, const QString& group, const QString& key,
                             QObject* context,
                             std::function<void(std::optional<QVariant>)> answer) {
    if (!bus.isConnected()) {
        answer(std::nullopt);
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(interface), QStringLiteral("Read"));
    call << group << key;
    // The context is both the watcher's parent and the connection's receiver, so destroying it
    // drops a pending answer. That is what lets readSetting capture `this`.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *finished;
                         if (reply.isError()) {
                             answer(std::nullopt);
                         } else {
                             answer(unboxed(reply.value().variant()));
                         }
                     });
}

void DesktopPortal::readSetting(const QString& group, const QString& key) {
    // Counted before the call, since readOnce answers in place when the bus is not connected.
    ++pendingReads_;
    readOnce(bus_, group, key, this, [this, group, key](std::optional<QVariant> value) {
        // On a connection just opened, QtDBus can refuse the first
        // subscription; once a reply is in, it takes it.
        if (!subscribed_) subscribe();
        // A missing portal or key leaves the setting unknown.
        if (value && !changedBeforeRead_.contains(group + '\n' + key) &&
            apply(group, key, *value)) {
            emit settingsChanged();
        }
        // Failed reads count down too: the constructor's three go 3, 2, 1, 0, and read() follows
        // the last, after any settingsChanged from that same reply.
        if (--pendingReads_ == 0) emit read();
    });
}

void DesktopPortal::onSettingChanged(const QString& group, const QString& key,
                                     const QDBusVariant& value) {
    // Marks the key so that a reply still on its way cannot put an older value back. Once all
    // reads are answered there is nothing left to guard against.
    if (pendingReads_ > 0) changedBeforeRead_.insert(group + '\n' + key);
    if (apply(group, key, unboxed(value.variant()))) emit settingsChanged();
}

bool DesktopPortal::apply(const QString& group, const QString& key, const QVariant& value) {
    DesktopSettings next = settings_;
    if (group == appearanceGroup && key == colorSchemeKey) {
        bool ok = false;
        // A value that does not convert to a number keeps the last known scheme, whereas 0
        // converts and clears it.
        const uint scheme = value.toUInt(&ok);
        if (!ok) return false;
        // 0 is "no preference"; values beyond 2 are not defined.
        next.colorScheme = scheme == 1   ? std::optional(ColorScheme::dark)
                           : scheme == 2 ? std::optional(ColorScheme::light)
                                         : std::nullopt;
    } else if (group == accessibilityGroup && key == highContrastKey) {
        if (!boolean(value)) return false;
        next.highContrast = boolean(value);
    } else if (group == interfaceGroup && key == animationsKey) {
        if (!boolean(value)) return false;
        next.animationsEnabled = boolean(value);
    } else {
        return false;
    }
    // An unchanged value gives false as well: a scheme going from 0 to 3 is empty both times, so
    // no signal is emitted.
    if (next == settings_) return false;
    settings_ = next;
    return true;
}

}  // namespace OrvoUI::DesignSystem
