#pragma once
// Reads the desktop's appearance through the settings interface of the
// desktop portal on a D-Bus connection, and follows its changes. Without a
// bus or a portal nothing is known and the settings stay empty.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <set>

namespace OrvoUI::DesignSystem {

class DesktopPortal : public QObject {
    Q_OBJECT

  public:
    static constexpr const char* service = "org.freedesktop.portal.Desktop";
    static constexpr const char* path = "/org/freedesktop/portal/desktop";
    static constexpr const char* interface = "org.freedesktop.portal.Settings";

    // Starts reading at once; the answers come back on the event loop.
    explicit DesktopPortal(QDBusConnection bus, QObject* parent = nullptr);

    // Reads one setting once: `answer` gets its value on `context`'s
    // thread, or nothing when there is no bus, portal or such key. Not
    // called once `context` is gone.
    static void readOnce(const QDBusConnection& bus, const QString& group, const QString& key,
                         QObject* context, std::function<void(std::optional<QVariant>)> answer);

    const DesktopSettings& settings() const { return settings_; }
    // Every first read has been answered (or failed), or there is no bus.
    bool isRead() const { return pendingReads_ == 0; }

  signals:
    void settingsChanged();
    void read();

  public slots:
    // The portal's change signal; public, as QtDBus delivers to public
    // slots only.
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

  private:
    void subscribe();
    void readSetting(const QString& group, const QString& key);
    // False for a group and key that mean nothing here, or a value of the
    // wrong type.
    bool apply(const QString& group, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    DesktopSettings settings_;
    bool subscribed_ = false;
    int pendingReads_ = 0;
    // Keys whose change arrived before the first read's answer, which is
    // then older than what is known.
    std::set<QString> changedBeforeRead_;
};

}  // namespace OrvoUI::DesignSystem
