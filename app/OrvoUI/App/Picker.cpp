/*
 * Asks the desktop portal for folders over D-Bus and turns its reply into one PickOutcome.
 * PortalPicker::pick creates a PortalRequest, has it listen on the path where the answer is
 * expected, and only then sends OpenFile. The method reply merely confirms or corrects that path;
 * the user's choice arrives later as a Response signal, which passes through outcome to the
 * caller's callback. ScriptedPicker skips the bus and queues its requests until answer releases
 * them in order.
 */
#include "OrvoUI/App/Picker.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QUuid>

#include <utility>

namespace OrvoUI::App {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooserInterface = QStringLiteral("org.freedesktop.portal.FileChooser");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// One open chooser: takes the portal's one Response on the request's path,
// answers once and goes. The slot is public, as QtDBus delivers to public
// slots only.
class PortalRequest : public QObject {
    Q_OBJECT

  public:
    // The context becomes the QObject parent, so destroying it destroys the request too, and the
    // callback is then never run.
    PortalRequest(QDBusConnection bus, QObject* context, Picker::Answer answer)
        : QObject(context), bus_(std::move(bus)), answer_(std::move(answer)) {}

    // Called once with the predicted path and again with the one the portal returned. When they
    // match, the second call does nothing; otherwise the subscription moves to the new path.
    void listen(const QString& path) {
        if (path == path_) return;
        if (!path_.isEmpty())
            bus_.disconnect(portalService, path_, requestInterface, QStringLiteral("Response"),
                            this, SLOT(onResponse(uint, QVariantMap)));
        path_ = path;
        bus_.connect(portalService, path_, requestInterface, QStringLiteral("Response"), this,
                     SLOT(onResponse(uint, QVariantMap)));
    }

    void finish(PickOutcome outcome) {
        if (!answer_) return;
        // Taking the callback out leaves answer_ empty, so if a Response and a failed call both
        // arrive, only the first one is reported.
        auto answer = std::exchange(answer_, nullptr);
        bus_.disconnect(portalService, path_, requestInterface, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
        // Deferred, since this may be running inside the request's own slot. It comes before the
        // callback because that may destroy the context, and this object with it; nothing after it
        // touches a member.
        deleteLater();
        answer(std::move(outcome));
    }

  public slots:
    void onResponse(uint response, const QVariantMap& results) {
        finish(PortalPicker::outcome(response, results));
    }

  private:
    QDBusConnection bus_;
    Picker::Answer answer_;
    QString path_;
};

// Where the portal puts a request made with `token`: the caller's unique
// name without its colon, dots as underscores.
QString predictedPath(const QDBusConnection& bus, const QString& token) {
    // For the unique name ":1.42" and the token "orvo7f", the result is
    // "/org/freedesktop/portal/desktop/request/1_42/orvo7f".
    QString sender = bus.baseService();
    if (sender.startsWith(':')) sender.remove(0, 1);
    sender.replace('.', '_');
    return portalPath + QStringLiteral("/request/") + sender + '/' + token;
}

}  // namespace

PortalPicker::PortalPicker() : PortalPicker(QDBusConnection::sessionBus().name()) {}

PortalPicker::PortalPicker(QString connectionName) : connectionName_(std::move(connectionName)) {}

QVariantMap PortalPicker::folderOptions(const QString& acceptLabel, const QString& token,
                                        bool multiple) {
    return {
        {QStringLiteral("handle_token"), token},
        {QStringLiteral("accept_label"), acceptLabel},
        {QStringLiteral("multiple"), multiple},
        {QStringLiteral("directory"), true},
    };
}

PickOutcome PortalPicker::outcome(uint response, const QVariantMap& results) {
    if (response == 1) return {PickOutcome::Kind::cancelled, {}};
    if (response != 0) return {PickOutcome::Kind::unavailable, {}};
    PickOutcome chosen{PickOutcome::Kind::chosen, {}};
    // A missing "uris" entry reads as an empty list and invalid URLs are dropped, so a chosen
    // outcome can still carry no folders.
    for (const QString& uri : results.value(QStringLiteral("uris")).toStringList()) {
        const QUrl url(uri);
        if (url.isValid()) chosen.urls.push_back(url);
    }
    return chosen;
}

QString PortalPicker::parentWindowHandle(QStringView platform, WId window) {
    if (platform != u"xcb" || window == 0) return {};
    // Window 255 becomes "x11:ff".
    return QStringLiteral("x11:") + QString::number(window, 16);
}

void PortalPicker::pickFolders(const QString& title, const QString& acceptLabel, QObject* context,
                               Answer answer) {
    pick(title, acceptLabel, true, context, std::move(answer));
}

void PortalPicker::pickFolder(const QString& title, const QString& acceptLabel, QObject* context,
                              Answer answer) {
    pick(title, acceptLabel, false, context, std::move(answer));
}

void PortalPicker::pick(const QString& title, const QString& acceptLabel, bool multiple,
                        QObject* context, Answer answer) {
    // Without a context there is nobody to answer, so the callback is dropped without being
    // called.
    if (!context) return;
    const QDBusConnection bus(connectionName_);
    if (!bus.isConnected()) {
        // This answer runs before pick returns, unlike those that come from the portal.
        answer({PickOutcome::Kind::unavailable, {}});
        return;
    }
    // The Id128 form has no braces or dashes, which D-Bus forbids in an object path. The token is
    // "orvo" and 16 hex digits, new for each request, so two open dialogs do not share a path.
    const QString token =
        QStringLiteral("orvo") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    auto* request = new PortalRequest(bus, context, std::move(answer));
    // Listening before asking, so a quick answer is not missed.
    request->listen(predictedPath(bus, token));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface,
                                                       QStringLiteral("OpenFile"));
    // The dialog is asked for from the window the user is working in.
    const QWindow* owner = QGuiApplication::focusWindow();
    call << parentWindowHandle(QGuiApplication::platformName(), owner ? owner->winId() : 0) << title
         << folderOptions(acceptLabel, token, multiple);
    // Sent without blocking the interface while the dialog is open. The watcher is a child of the
    // request and goes away with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), request);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, request,
                     [request](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusObjectPath> reply = *finished;
                         if (reply.isError()) {
                             request->finish({PickOutcome::Kind::unavailable, {}});
                             return;
                         }
                         // Portals older than the handle token answer on a
                         // path of their own.
                         request->listen(reply.value().path());
                     });
}

// The inherited pickFolder ends up here as well, so single-folder requests wait in the same queue.
void ScriptedPicker::pickFolders(const QString&, const QString& acceptLabel, QObject* context,
                                 Answer answer) {
    lastAcceptLabel_ = acceptLabel;
    requests_.push_back({context, std::move(answer)});
}

bool ScriptedPicker::answer(PickOutcome outcome) {
    if (requests_.empty()) return false;
    // Moved out and erased before the callback runs, so the callback may ask for folders again
    // without disturbing the queue. A request whose context is gone is still used up and counts as
    // answered.
    Request request = std::move(requests_.front());
    requests_.erase(requests_.begin());
    if (request.context) request.answer(std::move(outcome));
    return true;
}

}  // namespace OrvoUI::App

#include "Picker.moc"
