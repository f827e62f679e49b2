#pragma once
// The desktop portal's GlobalShortcuts wire types: a shortcut is a
// (sa{sv}) structure of its id and its properties ("description",
// "preferred_trigger"), sent as an array.

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace Orvo::portal {

inline constexpr const char* service = "org.freedesktop.portal.Desktop";
inline constexpr const char* path = "/org/freedesktop/portal/desktop";
inline constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
inline constexpr const char* requestInterface = "org.freedesktop.portal.Request";

struct Shortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut);

// Registers Shortcut and its list with Qt D-Bus; safe to call again.
void registerWireTypes();

// The object path on which the portal answers the request whose
// handle_token is `token`, asked over the connection named `uniqueName`
// (":1.42" answers under ".../request/1_42/<token>").
QString requestPath(const QString& uniqueName, const QString& token);

}  // namespace Orvo::portal

Q_DECLARE_METATYPE(Orvo::portal::Shortcut)
