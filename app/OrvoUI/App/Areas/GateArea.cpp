/*
 * Bridges the account gate, the speech model setup and the notice of a temporary library from the
 * model to QML. The getters read the model afresh through `read`, and the operations go back to it
 * through `act`. Plain values notify through the table given to `setTable`. The gate's kind and
 * the banner are derived, so `follow` works them out again and compares them with `kind_` and
 * `banner_`, the last announced values. The constructor has to fill those two before the first
 * service announcement, or `follow` would compare against the wrong start.
 */
#include "OrvoUI/App/Areas/GateArea.h"

#include "OrvoUI/App/WebPage.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/AccountService.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServiceTopic.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::AppModelModelSetup;
using Topic = Model::AppModelTopic;
using ModelSetupTopic = Model::AppModelModelSetupTopic;
using NavigationTopic = Model::AppModelNavigationTopic;

// An empty optional becomes None, so nothing covers the window. The switch has no default: a kind
// added to the model without a case here also ends at the last return and shows no gate.
AppEnums::AccountGate gateOf(const std::optional<AppModelModelSetup::AccountGate>& gate) {
    if (!gate) return AppEnums::AccountGate::None;
    switch (gate->kind) {
        case AppModelModelSetup::AccountGate::Kind::checking:
            return AppEnums::AccountGate::Checking;
        case AppModelModelSetup::AccountGate::Kind::signIn:
            return AppEnums::AccountGate::SignIn;
    }
    return AppEnums::AccountGate::None;
}

}  // namespace

GateArea::GateArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("gate", std::move(model), parent), speechSourceItems_(this) {
    // `kind` has no row because no single topic decides it; it is announced from `follow`. One
    // signal can serve several properties: modelSetupChanged covers setupStep and setupRunning,
    // and speechSourcesChanged covers speechModelRepository too.
    static constexpr Entry<GateArea> table[] = {
        {ModelSetupTopic::modelSetup, &GateArea::modelSetupChanged},
        {ModelSetupTopic::modelsRequired, &GateArea::modelsRequiredChanged},
        {ModelSetupTopic::modelsSetupDone, &GateArea::modelsSetupDoneChanged},
        {ModelSetupTopic::missingModelsBannerDismissed, &GateArea::missingModelsBannerChanged},
        {ModelSetupTopic::speechModelSources, &GateArea::speechSourcesChanged},
        {Model::AppModelHousekeepingTopic::libraryIsTemporary, &GateArea::temporaryLibraryChanged},
    };
    setTable(table);
    // The lines follow every announcement of the sources, a new model's too.
    connect(this, &GateArea::speechSourcesChanged, this, &GateArea::showSpeechSourceItems);
    // The connection above reacts only to later signals, so the lines the model already holds are
    // put into the list once by hand.
    showSpeechSourceItems();
    // The gate and the banner are also worked out from three services,
    // which the model does not announce.
    act([this](AppModel& m) {
        // Starting values, taken without a signal. With the members' defaults, None and false, a
        // gate already at SignIn would be announced as a change by the first `follow` though
        // nothing had moved.
        kind_ = gateOf(modelSetupOf(m).accountGate());
        banner_ = modelSetupOf(m).showsMissingModelsBanner();
        // `this` as the context object ends the connection when the area is destroyed, so the
        // lambda cannot run on a dead area. The two connections below rely on the same.
        connect(&accountOf(m), &Model::AccountService::changed, this,
                [this](Model::AccountService::Topic t) {
                    if (t == Model::AccountService::Topic::state) follow();
                });
        connect(&liveOf(m), &Model::LiveSession::changed, this,
                [this](Model::LiveSession::Topic t) {
                    if (t == Model::LiveSession::Topic::state) follow();
                });
        connect(&deviceOf(m), &Model::DeviceStatus::changed, this,
                [this](Model::DeviceStatus::Topic t) {
                    if (t == Model::DeviceStatus::Topic::speechModels) follow();
                });
    });
}

// Announces the derived values that differ from the last announced ones, so extra calls do no
// harm. If `kind_` is SignIn and the model's gate is now empty, `kind()` answers None and
// kindChanged goes out once; a second call compares None with None and stays silent.
void GateArea::follow() {
    const bool banner = missingModelsBanner();
    if (banner != banner_) {
        // Stored before the signal, so a handler that leads back into `follow` finds the values
        // equal and does not announce them again.
        banner_ = banner;
        emit missingModelsBannerChanged();
    }
    const AppEnums::AccountGate now = kind();
    // This return ends the function, which is why the banner is handled first: it can change while
    // the kind stays the same.
    if (now == kind_) return;
    kind_ = now;
    emit kindChanged();
}

