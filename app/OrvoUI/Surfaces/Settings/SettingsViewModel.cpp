/*
 * Turns the facts of a settings context into what the settings pane shows, and sends presses and
 * edits back the other way. Setters before completion only store their values; completion follows
 * the bridge, which makes the context in following(), and from then on every change of a model,
 * service or view value ends in rebuild(). That function makes the tables from fresh facts,
 * compares the outcome with the last published one and emits only the signals whose values moved.
 * Edits go to the context first and stay in the view state when the context does not take them.
 * Reading a tab's usage from the account runs beside this as a stoppable coroutine.
 */
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include <QColor>
#include <QPointer>

#include <utility>

namespace OrvoUI::Surfaces {

namespace {

using Model::SettingsTab;

}  // namespace

SettingsViewModel::SettingsViewModel(QObject* parent) : App::Presenter(parent), groups_(this) {}

// The connections are cut here, while the members still exist, because their lambda calls
// rebuild() and a given service can outlive the view. The stop request reaches a usage refresh
// that is still suspended.
SettingsViewModel::~SettingsViewModel() {
    usageStop_.request_stop();
    for (const auto& connection : serviceConnections_) disconnect(connection);
}

// Reads back the view's own tab, which selectTab() also writes, so it can differ from the value
// first set.
QString SettingsViewModel::initialTab() const {
    return qtText(Model::rawValue(state_.localTab));
}

// An unknown raw value or the current one changes nothing. While the model holds the tab the new
// value is kept but not shown, since currentTab() prefers the model's.
void SettingsViewModel::setInitialTab(const QString& raw) {
    const auto tab = Model::fromRawValue<SettingsTab>(raw.toStdString());
    if (!tab || *tab == state_.localTab) return;
    state_.localTab = *tab;
    if (complete_) rebuild();
}

QObject* SettingsViewModel::givenAccount() const {
    return givenAccount_.data();
}

void SettingsViewModel::setGivenAccount(QObject* account) {
    // An object of another type casts to null, so it counts as taking the given service away.
    auto* service = qobject_cast<Model::AccountService*>(account);
    if (service == givenAccount_) return;
    givenAccount_ = service;
    // Only following() reads the given service, so a completed view has to follow again to get a
    // context built around it.
    if (complete_) followBridge();
    emit bridgeChanged();
}

QObject* SettingsViewModel::givenUpdater() const {
    return givenUpdater_.data();
}

void SettingsViewModel::setGivenUpdater(QObject* updater) {
    auto* service = qobject_cast<Model::AppUpdater*>(updater);
    if (service == givenUpdater_) return;
    givenUpdater_ = service;
    if (complete_) followBridge();
    emit bridgeChanged();
}

void SettingsViewModel::setLauncher(std::shared_ptr<App::ProgramLauncher> launcher) {
    launcher_ = std::move(launcher);
    // The context receives the launcher when it is constructed, so a later one needs a new
    // context.
    if (complete_) followBridge();
}

void SettingsViewModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

// The flag comes first because ready() reports it. Following comes before showing because the
// usage refresh takes its account from the context that following() makes.
void SettingsViewModel::componentComplete() {
    complete_ = true;
    followBridge();
    if (shown_) startShowing();
}

// All topics share one full rebuild. Several notices in a row cost repeated work but no repeated
// signals, since rebuild() compares before it emits.
App::Presenter::TopicTable SettingsViewModel::topics() {
    return {
        onAny<Model::AppModel>(&SettingsViewModel::rebuild),
        onAny<Model::MeetingStore>(&SettingsViewModel::rebuild),
        onAny<Model::DeviceStatus>(&SettingsViewModel::rebuild),
        onAny<Model::LiveSession>(&SettingsViewModel::rebuild),
        onAny<Model::AccountService>(&SettingsViewModel::rebuild),
        onAny<Model::AppUpdater>(&SettingsViewModel::rebuild),
    };
}

// Drops the connections that following() makes without a model. If they stayed, following the same
// service again would add a second connection and each change would rebuild twice.
void SettingsViewModel::leaving(const std::shared_ptr<Model::AppModel>&) {
    for (const auto& connection : serviceConnections_) disconnect(connection);
    serviceConnections_.clear();
}

void SettingsViewModel::following(const std::shared_ptr<Model::AppModel>& model) {
    const auto rebuildOnChange = [this] { rebuild(); };
    if (model) {
        ownAccount_.reset();
        ownUpdater_.reset();
        // With a model the view passes no services of its own and makes no direct connections;
        // changes arrive through topics().
        context_ = std::make_unique<AppSettingsContext>(model, nullptr, nullptr, launcher_);
    } else {
        // The sample services are made once and kept while there is no model, so a new launcher or
        // given service does not reset their state. Both are made together, which is why testing
        // the account is enough. Without an executor they stay null and the next call tries again.
        if (!ownAccount_) {
            if (auto* executor = DesignSystem::viewExecutor(this)) {
                Model::SampleAccountService::Setup account;
                account.state = Model::AccountState::signedIn(
                    std::string(Model::SampleAccountService::demoName),
                    std::string(Model::SampleAccountService::demoEmail));
                ownAccount_ = std::make_shared<Model::SampleAccountService>(*executor, account);
                Model::SampleAppUpdater::Setup updater;
                updater.currentVersion = "0.1.0";
                updater.currentBuild = 1;
                updater.channel = Model::UpdateChannel::dev;
                ownUpdater_ = std::make_shared<Model::SampleAppUpdater>(*executor, updater);
            }
        }
        // Given services are the owner's: shared without being owned.
        std::shared_ptr<Model::AccountService> account = ownAccount_;
        // This is the aliasing constructor with an empty owner: the pointer is non-null, so the
        // connection below is made, but the use count is zero and releasing it deletes nothing.
        if (givenAccount_) account = {std::shared_ptr<void>{}, givenAccount_.data()};
        std::shared_ptr<Model::AppUpdater> updater = ownUpdater_;
        if (givenUpdater_) updater = {std::shared_ptr<void>{}, givenUpdater_.data()};
        context_ = std::make_unique<AppSettingsContext>(std::weak_ptr<Model::AppModel>{}, account,
                                                        updater, launcher_);
        if (account)
            serviceConnections_.push_back(
                connect(account.get(), &Model::AccountService::changed, this, rebuildOnChange));
        if (updater)
            serviceConnections_.push_back(
                connect(updater.get(), &Model::AppUpdater::changed, this, rebuildOnChange));
    }
    // Forgets the previous context's sign-in state, so that moving from a signed-out account to a
    // signed-in one is not taken for a sign-in.
    signedIn_.reset();
    rebuild();
}

// Does nothing while a model is held. The account is captured as a QPointer and tested again
// inside the task, because it may be destroyed before the draft hands over the name and password.
void SettingsViewModel::signInOwnAccount(Sheets::SignInDraft* draft) {
    if (!draft || held() || !context_) return;
    const QPointer<Model::AccountService> account = context_->account();
    if (!account || account->state().kind == Model::AccountState::Kind::signingIn) return;
    OrvoRuntime::spawn(
        draft->submit([account](std::string username, std::string password) -> QCoro::Task<void> {
            if (account) co_await account->signIn(std::move(username), std::move(password));
        }),
        "settings sign-in");
}

bool SettingsViewModel::modelHoldsTab() const {
    const auto model = held();
    return model && navigationOf(*model).screen.get().kind == Model::Screen::Kind::settings;
}

Model::SettingsTab SettingsViewModel::currentTab() const {
    if (modelHoldsTab()) return navigationOf(*held()).settingsTab.get();
    return state_.localTab;
}

// Works out the new state before publishing it. The groups and values are stored before their
// signals go out, so a handler that reads them back sees the new ones.
void SettingsViewModel::rebuild() {
    if (!context_) return;
    const auto facts = context_->facts();
    const bool design = !facts.hasModel || facts.sampleStore;
    // A sign-in closes the form; signing out later leaves it closed.
    const bool signedIn = facts.account.isSignedIn();
    // Only a seen change from signed out to signed in closes the form: false then true closes it,
    // while unset then true leaves it open. This runs before the tables are built, because they
    // take the form flag.
    if (signedIn_ && !*signedIn_ && signedIn && state_.showSignInForm) {
        state_.showSignInForm = false;
        emit showSignInFormChanged();
    }
    signedIn_ = signedIn;
    SettingsAccountFace face;
    // With a model the face keeps its default value, so gaining a model also clears what the
    // inline form showed.
    if (!facts.hasModel) {
        const auto* account = context_->account();
        face.state =
            static_cast<int>(App::convertEnum<App::AppEnums::AccountState>(facts.account.kind));
        if (account && account->lastError())
            face.lastError = QString::fromStdString(*account->lastError());
    }
    if (face != ownAccountFace_) {
        ownAccountFace_ = face;
        emit ownAccountChanged();
    }

    // lastTab_ still names the previously built tab until the end of this function, which is what
    // lets the test below notice a switch and clear the list.
    const auto tab = currentTab();
    const auto tables = design ? SettingsTables::design(tab, facts, state_.showSignInForm)
                               : SettingsTables::real(tab, facts, state_.showSignInForm);
    // Another tab's table is another list, not an edit of this one.
    if (tab != lastTab_) groups_.clear();
    groups_.apply(tables);

    QVariantMap toggles;
    QVariantMap segments;
    for (const auto& group : tables) {
        for (const auto& row : group.rows) {
            if (const auto* t = std::get_if<SettingsControls::Toggle>(&row.control)) {
                // A value bound by the context wins, then the view's own stored one; a key with
                // neither reads as off.
                const auto bound = context_->toggle(t->key);
                const auto own = state_.toggles.find(t->key);
                toggles.insert(qtText(t->key),
                               bound ? *bound : own != state_.toggles.end() && own->second);
            } else if (const auto* s = std::get_if<SettingsControls::Segment>(&row.control)) {
                // Here the view's stored choice wins over the table's: with 1 selected in the
                // table and 2 stored, the segment shows 2. An index the context accepted is not
                // stored, so it shows through the table.
                const auto own = state_.segments.find(s->key);
                segments.insert(qtText(s->key),
                                own != state_.segments.end() ? own->second : s->selected);
            }
        }
    }
    const bool showsBack = facts.hasModel && modelHoldsTab();
    // Compared before the moves below overwrite the old maps.
    const bool valuesMoved = toggles != toggles_ || segments != segments_;
    toggles_ = std::move(toggles);
    segments_ = std::move(segments);
    if (valuesMoved) emit valuesChanged();
    if (design != lastDesign_) {
        lastDesign_ = design;
        emit tabsChanged();
    }
    if (showsBack != lastShowsBack_) {
        lastShowsBack_ = showsBack;
        emit showsBackChanged();
    }
    if (tab != lastTab_) {
        lastTab_ = tab;
        emit tabChanged();
    }
}

// The stop request serves both directions: hiding ends the running refresh, and showing ends any
// earlier one before a new one starts.
void SettingsViewModel::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    usageStop_.request_stop();
    // A view shown from the start begins once it has its services.
    if (shown && complete_) startShowing();
    emit shownChanged();
}

