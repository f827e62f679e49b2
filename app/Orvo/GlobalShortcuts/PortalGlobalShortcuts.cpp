/*
 * Gets desktop-wide keys through a chain of asynchronous portal calls: bind creates a session if
 * there is none, the session's answer leads to binding the keys, and that answer brings the
 * triggers and the final state. Each call goes through request, which pairs the message with a
 * one-shot listener for its Response. Key presses and changed triggers arrive as separate signals
 * and count only when they carry this session's handle.
 */
#include "Orvo/GlobalShortcuts/PortalGlobalShortcuts.h"

#include "Orvo/GlobalShortcuts/PortalWire.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace Orvo {
namespace {

// Receives one request's Response and lets go of the signal after it.
class PortalAnswer : public QObject {
    Q_OBJECT
  public:
    PortalAnswer(QDBusConnection bus, QString path,
                 std::function<void(uint, const QVariantMap&)> run, QObject* parent)
        : QObject(parent), bus_(std::move(bus)), path_(std::move(path)), run_(std::move(run)) {
        bus_.connect(portal::service, path_, portal::requestInterface, "Response", this,
                     SLOT(onResponse(uint, QVariantMap)));
    }
    // Unsubscribes at once but deletes later, because onResponse calls this while the object's own
    // slot is still running.
    void forget() {
        bus_.disconnect(portal::service, path_, portal::requestInterface, "Response", this,
                        SLOT(onResponse(uint, QVariantMap)));
        deleteLater();
    }

  public slots:
    void onResponse(uint response, const QVariantMap& results) {
        forget();
        // Empties run_ before the call, so a further Response finds nothing to run.
        if (run_) std::exchange(run_, nullptr)(response, results);
    }

  private:
    QDBusConnection bus_;
    QString path_;
    std::function<void(uint, const QVariantMap&)> run_;
};

// Gives a handle as plain text whether it came as an object path or as a string, so that the
// handle kept from CreateSession compares equal to the one in a signal.
QString objectPathText(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    return value.toString();
}

}  // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(const QDBusConnection& bus, QObject* parent)
    : GlobalShortcuts(parent), bus_(bus) {
    // Comes before any message is built, since Qt D-Bus can marshal Shortcut and its list only
    // once they are registered.
    portal::registerWireTypes();
    // The message whole: Qt D-Bus would not connect a slot of the four
    // typed arguments.
    bus_.connect(portal::service, portal::path, portal::shortcutsInterface, "Activated", this,
                 SLOT(onActivated(QDBusMessage)));
    bus_.connect(portal::service, portal::path, portal::shortcutsInterface, "ShortcutsChanged",
                 this, SLOT(onShortcutsChanged(QDBusMessage)));
}

void PortalGlobalShortcuts::bind(const std::vector<GlobalShortcut>& shortcuts) {
    // Stored first because the session may still be under way: bindKeys reads the list when the
    // session's answer comes, so of several binds made meanwhile the last one counts.
    shortcuts_ = shortcuts;
    if (!session_.isEmpty()) {
        bindKeys();
    } else if (!creatingSession_) {
        // Also reached again after a failed creation, which leaves session_ empty and the flag
        // cleared, so a later bind retries.
        createSession();
    }
}

void PortalGlobalShortcuts::request(const QString& method, QVariantList arguments,
                                    QVariantMap options, Answer answer) {
    // The counter keeps tokens distinct: a first bind names its session orvo1, the CreateSession
    // request orvo2 and the BindShortcuts request orvo3.
    const QString token = QStringLiteral("orvo%1").arg(++tokens_);
    options.insert(QStringLiteral("handle_token"), token);
    // The options go last in each portal method, and the token must be in them by now because the
    // list takes a copy.
    arguments.append(options);
    auto* waiting = new PortalAnswer(bus_, portal::requestPath(bus_.baseService(), token),
                                     std::move(answer), this);
    QDBusMessage call = QDBusMessage::createMethodCall(portal::service, portal::path,
                                                       portal::shortcutsInterface, method);
    call.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, waiting, token](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                if (reply.isError()) {
                    // No answer will run for this call, so the flag that the CreateSession answer
                    // would have cleared is cleared here; for BindShortcuts it is false already.
                    waiting->forget();
                    creatingSession_ = false;
                    settle(State::unavailable);
                    return;
                }
                // A portal older than handle tokens answers on a path of its
                // own choosing.
                const QString path = reply.value().path();
                if (path != portal::requestPath(bus_.baseService(), token)) {
                    bus_.connect(portal::service, path, portal::requestInterface, "Response",
                                 waiting, SLOT(onResponse(uint, QVariantMap)));
                }
            });
}