// Topics here matter as inputs of the derived values. modelsRequired plays both parts: the table
// emits its own signal, and it may also move the gate or the banner.
void GateArea::modelChanged(Topic topic) {
    // The table has announced the banner's Dismiss.
    if (topic == ModelSetupTopic::missingModelsBannerDismissed) {
        // Records the new value without a signal. If `banner_` stayed true after a Dismiss, the
        // next `follow` would read false, see a difference and announce the same change a second
        // time.
        banner_ = missingModelsBanner();
        return;
    }
    // `kind` and the banner are worked out from these and from the
    // services: each notifies only when what it names changes.
    if (topic == Model::AppModelServiceTopic::requiresAccount ||
        topic == ModelSetupTopic::modelsRequired || topic == Model::AppModelOwnTopic::isFinishing ||
        topic == NavigationTopic::sheet || topic == NavigationTopic::screen) {
        follow();
    }
}

// Worked out on each read and not taken from `kind_`, which serves the comparison in `follow`. The
// last argument is the answer when there is no model to read.
AppEnums::AccountGate GateArea::kind() const {
    return read<AppEnums::AccountGate>(
        [](const AppModel& m) { return gateOf(modelSetupOf(m).accountGate()); },
        AppEnums::AccountGate::None);
}

AppEnums::ModelSetup GateArea::setupStep() const {
    return convertEnum<AppEnums::ModelSetup>(modelSetup().kind);
}

bool GateArea::setupRunning() const {
    return modelSetup().isRunning();
}

bool GateArea::modelsRequired() const {
    return read<bool>([](const AppModel& m) { return modelSetupOf(m).modelsRequired.get(); });
}

bool GateArea::modelsSetupDone() const {
    return read<bool>([](const AppModel& m) { return modelSetupOf(m).modelsSetupDone.get(); });
}

bool GateArea::missingModelsBanner() const {
    return read<bool>([](const AppModel& m) { return modelSetupOf(m).showsMissingModelsBanner(); });
}

bool GateArea::temporaryLibrary() const {
    return read<bool>([](const AppModel& m) { return housekeepingOf(m).libraryIsTemporary.get(); });
}

// Title and body come from the same notice and share one signal, so QML refreshes both together.
QString GateArea::temporaryLibraryTitle() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(housekeepingOf(m).temporaryLibraryNotice().title);
    });
}

QString GateArea::temporaryLibraryBody() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(housekeepingOf(m).temporaryLibraryNotice().body);
    });
}

void GateArea::dismissMissingModelsBanner() {
    act([](AppModel& m) { modelSetupOf(m).dismissMissingModelsBanner(); });
}

void GateArea::openModelSettings() {
    act([](AppModel& m) { navigationOf(m).openSettings(Model::SettingsTab::models); });
}

// Looks the page up by id among the current sources, then opens it outside the read. An id that
// matches no item and an item without a conditions page both give an empty string, and the call
// ends without a toast.
void GateArea::openSpeechModelPage(const QString& id) {
    const QString page = read<QString>([&id](const AppModel& m) {
        for (const Model::SpeechModelItem& item : modelSetupOf(m).speechModelSources.get().items) {
            if (QString::fromStdString(item.id) == id)
                return QString::fromStdString(item.conditionsPage);
        }
        return QString();
    });
    if (page.isEmpty()) return;
    // The callback holds what it needs and not the area: a copy of the page for the message, and
    // the model weakly, so that a pending launch does not keep it alive. If the model is gone by
    // then, the failure is dropped silently.
    WebPage::open(*launcher_, page, [model = std::weak_ptr(model()), page](bool opened) {
        if (opened) return;
        if (const auto held = model.lock())
            toastsOf(*held).showGuidanceToast(WebPage::unopenedMessage(page).toStdString());
    });
}

// Must not be given null: `openSpeechModelPage` dereferences the launcher.
void GateArea::setLauncher(std::shared_ptr<ProgramLauncher> launcher) {
    launcher_ = std::move(launcher);
}

// Both steps run in one `act`, the settings first, so the tab that shows the progress is asked for
// before the download starts.
void GateArea::downloadFromBanner() {
    act([](AppModel& m) {
        navigationOf(m).openSettings(Model::SettingsTab::models);
        modelSetupOf(m).downloadSpeechFiles();
    });
}

Model::ModelSetup GateArea::modelSetup() const {
    return read<Model::ModelSetup>(
        [](const AppModel& m) { return modelSetupOf(m).modelSetup.get(); });
}

void GateArea::downloadSpeechFiles() {
    act([](AppModel& m) { modelSetupOf(m).downloadSpeechFiles(); });
}

void GateArea::cancelSpeechDownload() {
    act([](AppModel& m) { modelSetupOf(m).cancelSpeechDownload(); });
}

void GateArea::retryModelDownload() {
    act([](AppModel& m) { hooksOf(m).onRetryModelDownload(); });
}

void GateArea::cancelSpeechImport() {
    act([](AppModel& m) { modelSetupOf(m).cancelSpeechImport(); });
}