void SettingsViewModel::startShowing() {
    if (const auto model = held()) deviceOf(*model).refresh();
    // A stop source cannot be reset once stopped, so each showing takes a new one.
    usageStop_ = std::stop_source();
    OrvoRuntime::spawn(refreshUsageOnce(usageStop_.get_token()), "settings.refreshUsage");
}

QCoro::Task<void> SettingsViewModel::refreshUsageOnce(std::stop_token stop) {
    // The coroutine can be resumed after the view is destroyed, so the view is held weakly and the
    // token is taken by value.
    QPointer<SettingsViewModel> self(this);
    QPointer<Model::AccountService> account = context_ ? context_->account() : nullptr;
    if (!account) co_return;
    // Named, not a temporary of the awaiting expression, which g++ 12
    // destroys twice.
    auto refresh = account->refreshUsage();
    co_await std::move(refresh);
    // The rows read the usage through the account's own change notice; a
    // view gone or hidden meanwhile has nothing left to do.
    if (!self || stop.stop_requested()) co_return;
}

// Reads the tab of the last rebuild rather than currentTab(), so the name and title match the
// groups on show and change with tabChanged.
QString SettingsViewModel::tab() const {
    return qtText(Model::rawValue(lastTab_));
}

QString SettingsViewModel::title() const {
    return QString::fromStdString(SettingsTabs::title(lastTab_));
}

