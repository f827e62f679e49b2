#pragma once
// The settings screen's state and rules, made in QML over the bridge: the
// tab list (all fourteen in sample mode or without a model, else the
// twelve listed ones), the selected tab (the model's while its screen is
// the settings screen, else the view's own), the pane's groups as a
// `SettingsRowsModel` rebuilt by position on every change of what the
// tables read, the switches' and segments' values, the view state, and the
// rows' actions dispatched on an `AppSettingsContext`.
//
// Without a model the view makes its own sample account (signed in as the
// demo user) and sample updater (0.1.0, build 1, dev). On each showing it
// refreshes the device once, and awaits the account's usage once; leaving
// or destroying the view stops that wait and nothing runs after it. A
// sign-in closes the inline form. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/SettingsTab.h"
#include "OrvoUI/Sheets/SignIn/SignInDraft.h"
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"
#include "OrvoUI/Surfaces/Settings/SettingsAccountFace.h"
#include "OrvoUI/Surfaces/Settings/SettingsRowsModel.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewState.h"

#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stop_token>

namespace OrvoUI::Model {
class SampleAccountService;
class SampleAppUpdater;
}  // namespace OrvoUI::Model

namespace OrvoUI::Surfaces {

// A tab of the settings list: `raw` its raw value, `icon` a raw icon name,
// `tint` its badge's colour (the same in light and dark).
class SettingsTabFace {
    Q_GADGET
    QML_VALUE_TYPE(settingsTabFace)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QColor tint READ tint CONSTANT)

  public:
    SettingsTabFace() = default;
    explicit SettingsTabFace(Model::SettingsTab tab) : value_(tab) {}

    Model::SettingsTab value() const { return value_; }
    QString raw() const;
    QString title() const;
    QString icon() const;
    QColor tint() const;

    bool operator==(const SettingsTabFace&) const = default;

  private:
    Model::SettingsTab value_ = Model::SettingsTab::general;
};

class SettingsViewModel : public OrvoUI::App::Presenter, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The tab shown first while the model does not hold it (a raw value).
    Q_PROPERTY(QString initialTab READ initialTab WRITE setInitialTab NOTIFY tabChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    // Without a model: the account service and the updater to show instead
    // of the view's own sample ones (screenshots); their owner keeps them
    // for the view's life. Set before the view is complete.
    Q_PROPERTY(QObject* account READ givenAccount WRITE setGivenAccount NOTIFY bridgeChanged)
    Q_PROPERTY(QObject* updater READ givenUpdater WRITE setGivenUpdater NOTIFY bridgeChanged)
    Q_PROPERTY(QString tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY tabChanged)
    // The listed tabs in order.
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsTabFace> tabs READ tabs NOTIFY tabsChanged)
    Q_PROPERTY(bool designMode READ designMode NOTIFY tabsChanged)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY showsBackChanged)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsRowsModel* groups READ groups CONSTANT)
    // Switch values by key, and selected segments by key.
    Q_PROPERTY(QVariantMap toggles READ toggles NOTIFY valuesChanged)
    Q_PROPERTY(QVariantMap segments READ segments NOTIFY valuesChanged)
    Q_PROPERTY(bool showSignInForm READ showSignInForm WRITE setShowSignInForm NOTIFY
                   showSignInFormChanged)
    Q_PROPERTY(bool confirmCleanUpAudio READ confirmCleanUpAudio NOTIFY confirmCleanUpAudioChanged)
    // Without a model, the account the inline form shows; an empty one with
    // a model.
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsAccountFace ownAccount READ ownAccount NOTIFY ownAccountChanged)
    // "Delete audio older than N days?"
    Q_PROPERTY(QString cleanUpAudioQuestion READ cleanUpAudioQuestion NOTIFY valuesChanged)

  public:
    explicit SettingsViewModel(QObject* parent = nullptr);
    ~SettingsViewModel() override;

    QString initialTab() const;
    void setInitialTab(const QString& raw);
    bool shown() const { return shown_; }
    QObject* givenAccount() const;
    void setGivenAccount(QObject* account);
    QObject* givenUpdater() const;
    void setGivenUpdater(QObject* updater);
    void setShown(bool shown);
    QString tab() const;
    QString title() const;
    QList<SettingsTabFace> tabs() const;
    bool designMode() const;
    bool showsBack() const;
    SettingsRowsModel* groups() { return &groups_; }
    QVariantMap toggles() const { return toggles_; }
    QVariantMap segments() const { return segments_; }
    bool showSignInForm() const { return state_.showSignInForm; }
    void setShowSignInForm(bool open);
    bool confirmCleanUpAudio() const { return state_.confirmCleanUpAudio; }
    QString cleanUpAudioQuestion() const;
    SettingsAccountFace ownAccount() const { return ownAccountFace_; }

    const SettingsViewState& state() const { return state_; }
    // The model with the window's account and updater; none before the bridge.
    AppSettingsContext* context() const { return context_.get(); }
    Model::SettingsTab currentTab() const;
    // Tests hand in the launcher the privacy rows start programs with;
    // set before the bridge.
    void setLauncher(std::shared_ptr<App::ProgramLauncher> launcher);
    // Where the rows' copy buttons write; the desktop's clipboard unless a
    // test hands in another.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    Q_INVOKABLE void selectTab(const QString& raw);
    // Runs the action of the row at that place in the pane; nothing for a
    // row without one or a disabled row.
    Q_INVOKABLE void press(int group, int row);
    Q_INVOKABLE void setToggle(const QString& key, bool on);
    Q_INVOKABLE void setSegment(const QString& key, int index);
    Q_INVOKABLE void confirmCleanUp();
    Q_INVOKABLE void dismissCleanUp();
    Q_INVOKABLE void closeSettings();
    // The inline form of a view without a model signs in to the view's
    // own account (with a model the form goes through the model); refused
    // while that account is signing in. The password goes nowhere else.
    Q_INVOKABLE void signInOwnAccount(OrvoUI::Sheets::SignInDraft* draft);

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void bridgeChanged();
    void shownChanged();
    void tabChanged();
    void tabsChanged();
    void showsBackChanged();
    void valuesChanged();
    void showSignInFormChanged();
    void confirmCleanUpAudioChanged();
    void ownAccountChanged();

  private:
    bool ready() const override { return complete_; }
    TopicTable topics() override;
    void leaving(const std::shared_ptr<Model::AppModel>& next) override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void rebuild();
    bool modelHoldsTab() const;
    void startShowing();
    QCoro::Task<void> refreshUsageOnce(std::stop_token stop);

    bool complete_ = false;
    bool shown_ = false;
    SettingsViewState state_{};
    SettingsRowsModel groups_;
    QVariantMap toggles_;
    QVariantMap segments_;
    std::optional<bool> signedIn_;
    std::shared_ptr<Model::SampleAccountService> ownAccount_;
    QPointer<Model::AccountService> givenAccount_;
    SettingsAccountFace ownAccountFace_;
    QPointer<Model::AppUpdater> givenUpdater_;
    std::shared_ptr<Model::SampleAppUpdater> ownUpdater_;
    std::shared_ptr<App::ProgramLauncher> launcher_ = App::ProgramLauncher::system();
    std::shared_ptr<DesignSystem::Clipboard> clipboard_ = DesignSystem::systemClipboard();
    std::unique_ptr<AppSettingsContext> context_;
    std::vector<QMetaObject::Connection> serviceConnections_;
    std::stop_source usageStop_;
    bool lastShowsBack_ = false;
    bool lastDesign_ = true;
    Model::SettingsTab lastTab_ = Model::SettingsTab::general;
};

}  // namespace OrvoUI::Surfaces