void GateArea::importSpeechModels(const QUrl& folder) {
    // isLocalFile holds only for the file scheme, so a web URL or an empty one stops here. A file
    // URL for /data/models reaches the model as the plain path "/data/models".
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) return;
    act([path = folder.toLocalFile().toStdString()](AppModel& m) {
        modelSetupOf(m).importSpeechModels(path);
    });
}

// The whole face is built anew on each call. `showSpeechSourceItems` takes its lines from here
// too, so the property and the list model show the same content.
SpeechSourcesFace GateArea::speechSources() const {
    const auto sources = read<Model::SpeechModelSources>(
        [](const AppModel& m) { return modelSetupOf(m).speechModelSources.get(); });
    using State = Model::SpeechModelItem::State;
    const bool importing =
        read<bool>([](const AppModel& m) { return modelSetupOf(m).speechImportRunning(); });
    SpeechSourcesFace face{
        QString::fromStdString(Model::headline(sources)), sources.isRunning(), importing, {}};
    for (const Model::SpeechModelItem& item : sources.items) {
        const auto fraction = Model::fraction(item);
        // Installed, failed and working have a tone of their own; whatever else there is, a state
        // added later included, falls to "neutral".
        const char* tone = item.state == State::installed ? "ok"
                           : item.state == State::failed  ? "problem"
                           : item.state == State::working ? "working"
                                                          : "neutral";
        // Progress goes out as two values, because no progress and progress at zero look alike as
        // a number: no fraction gives false and 0, a fraction of 0.4 gives true and 0.4. The
        // values are positional and must keep the order of SpeechSourceItemFace.
        face.items.append({QString::fromStdString(item.id),
                           QString::fromStdString(Model::title(item)),
                           QString::fromStdString(Model::detail(item)), QString::fromLatin1(tone),
                           fraction.has_value(), fraction.value_or(0),
                           QString::fromStdString(item.conditionsPage)});
    }
    return face;
}

// Runs once at construction and then on each speechSourcesChanged.
void GateArea::showSpeechSourceItems() {
    const QList<SpeechSourceItemFace> items = speechSources().items;
    speechSourceItems_.show({items.begin(), items.end()});
}

SpeechModelRepositoryFace GateArea::speechModelRepository() const {
    return read<SpeechModelRepositoryFace>([](const AppModel& m) {
        const Model::SpeechModelRepository& shown = modelSetupOf(m).speechModelRepository.get();
        const Model::SpeechModelRepository& defaults =
            modelSetupOf(m).speechModelRepositoryDefaults;
        const Model::SpeechModelHubAccess& access = modelSetupOf(m).speechModelHubAccess.get();
        return SpeechModelRepositoryFace{
            static_cast<bool>(hooksOf(m).onSpeechModelRepositoryChange),
            QString::fromStdString(shown.host), QString::fromStdString(shown.owner),
            QString::fromStdString(defaults.host), QString::fromStdString(defaults.owner),
            shown == defaults, static_cast<bool>(hooksOf(m).onHubTokenChange), access.tokenStored,
            access.environmentToken, modelSetupOf(m).usesMirror(), access.mirrorTrusted,
            access.tokensKept,
            // Accepted only for a hub on this computer.
            QString::fromStdString(shown.host).startsWith("http://", Qt::CaseInsensitive)};
    });
}

// The model answers a reason when it refuses and an empty optional when it accepts. The lambda
// writes the reason into `problem` by reference, so on success that stays empty.
QString GateArea::changeSpeechModelRepository(const QString& host, const QString& owner) {
    QString problem;
    act([&](AppModel& m) {
        if (const auto text = modelSetupOf(m).changeSpeechModelRepository(
                {host.toStdString(), owner.toStdString()}))
            problem = QString::fromStdString(*text);
    });
    return problem;
}

// Takes the same path as a typed change, only with the default values, so it can be refused in the
// same way.
QString GateArea::resetSpeechModelRepository() {
    QString problem;
    act([&](AppModel& m) {
        if (const auto text = modelSetupOf(m).changeSpeechModelRepository(
                modelSetupOf(m).speechModelRepositoryDefaults))
            problem = QString::fromStdString(*text);
    });
    return problem;
}

void GateArea::keepHubToken(const QString& token) {
    act([&token](AppModel& m) { modelSetupOf(m).setHubToken(token.toStdString()); });
}

void GateArea::forgetHubToken() {
    act([](AppModel& m) { modelSetupOf(m).forgetHubToken(); });
}

void GateArea::setMirrorTrusted(bool trusted) {
    act([trusted](AppModel& m) { modelSetupOf(m).setMirrorTrusted(trusted); });
}

// Returns without waiting for the outcome. A change of the account's state comes back through the
// connection made in the constructor, which calls `follow`, and that announces the kind if it
// moved.
void GateArea::signOut() {
    act([](AppModel& m) { OrvoRuntime::spawn(accountOf(m).signOut(), "sign-out"); });
}

}  // namespace OrvoUI::App
