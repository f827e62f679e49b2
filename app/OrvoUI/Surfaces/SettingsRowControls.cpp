/*
 * Turns the app model, the account and the updater into plain QVariant maps and lists for QML, and
 * turns QML's choices and presses back into calls on the model. Nothing is cached: a getter looks
 * its source up when it is read and gives an empty or default value when a link on the way is
 * null. follow subscribes to the services behind the getters and relays their signals as changed,
 * on which QML reads the properties again. choose takes a menu index as a position in the model's
 * own lists, so the menus must keep that order.
 */
#include "OrvoUI/Surfaces/SettingsRowControls.h"

#include "OrvoUI/App/LibraryArea.h"
#include "OrvoUI/Model/AccountService.h"
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppUpdater.h"
#include "OrvoUI/Model/DeviceStatus.h"
#include "OrvoUI/Model/LiveSession.h"
#include "OrvoUI/Model/MeetingStore.h"
#include "OrvoUI/Surfaces/SettingsBindings.h"
#include "OrvoUI/Surfaces/SettingsDetails.h"

#include "RawValue/RawValue.h"

namespace OrvoUI::Surfaces {

namespace {

namespace Bindings = SettingsBindings;
namespace Details = SettingsDetails;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The strings are the token names QML looks colours up by, so a new Ink needs its own case here as
// well as a colour on the QML side.
QString inkName(Details::Ink ink) {
    using I = Details::Ink;
    switch (ink) {
        case I::t1:
            return "t1";
        case I::t2:
            return "t2";
        case I::t3:
            return "t3";
        case I::fill:
            return "fill";
        case I::accent:
            return "accent";
        case I::accentText:
            return "accentText";
        case I::localText:
            return "localText";
        case I::danger:
            return "danger";
        case I::warn:
            return "warn";
        case I::warnText:
            return "warnText";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a new one.
    return "t2";
}

// QML has no optional, so an unset checked becomes -1, which can't be mistaken for the first item
// at 0.
QVariantMap menuMap(const Bindings::Menu& menu) {
    QVariantList items;
    for (const auto& item : menu.items) items.push_back(qs(item.text));
    return {{"items", items},
            {"checked", menu.checked ? static_cast<int>(*menu.checked) : -1},
            {"face", qs(menu.face)}};
}

QString buttonName(Details::FilesButton button) {
    switch (button) {
        case Details::FilesButton::cancel:
            return "cancel";
        case Details::FilesButton::download:
            return "download";
        case Details::FilesButton::remove:
            return "remove";
        // Leaves the switch for the shared return below, which also catches a value outside the
        // enumerators.
        case Details::FilesButton::none:
            break;
    }
    return "none";
}

// Optionals are flattened for QML. A missing fraction reads 0, the same as a download that has
// just begun, so hasFraction tells the two apart; a missing byteLine or failure becomes an empty
// text.
QVariantMap filesMap(const Details::FilesFace& face) {
    return {{"running", face.running},
            {"progressLine", qs(face.progressLine)},
            {"hasFraction", face.fraction.has_value()},
            {"fraction", face.fraction.value_or(0)},
            {"byteLine", qs(face.byteLine.value_or(""))},
            {"status", qs(face.status)},
            {"button", buttonName(face.button)},
            {"buttonEnabled", face.buttonEnabled},
            {"buttonID", qs(face.buttonID)},
            {"failure", qs(face.failure.value_or(""))}};
}

// Keeps the order of serverRegions and leaves no region out, available or not, because choose
// later finds the region by its position in that same list.
std::vector<Bindings::Region> regionsOf(const Model::AppModel& model) {
    std::vector<Bindings::Region> regions;
    for (const auto& region : model.serverRegions.get())
        regions.push_back({region.id, region.name, region.available});
    return regions;
}

}  // namespace

SettingsRowControls::SettingsRowControls(QObject* parent) : QObject(parent) {}

// The pointer is replaced before follow runs, since follow reads it to decide what to subscribe
// to. Both signals are needed: viewModelChanged covers only the viewModel property, while the
// others are bound to changed and now have another source.
void SettingsRowControls::setViewModel(SettingsViewModel* viewModel) {
    if (viewModel == viewModel_) return;
    viewModel_ = viewModel;
    follow();
    emit viewModelChanged();
    emit changed();
}

// Locks the weak reference the library holds, so the result is null once the model is gone.
// Callers keep the returned shared_ptr in a local, which keeps the model alive until they are done
// with it.
std::shared_ptr<Model::AppModel> SettingsRowControls::model() const {
    if (!viewModel_ || !viewModel_->bridge()) return nullptr;
    return viewModel_->bridge()->library()->heldModel().lock();
}

// Rebuilds the subscriptions from nothing. The old connections go first; otherwise a second run
// would double them, and one change in the account would emit changed twice. With a null view
// model it ends with no connections at all.
void SettingsRowControls::follow() {
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (!viewModel_) return;
    const auto tell = [this] { emit changed(); };
    // Another bridge can lead to another model, so the services are followed anew before QML is
    // told to read again. The other way round, QML would still read the new values but their next
    // change could be missed.
    connections_.push_back(connect(viewModel_, &SettingsViewModel::bridgeChanged, this, [this] {
        follow();
        emit changed();
    }));
    // The account and the updater hang on the context, not on the model, so they are followed even
    // when there is no model and the function returns early below.
    if (auto* context = viewModel_->context()) {
        if (auto* account = context->account())
            connections_.push_back(connect(account, &Model::AccountService::changed, this, tell));
        if (auto* updater = context->updater())
            connections_.push_back(connect(updater, &Model::AppUpdater::changed, this, tell));
    }
    const auto model = this->model();
    if (!model) return;
    // Device, live session and store announce their changes themselves; listening to the model
    // alone would leave the storage, noise filter and file values standing still.
    connections_.push_back(connect(model.get(), &Model::AppModel::changed, this, tell));
    connections_.push_back(connect(&model->device(), &Model::DeviceStatus::changed, this, tell));
    connections_.push_back(connect(&model->live(), &Model::LiveSession::changed, this, tell));
    connections_.push_back(connect(&model->store(), &Model::MeetingStore::changed, this, tell));
}

// A missing view model, context or account counts as signed out.
bool SettingsRowControls::signedIn() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    return account && account->state().isSignedIn();
}

QVariantMap SettingsRowControls::keepAudioMenu() const {
    const auto model = this->model();
    return model ? menuMap(Bindings::keepAudioMenu(model->audioRetention.get())) : QVariantMap{};
}

QVariantMap SettingsRowControls::speakerEngineMenu() const {
    const auto model = this->model();
    return model ? menuMap(Bindings::speakerEngineMenu(model->captureFrontEnd().speakerEngine))
                 : QVariantMap{};
}

// The offered filters come from the live session and can differ from one read to the next; choose
// asks for the same list again when an item is picked.
QVariantMap SettingsRowControls::noiseFilterMenu() const {
    const auto model = this->model();
    return model ? menuMap(Bindings::noiseFilterMenu(model->live().availableNoiseFilters(),
                                                     model->captureFrontEnd().noiseFilter))
                 : QVariantMap{};
}

QVariantMap SettingsRowControls::translationDisplayMenu() const {
    const auto model = this->model();
    return model ? menuMap(Bindings::translationDisplayMenu(model->translationDisplayMode.get()))
                 : QVariantMap{};
}

// The menu gets both the preference and the region in use, as a preference of "auto" doesn't say
// which region serves the app.
QVariantMap SettingsRowControls::regionMenu() const {
    const auto model = this->model();
    if (!model) return {};
    return menuMap(Bindings::regionMenu(regionsOf(*model), model->serverPreference.get(),
                                        model->serverRegionInUse.get()));
}

// Unlike the menus this never returns an empty map: without an updater the face is worked out from
// a default AppUpdateStatus, so QML finds the same fields either way.
QVariantMap SettingsRowControls::updateStatus() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* updater = context ? context->updater() : nullptr;
    const auto face = Details::updateFace(updater ? updater->status() : Model::AppUpdateStatus{});
    return {{"text", qs(face.text)},
            {"ink", inkName(face.ink)},
            {"icon", qs(std::string(platform::rawValue(face.icon)))},
            {"showsBar", face.showsBar},
            {"hasProgress", face.barProgress.has_value()},
            {"progress", face.barProgress.value_or(0)},
            {"checkEnabled", face.checkEnabled}};
}

