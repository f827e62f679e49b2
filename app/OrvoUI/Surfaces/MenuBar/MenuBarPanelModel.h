#pragma once
// What the tray panel shows, worked out from the application model (the
// live session's state, clock, title and levels, the device's speech
// models, the library's meetings, the overlay, the AI target, the capture
// sources), and the operations its rows call. The panel's QML binds to it
// and lays out only.
//
// `menuBarContent` is the plain rule; `MenuBarPanelModel` follows the model
// through the bridge and tells `changed` only when what it shows moved. It
// holds the model weakly and shows defaults once it is gone; operations
// then do nothing. Bringing the main window forward, quitting and putting
// the panel away go through the engine's `SurfaceWindows`: every
// operation puts the panel away once it ran, as a menu closes after its
// item. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {

struct RecentMeetingRow {
    std::string id;
    std::string title;
    std::string duration;

    bool operator==(const RecentMeetingRow&) const = default;
};

// A recent meeting as its menu item shows it.
class RecentMeetingFace {
    Q_GADGET
    QML_VALUE_TYPE(recentMeetingFace)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString duration READ duration CONSTANT)

  public:
    RecentMeetingFace() = default;
    explicit RecentMeetingFace(RecentMeetingRow row) : value_(std::move(row)) {}

    QString id() const { return QString::fromStdString(value_.id); }
    QString title() const { return QString::fromStdString(value_.title); }
    QString duration() const { return QString::fromStdString(value_.duration); }

    bool operator==(const RecentMeetingFace& other) const { return value_ == other.value_; }

  private:
    RecentMeetingRow value_;
};

struct MenuBarContent {
    Model::LiveState state = Model::LiveState::idle;
    std::string clock;  // "%02d:%02d:%02d", hours not wrapped
    std::string title;
    double levelMe = 0;
    double levelOthers = 0;
    std::string readiness;
    bool sample = false;
    std::string source;                    // "Source: Mic + System"
    std::vector<RecentMeetingRow> recent;  // the first three of the library
    bool overlayShown = false;
    bool aiOn = false;  // for the current AI target

    bool operator==(const MenuBarContent&) const = default;
};

MenuBarContent menuBarContent(const Model::AppModel& model);

// "Mic + System", "Mic only", or "System only" whenever the microphone is
// off.
std::string captureSourceName(const Model::CaptureSources& sources);

// The idle header's readiness text, first rule that applies.
std::string readinessText(const Model::AppModel& model);

class MenuBarPanelModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // Recording or paused: the recording section, else the idle one.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(double levelMe READ levelMe NOTIFY changed)
    Q_PROPERTY(double levelOthers READ levelOthers NOTIFY changed)
    Q_PROPERTY(QString readiness READ readiness NOTIFY changed)
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    Q_PROPERTY(QString source READ source NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Surfaces::RecentMeetingFace> recent READ recent NOTIFY changed)
    Q_PROPERTY(QString overlayLabel READ overlayLabel NOTIFY changed)
    Q_PROPERTY(QString aiLabel READ aiLabel NOTIFY changed)
    Q_PROPERTY(QString aiIcon READ aiIcon NOTIFY changed)

  public:
    explicit MenuBarPanelModel(QObject* parent = nullptr);
    explicit MenuBarPanelModel(const std::shared_ptr<Model::AppModel>& model,
                               QObject* parent = nullptr);

    // Given by tests; otherwise those attached to the engine.
    void setWindows(SurfaceWindows* windows) { windows_ = windows; }
    const MenuBarContent& content() const { return content_; }

    bool active() const { return content_.state != Model::LiveState::idle; }
    bool paused() const { return content_.state == Model::LiveState::paused; }
    QString clock() const { return QString::fromStdString(content_.clock); }
    QString title() const { return QString::fromStdString(content_.title); }
    double levelMe() const { return content_.levelMe; }
    double levelOthers() const { return content_.levelOthers; }
    QString readiness() const { return QString::fromStdString(content_.readiness); }
    bool sample() const { return content_.sample; }
    QString source() const { return QString::fromStdString(content_.source); }
    QList<RecentMeetingFace> recent() const;
    QString overlayLabel() const;
    QString aiLabel() const;
    QString aiIcon() const;

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleOverlay();
    Q_INVOKABLE void openOrvo();
    Q_INVOKABLE void changeAI();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quit();
    Q_INVOKABLE void openMeeting(const QString& meetingID);
    // Puts the panel away with nothing run (Escape).
    Q_INVOKABLE void dismiss();

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    void bringForward();
    SurfaceWindows* windows() const;

    SurfaceWindows* windows_ = nullptr;
    MenuBarContent content_;
    bool shown_ = false;
};

}  // namespace OrvoUI::Surfaces
