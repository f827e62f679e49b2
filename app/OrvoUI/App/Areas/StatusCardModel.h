#pragma once
// `AppBridge.statusCard`: what the sidebar's status card and rail footer
// show (the speech-model readiness with the model button's help and size,
// whether the update button is offered, the week's token meter) and the
// live capsule's state and clock. It follows the model's services and
// announces only properties whose inputs moved.
//
// While `shown` (the card is on screen) it keeps the usage figures fresh:
// the device status is measured once on showing; a loop on the model's
// executor refreshes the usage at once and then every 60 s, while signed in
// and not on the demo library, restarted by each sign-in change and stopped
// by hiding; and the end of each live-summary update or agent run (true to
// false, never the first value seen) refreshes once more. Refreshes may
// overlap. Main thread only.

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Areas/StatusCardRules.h"
#include "OrvoUI/App/NavigationValues.h"
#include "OrvoUI/DesignSystem/Components/UpdateButtonFaces.h"

#include "OrvoRuntime/MainExecutor.h"

#include <QList>
#include <QString>

#include <optional>
#include <stop_token>

namespace OrvoUI::App {

class StatusCardModel : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY readinessChanged)
    // "ready", "working", "idle" or "problem".
    Q_PROPERTY(QString readinessTone READ readinessTone NOTIFY readinessChanged)
    Q_PROPERTY(QString modelHelp READ modelHelp NOTIFY deviceChanged)
    // "" when no size is shown.
    Q_PROPERTY(QString modelSize READ modelSize NOTIFY deviceChanged)
    Q_PROPERTY(bool updateShown READ updateShown NOTIFY updateChanged)
    // The updater's status in the update button's form.
    Q_PROPERTY(
        OrvoUI::DesignSystem::UpdateStatusFace updateStatus READ updateStatus NOTIFY updateChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY usageChanged)
    // Signed in with usage known.
    Q_PROPERTY(bool meterShown READ meterShown NOTIFY usageChanged)
    Q_PROPERTY(QString tokensLeft READ tokensLeft NOTIFY usageChanged)
    Q_PROPERTY(bool tokensLeftDanger READ tokensLeftDanger NOTIFY usageChanged)
    Q_PROPERTY(double remainingFraction READ remainingFraction NOTIFY usageChanged)
    // "accent", "warn" or "danger": a Tok name.
    Q_PROPERTY(QString fillTone READ fillTone NOTIFY usageChanged)
    Q_PROPERTY(QString meterHelp READ meterHelp NOTIFY usageChanged)
    // "idle", "recording" or "paused".
    Q_PROPERTY(QString liveState READ liveState NOTIFY liveChanged)
    Q_PROPERTY(QString liveClock READ liveClock NOTIFY liveChanged)
    // The navigation rows, in the sidebar's order.
    Q_PROPERTY(QList<OrvoUI::App::NavSectionRow> primarySections READ primarySections CONSTANT)
    Q_PROPERTY(QList<OrvoUI::App::NavSectionRow> workspaceSections READ workspaceSections CONSTANT)

  public:
    static constexpr double refreshSeconds = 60;

    explicit StatusCardModel(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);
    ~StatusCardModel() override;

    bool shown() const { return shown_; }
    void setShown(bool shown);

    QString readinessText() const;
    QString readinessTone() const;
    QString modelHelp() const;
    QString modelSize() const;
    bool updateShown() const;
    DesignSystem::UpdateStatusFace updateStatus() const;
    bool signedIn() const;
    bool meterShown() const;
    QString tokensLeft() const;
    bool tokensLeftDanger() const;
    double remainingFraction() const;
    QString fillTone() const;
    QString meterHelp() const;
    QString liveState() const;
    QString liveClock() const;
    static QList<NavSectionRow> primarySections();
    static QList<NavSectionRow> workspaceSections();

    Q_INVOKABLE double fillWidth(double barWidth) const;
    // Read at the moment asked (the view asks again on each tick of its
    // ticker): the reset line and the meter's accessible value.
    Q_INVOKABLE QString resetLine() const;
    Q_INVOKABLE QString meterAccessibleValue() const;
    Q_INVOKABLE void installUpdate();

  signals:
    void shownChanged();
    void readinessChanged();
    void deviceChanged();
    void updateChanged();
    void usageChanged();
    void liveChanged();

  private:
    std::optional<UsageMeter> meter() const;
    std::optional<Model::AccountUsage> shownUsage() const;
    void restartLoop();
    void stopLoop();
    void refreshOnce();
    static QCoro::Task<void> keepUsageFresh(OrvoRuntime::MainExecutor& executor,
                                            std::weak_ptr<Model::AppModel> model,
                                            std::stop_token stop);

    bool shown_ = false;
    // The sign-in flag the running loop was started for.
    bool loopSignedIn_ = false;
    // The last values the end triggers saw; none until the card is shown.
    std::optional<bool> updatingSummary_;
    std::optional<bool> agentRunning_;
    std::optional<std::stop_source> loop_;
};

}  // namespace OrvoUI::App