// Without an account, or before its usage is there, the map holds known = false and nothing else.
// usageKnown reads that field, so it must be set on both paths.
QVariantMap SettingsRowControls::tokenMeter() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    const auto usage = account ? account->usage() : std::nullopt;
    if (!usage) return {{"known", false}};
    const auto meter = Details::tokenMeter(*usage);
    return {{"known", true},
            {"text", qs(meter.text)},
            {"accessibleValue", qs(meter.accessibleValue)},
            {"danger", meter.danger},
            {"fillWidth", meter.fillWidth},
            {"warnFill", meter.warnFill}};
}

// Bytes travel as qlonglong, a type QVariant holds directly, because QML hands this list back to
// sliceWidths, which reads them from it.
QVariantList SettingsRowControls::storageSlices() const {
    const auto model = this->model();
    if (!model) return {};
    QVariantList slices;
    for (const auto& slice :
         Details::storageSlices(model->device().storage(), model->device().speechModels()))
        slices.push_back(QVariantMap{{"id", qs(slice.id)},
                                     {"title", qs(slice.title)},
                                     {"detail", qs(slice.detail)},
                                     {"size", qs(slice.size)},
                                     {"bytes", static_cast<qlonglong>(slice.bytes)}});
    return slices;
}

// Only the byte counts are taken from the maps; the other StorageSlice fields stay empty. The
// values are filled by position, so a change in the order of that struct's members must be
// followed here. A map without "bytes" counts as 0.
QVariantList SettingsRowControls::sliceWidths(const QVariantList& slices, double width) const {
    std::vector<Details::StorageSlice> values;
    for (const auto& slice : slices)
        values.push_back({{}, {}, {}, slice.toMap().value("bytes").toLongLong(), {}});
    QVariantList widths;
    for (const double w : Details::sliceWidths(values, width)) widths.push_back(w);
    return widths;
}