void PortalGlobalShortcuts::createSession() {
    creatingSession_ = true;
    QVariantMap options;
    // This token names the session itself, while the handle_token that request adds names only
    // this one call.
    options.insert(QStringLiteral("session_handle_token"), QStringLiteral("orvo%1").arg(++tokens_));
    request(QStringLiteral("CreateSession"), {}, options,
            [this](uint response, const QVariantMap& results) {
                creatingSession_ = false;
                // Response 0 is the portal's success code. Any other code, or a success without a
                // handle, leaves session_ empty and ends as unavailable.
                session_ =
                    response == 0 ? objectPathText(results.value("session_handle")) : QString();
                if (session_.isEmpty()) {
                    settle(State::unavailable);
                    return;
                }
                bindKeys();
            });
}

void PortalGlobalShortcuts::bindKeys() {
    QList<portal::Shortcut> wire;
    for (const GlobalShortcut& shortcut : shortcuts_) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), shortcut.description);
        // Without a proposal the property is left out altogether, rather than sent as an empty
        // trigger.
        if (!shortcut.preferredTrigger.isEmpty()) {
            properties.insert(QStringLiteral("preferred_trigger"), shortcut.preferredTrigger);
        }
        wire.append({shortcut.id, properties});
    }
    // No parent window: Orvo may bind from the tray, with no window shown.
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(wire), QString()},
            {}, [this](uint response, const QVariantMap& results) {
                // The triggers first: whoever hears of the keys reads them.
                if (response == 0) takeTriggers(results.value(QStringLiteral("shortcuts")));
                // A refusal keeps session_, so the next bind goes straight to bindKeys on the same
                // session.
                settle(response == 0 ? State::available : State::unavailable);
            });
}

void PortalGlobalShortcuts::takeTriggers(const QVariant& shortcuts) {
    // Qt D-Bus delivers a nested array of structures as an unread QDBusArgument. Anything else,
    // such as the invalid value of a missing key, is ignored and the earlier triggers stay.
    if (!shortcuts.canConvert<QDBusArgument>()) return;
    const auto argument = shortcuts.value<QDBusArgument>();
    // Checked before the cast, which reads the data in exactly this shape.
    if (argument.currentSignature() != QLatin1String("a(sa{sv})")) return;
    QHash<QString, QString> triggers;
    for (const portal::Shortcut& shortcut : qdbus_cast<QList<portal::Shortcut>>(argument)) {
        const QString text =
            shortcut.properties.value(QStringLiteral("trigger_description")).toString().trimmed();
        // The map is built anew each time, so a shortcut that is absent or has a blank description
        // loses its old trigger, and trigger() returns an empty string for it.
        if (!text.isEmpty()) triggers.insert(shortcut.id, text);
    }
    if (triggers == triggers_) return;
    triggers_ = std::move(triggers);
    emit triggersChanged();
}

void PortalGlobalShortcuts::onShortcutsChanged(const QDBusMessage& message) {
    // (session_handle o, shortcuts a(sa{sv}))
    const QVariantList arguments = message.arguments();
    if (session_.isEmpty() || arguments.size() < 2) return;
    // A change reported for another session must not replace this one's triggers.
    if (objectPathText(arguments.at(0)) != session_) return;
    takeTriggers(arguments.at(1));
}

// Sets the state before the signal, so listeners read the new value, and stays silent when a
// repeated bind ends in the same state.
void PortalGlobalShortcuts::settle(State state) {
    if (state == state_) return;
    state_ = state;
    emit stateChanged();
}

void PortalGlobalShortcuts::onActivated(const QDBusMessage& message) {
    // (session_handle o, shortcut_id s, timestamp t, options a{sv})
    const QVariantList arguments = message.arguments();
    // Before a session exists no handle can match, and the two arguments read below must be
    // present.
    if (session_.isEmpty() || arguments.size() < 2) return;
    if (objectPathText(arguments.at(0)) != session_) return;
    emit activated(arguments.at(1).toString());
}

std::unique_ptr<GlobalShortcuts> portalGlobalShortcuts(const QDBusConnection& bus,
                                                       QObject* parent) {
    return std::make_unique<PortalGlobalShortcuts>(bus, parent);
}

}  // namespace Orvo

#include "PortalGlobalShortcuts.moc"