QString SettingsTabFace::raw() const {
    return qtText(Model::rawValue(value_));
}

QString SettingsTabFace::title() const {
    return QString::fromStdString(SettingsTabs::title(value_));
}

QString SettingsTabFace::icon() const {
    return qtText(Model::rawValue(SettingsTabs::icon(value_)));
}

QColor SettingsTabFace::tint() const {
    const auto tint = SettingsTabs::tint(value_);
    return QColor(tint.red, tint.green, tint.blue);
}

QList<SettingsTabFace> SettingsViewModel::tabs() const {
    QList<SettingsTabFace> out;
    // Uses the mode of the last rebuild, which emits tabsChanged when it flips.
    for (const auto tab : lastDesign_ ? SettingsTabs::all() : SettingsTabs::listed())
        out.push_back(SettingsTabFace(tab));
    return out;
}

bool SettingsViewModel::designMode() const {
    return lastDesign_;
}

bool SettingsViewModel::showsBack() const {
    return lastShowsBack_;
}

void SettingsViewModel::setShowSignInForm(bool open) {
    if (open == state_.showSignInForm) return;
    state_.showSignInForm = open;
    emit showSignInFormChanged();
    // The tables take the form flag as an argument, so the account row follows only after a
    // rebuild.
    rebuild();
}