QVariantMap SettingsRowControls::speechFiles() const {
    const auto model = this->model();
    // Without a model the control is not drawn; its fields still read.
    if (!model) return filesMap({});
    return filesMap(Details::speechFiles(model->modelSetup.get(), model->device().speechModels(),
                                         model->live().state()));
}

// Both translation properties come through here and differ only in besideModelRow, so they can't
// drift apart in state or progress.
QVariantMap SettingsRowControls::translationFilesFor(bool besideModelRow) const {
    const auto model = this->model();
    if (!model) return filesMap({});
    return filesMap(Details::translationFiles(model->translationEngine.get(),
                                              model->device().storage(), model->live().state(),
                                              besideModelRow));
}

// An unknown kind or an index past the end of its list changes nothing. The lists are read again
// here, so an index from a menu drawn a moment ago is checked against what is offered now.
void SettingsRowControls::choose(const QString& kind, int index) {
    const auto model = this->model();
    if (!model || index < 0) return;
    // The cast is sound only after the check for negative values: -1, the menus' "none checked",
    // would turn into a huge position.
    const auto at = static_cast<std::size_t>(index);
    if (kind == "keepAudio") {
        if (at < Model::allAudioRetentions.size())
            model->audioRetention.set(Model::allAudioRetentions[at]);
    } else if (kind == "speakerEngine") {
        const auto engines = platform::allCases<Model::SpeakerEngine>();
        if (at < engines.size()) model->setSpeakerEngine(engines[at]);
    } else if (kind == "noiseFilter") {
        const auto offered = model->live().availableNoiseFilters();
        if (at < offered.size()) model->setNoiseFilter(offered[at]);
    } else if (kind == "translationDisplay") {
        const auto modes = platform::allCases<Model::TranslationDisplayMode>();
        if (at < modes.size()) model->translationDisplayMode.set(modes[at]);
    } else if (kind == "serverRegion") {
        // Regions under maintenance stay choosable; the account layer maps
        // the id to its host.
        const auto& regions = model->serverRegions.get();
        // Item 0 is "auto" and region n sits at n + 1, so an index equal to the size is still
        // valid. With three regions, 3 picks regions[2], the last one, and 4 is turned away.
        if (at > regions.size()) return;
        const std::string id = at == 0 ? std::string("auto") : regions[at - 1].id;
        // Picking the current region again must not reach the callback, which would announce a
        // change that didn't happen.
        if (id == model->serverPreference.get()) return;
        model->serverPreference.set(id);
        // Called after the preference is set, so a callback that reads the model finds the new id.
        // It may be unset, hence the test.
        if (model->onServerPreferenceChange) model->onServerPreferenceChange(id);
    }
}

// Works out the face again instead of trusting what QML last drew: if the download ended in the
// meantime, the press follows the present button. "remove" and "none" do nothing here; deleting
// has its own method.
void SettingsRowControls::pressSpeechFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face = Details::speechFiles(model->modelSetup.get(), model->device().speechModels(),
                                           model->live().state());
    if (face.button == Details::FilesButton::cancel) model->cancelSpeechDownload();
    if (face.button == Details::FilesButton::download) model->downloadSpeechFiles();
}

// Passes false for besideModelRow whichever of the two controls was pressed, since only the
// button's action is read from the face.
void SettingsRowControls::pressTranslationFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face = Details::translationFiles(
        model->translationEngine.get(), model->device().storage(), model->live().state(), false);
    if (face.button == Details::FilesButton::cancel) model->cancelTranslationDownload();
    if (face.button == Details::FilesButton::download) model->downloadTranslationModel();
}

// Deletes without asking, so the confirmation has to come before this call.
void SettingsRowControls::deleteSpeechFiles() {
    if (const auto model = this->model())
        model->deleteFiles(Model::AppModel::DownloadedFiles::speech);
}

void SettingsRowControls::deleteTranslationFiles() {
    if (const auto model = this->model())
        model->deleteFiles(Model::AppModel::DownloadedFiles::translation);
}

}  // namespace OrvoUI::Surfaces
