/*
 * Streams a Shortcut to and from D-Bus and builds the path on which a request is answered.
 */
#include "Orvo/GlobalShortcuts/PortalWire.h"

#include <QDBusMetaType>

namespace Orvo::portal {

QDBusArgument& operator<<(QDBusArgument& argument, const Shortcut& shortcut) {
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Must read the fields in the order operator<< writes them, as D-Bus structures are positional.
const QDBusArgument& operator>>(const QDBusArgument& argument, Shortcut& shortcut) {
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

void registerWireTypes() {
    qDBusRegisterMetaType<Shortcut>();
    qDBusRegisterMetaType<QList<Shortcut>>();
}

QString requestPath(const QString& uniqueName, const QString& token) {
    // Object path elements allow neither colon nor dot, hence both changes to the name.
    QString sender = uniqueName.startsWith(':') ? uniqueName.mid(1) : uniqueName;
    sender.replace('.', '_');
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

}  // namespace Orvo::portal