// Without a model the month setting stands in. A retention of 90 days asks about 90, and keeping
// forever asks about 30.
QString SettingsViewModel::cleanUpAudioQuestion() const {
    const auto model = held();
    const int days = SettingsTables::cleanUpDays(model ? housekeepingOf(*model).audioRetention.get()
                                                       : Model::AudioRetention::month);
    return QStringLiteral("Delete audio older than %1 days?").arg(days);
}

// Writes the model's tab while its settings screen is up, else the view's own. The rebuild here
// shows the choice at once, without waiting for a notice from the model.
void SettingsViewModel::selectTab(const QString& raw) {
    const auto tab = Model::fromRawValue<SettingsTab>(raw.toStdString());
    if (!tab) return;
    if (modelHoldsTab()) {
        navigationOf(*held()).showSettingsTab(*tab);
    } else {
        state_.localTab = *tab;
    }
    rebuild();
}

// The indexes come from QML and refer to the groups as last applied, so both are checked before
// use.
void SettingsViewModel::press(int group, int row) {
    const auto* rows = groups_.group(group);
    if (!rows || !context_ || row < 0 || row >= static_cast<int>(rows->rows().size())) return;
    const auto& target = rows->rows()[static_cast<std::size_t>(row)];
    if (target.disabled || !target.action) return;
    // Copied, because an action can lead to a rebuild that replaces the rows and would leave a
    // reference into them dangling.
    const auto action = *target.action;
    using A = SettingsActionID;
    switch (action.id) {
        case A::signOut:
            context_->signOut();
            break;
        case A::toggleSignInForm:
            // With no service there is no account to sign in to: a form would
            // only be refused once filled in.
            if (const auto model = held();
                model && !state_.showSignInForm && serviceOf(*model).refusesWithoutService())
                break;
            // The test above stops only opening, so a form already open can still be closed.
            setShowSignInForm(!state_.showSignInForm);
            break;
        case A::openPrivacyPane:
            context_->openPrivacyPane(action.argument);
            break;
        case A::resetAnalyticsID:
            context_->resetAnalyticsID();
            break;
        case A::importSampleMeetings:
            context_->importSampleMeetings();
            break;
        // Only raises the question; the deletion waits for confirmCleanUp().
        case A::askCleanUpAudio:
            if (!state_.confirmCleanUpAudio) {
                state_.confirmCleanUpAudio = true;
                emit confirmCleanUpAudioChanged();
            }
            break;
        case A::cleanUpModels:
            context_->cleanUpModelsNow();
            break;
        case A::checkForUpdates:
            context_->checkForUpdates();
            break;
        case A::installUpdate:
            context_->installUpdate();
            break;
        case A::copyText:
            // Without a clipboard nothing was copied, so no toast claims it.
            if (!clipboard_) break;
            clipboard_->setPlainText(qtText(action.argument));
            if (const auto model = held()) toastsOf(*model).showToast("Copied to the clipboard");
            break;
    }
}

void SettingsViewModel::setToggle(const QString& key, bool on) {
    if (!context_) return;
    const auto name = key.toStdString();
    // A switch drawn disabled is never written, whatever reaches here.
    for (const auto& group : groups_.groups())
        for (const auto& row : group.rows)
            if (const auto* t = std::get_if<SettingsControls::Toggle>(&row.control))
                if (t->key == name && row.disabled) return;
    // A key the context does not take is kept in the view state, where rebuild() looks for
    // switches with no bound value.
    if (!context_->setToggle(name, on)) state_.toggles[name] = on;
    rebuild();
}

// A negative index selects nothing and is dropped. As with switches, the view keeps the index only
// when the context does not take it.
void SettingsViewModel::setSegment(const QString& key, int index) {
    if (!context_ || index < 0) return;
    const auto name = key.toStdString();
    if (!context_->setSegment(name, index)) state_.segments[name] = index;
    rebuild();
}

// Lowering the flag before starting makes one question start one clean-up: a second confirmation
// finds it down and returns.
void SettingsViewModel::confirmCleanUp() {
    if (!state_.confirmCleanUpAudio) return;
    state_.confirmCleanUpAudio = false;
    emit confirmCleanUpAudioChanged();
    if (context_) context_->cleanUpAudioNow();
}

void SettingsViewModel::dismissCleanUp() {
    if (!state_.confirmCleanUpAudio) return;
    state_.confirmCleanUpAudio = false;
    emit confirmCleanUpAudioChanged();
}

void SettingsViewModel::closeSettings() {
    if (const auto model = held()) navigationOf(*model).closeSettings();
}

}  // namespace OrvoUI::Surfaces
