#include "OrvoUI/Surfaces/Settings/SettingsRowControls.h"
#include "OrvoUI/Model/QtText.h"

#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/AccountService.h"
#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/AppUpdater.h"
#include "OrvoUI/Model/DeviceStatus.h"
#include "OrvoUI/Model/LiveSession.h"
#include "OrvoUI/Model/MeetingStore.h"
#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include <QColor>

#include "RawValue/RawValue.h"

namespace OrvoUI::Surfaces {

namespace {

namespace Bindings = SettingsBindings;
namespace Details = SettingsDetails;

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
    return "t2";
}

QVariantMap menuMap(const Bindings::Menu& menu) {
    QVariantList items;
    for (const auto& item : menu.items) items.push_back(qtText(item.text));
    return {{"items", items},
            {"checked", menu.checked ? static_cast<int>(*menu.checked) : -1},
            {"face", qtText(menu.face)}};
}

QString buttonName(Details::FilesButton button) {
    switch (button) {
        case Details::FilesButton::cancel:
            return "cancel";
        case Details::FilesButton::download:
            return "download";
        case Details::FilesButton::remove:
            return "remove";
        case Details::FilesButton::none:
            break;
    }
    return "none";
}

QVariantMap filesMap(const Details::FilesFace& face) {
    return {{"running", face.running},
            {"progressLine", qtText(face.progressLine)},
            {"hasFraction", face.fraction.has_value()},
            {"fraction", face.fraction.value_or(0)},
            {"byteLine", qtText(face.byteLine.value_or(""))},
            {"status", qtText(face.status)},
            {"button", buttonName(face.button)},
            {"buttonEnabled", face.buttonEnabled},
            {"buttonID", qtText(face.buttonID)},
            {"failure", qtText(face.failure.value_or(""))}};
}

QString actionName(Details::EngineAction action) {
    switch (action) {
        case Details::EngineAction::load:
            return "load";
        case Details::EngineAction::unload:
            return "unload";
        case Details::EngineAction::download:
            return "download";
        case Details::EngineAction::cancel:
            return "cancel";
        case Details::EngineAction::none:
            break;
    }
    return "none";
}

QString toneName(Model::ReadinessBadge::Tone tone) {
    using T = Model::ReadinessBadge::Tone;
    switch (tone) {
        case T::ready:
            return "ready";
        case T::working:
            return "working";
        case T::problem:
            return "problem";
        case T::idle:
            break;
    }
    return "idle";
}

constexpr const char* lastLanguageNote = "At least one language stays allowed";

// The notes list shows this many rows and counts the rest.
constexpr std::size_t shownNotes = 50;

std::vector<Bindings::Region> regionsOf(const Model::AppModel& model) {
    std::vector<Bindings::Region> regions;
    for (const auto& region : model.serverRegions.get())
        regions.push_back({region.id, region.name, region.available});
    return regions;
}

}  // namespace

SettingsRowControls::SettingsRowControls(QObject* parent) : QObject(parent) {}

void SettingsRowControls::setViewModel(SettingsViewModel* viewModel) {
    if (viewModel == viewModel_) return;
    viewModel_ = viewModel;
    follow();
    emit viewModelChanged();
    emit changed();
}

std::shared_ptr<Model::AppModel> SettingsRowControls::model() const {
    if (!viewModel_ || !viewModel_->bridge()) return nullptr;
    return viewModel_->bridge()->library()->heldModel().lock();
}

void SettingsRowControls::follow() {
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (!viewModel_) return;
    const auto tell = [this] { emit changed(); };
    connections_.push_back(connect(viewModel_, &SettingsViewModel::bridgeChanged, this, [this] {
        follow();
        emit changed();
    }));
    if (auto* context = viewModel_->context()) {
        if (auto* account = context->account())
            connections_.push_back(connect(account, &Model::AccountService::changed, this, tell));
        if (auto* updater = context->updater())
            connections_.push_back(connect(updater, &Model::AppUpdater::changed, this, tell));
    }
    const auto model = this->model();
    if (!model) return;
    connections_.push_back(connect(model.get(), &Model::AppModel::changed, this, tell));
    connections_.push_back(connect(&model->device(), &Model::DeviceStatus::changed, this, tell));
    connections_.push_back(connect(&model->live(), &Model::LiveSession::changed, this, tell));
    connections_.push_back(connect(&model->store(), &Model::MeetingStore::changed, this, tell));
}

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

QVariantMap SettingsRowControls::regionMenu() const {
    const auto model = this->model();
    if (!model) return {};
    return menuMap(Bindings::regionMenu(regionsOf(*model), model->serverPreference.get(),
                                        model->serverRegionInUse.get()));
}

QVariantMap SettingsRowControls::updateStatus() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* updater = context ? context->updater() : nullptr;
    const auto face = Details::updateFace(updater ? updater->status() : Model::AppUpdateStatus{});
    return {{"text", qtText(face.text)},
            {"ink", inkName(face.ink)},
            {"icon", qtText(std::string(platform::rawValue(face.icon)))},
            {"showsBar", face.showsBar},
            {"hasProgress", face.barProgress.has_value()},
            {"progress", face.barProgress.value_or(0)},
            {"checkEnabled", face.checkEnabled}};
}

QVariantMap SettingsRowControls::tokenMeter() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    const auto usage = account ? account->usage() : std::nullopt;
    if (!usage) return {{"known", false}};
    const auto meter = Details::tokenMeter(*usage);
    return {{"known", true},
            {"text", qtText(meter.text)},
            {"accessibleValue", qtText(meter.accessibleValue)},
            {"danger", meter.danger},
            {"fillWidth", meter.fillWidth},
            {"warnFill", meter.warnFill}};
}

QVariantList SettingsRowControls::storageSlices() const {
    const auto model = this->model();
    if (!model) return {};
    QVariantList slices;
    for (const auto& slice :
         Details::storageSlices(model->device().storage(), model->device().speechModels()))
        slices.push_back(QVariantMap{{"id", qtText(slice.id)},
                                     {"title", qtText(slice.title)},
                                     {"detail", qtText(slice.detail)},
                                     {"size", qtText(slice.size)},
                                     {"bytes", static_cast<qlonglong>(slice.bytes)}});
    return slices;
}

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

QVariantMap SettingsRowControls::translationFilesFor(bool besideModelRow) const {
    const auto model = this->model();
    if (!model) return filesMap({});
    return filesMap(Details::translationFiles(model->translationEngine.get(),
                                              model->device().storage(), model->live().state(),
                                              besideModelRow));
}

void SettingsRowControls::choose(const QString& kind, int index) {
    const auto model = this->model();
    if (!model || index < 0) return;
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
    } else if (kind == "modelThreads") {
        // Item 0 is "Automatic" (0), item n the count n.
        if (index <= model->environment().physicalCores) model->modelThreads.set(index);
    } else if (kind == "serverRegion") {
        // Regions under maintenance stay choosable; the account layer maps
        // the id to its host.
        const auto& regions = model->serverRegions.get();
        if (at > regions.size()) return;
        const std::string id = at == 0 ? std::string("auto") : regions[at - 1].id;
        if (id == model->serverPreference.get()) return;
        model->serverPreference.set(id);
        if (model->hooks.onServerPreferenceChange) model->hooks.onServerPreferenceChange(id);
    }
}

void SettingsRowControls::pressSpeechFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face = Details::speechFiles(model->modelSetup.get(), model->device().speechModels(),
                                           model->live().state());
    if (face.button == Details::FilesButton::cancel) model->cancelSpeechDownload();
    if (face.button == Details::FilesButton::download) model->downloadSpeechFiles();
}

void SettingsRowControls::pressTranslationFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face = Details::translationFiles(
        model->translationEngine.get(), model->device().storage(), model->live().state(), false);
    if (face.button == Details::FilesButton::cancel) model->cancelTranslationDownload();
    if (face.button == Details::FilesButton::download) model->downloadTranslationModel();
}

void SettingsRowControls::deleteSpeechFiles() {
    if (const auto model = this->model())
        model->deleteFiles(Model::AppModel::DownloadedFiles::speech);
}

void SettingsRowControls::deleteTranslationFiles() {
    if (const auto model = this->model())
        model->deleteFiles(Model::AppModel::DownloadedFiles::translation);
}

QVariantMap SettingsRowControls::translationEngine() const {
    const auto model = this->model();
    if (!model) return {};
    const auto face = Details::engineFace(model->translationEngine.get());
    return {{"badge", qtText(face.badge)},
            {"tone", toneName(face.tone)},
            {"action", actionName(face.action)},
            {"actionTitle", qtText(face.actionTitle)},
            // Download and the Cancel that replaces it answer to one name.
            {"buttonID", face.action == Details::EngineAction::download ||
                                 face.action == Details::EngineAction::cancel
                             ? QString("settings.translation.download")
                             : QString()},
            {"primary", face.primary},
            {"showsProgress", face.showsProgress},
            {"progressLine", qtText(face.progressLine)},
            {"hasFraction", face.fraction.has_value()},
            {"fraction", face.fraction.value_or(0)}};
}

QVariantMap SettingsRowControls::storedTranslations() const {
    const auto model = this->model();
    if (!model) return {};
    const auto storage = model->store().translationStorage();
    const auto count = std::max<std::int64_t>(storage.count, 0);
    return {{"text", qtText(Details::storedTranslationsText(storage.count, storage.bytes))},
            {"count", static_cast<qlonglong>(count)},
            {"clearEnabled", count > 0}};
}

QVariantMap SettingsRowControls::modelBudget() const {
    const auto model = this->model();
    if (!model) return {};
    const auto& residency = model->modelResidency.get();
    return {{"label", qtText(Details::budgetLabel(residency))},
            {"position", Details::budgetPosition(residency.budget)},
            {"lastPosition", static_cast<int>(Model::modelMemoryBudgetStops().size()) - 1}};
}

QVariantMap SettingsRowControls::translationPlan() const {
    const auto model = this->model();
    if (!model) return {};
    const auto line = Details::planLine(model->modelResidency.get());
    return {{"text", qtText(line.text)}, {"warning", line.warning}};
}

QVariantMap SettingsRowControls::modelThreadsMenu() const {
    const auto model = this->model();
    return model ? menuMap(Bindings::modelThreadsMenu(model->modelThreads.get(),
                                                      model->environment().physicalCores))
                 : QVariantMap{};
}

QVariantList SettingsRowControls::usageBars() const {
    QVariantList bars;
    for (int day = 0; day < Details::usageChartDays; ++day)
        bars.push_back(QVariantMap{{"height", Details::usageBarHeight(day)},
                                   {"ink", inkName(Details::usageBarInk(day))},
                                   {"tooltip", qtText(Details::usageTooltip(day))}});
    return bars;
}

QString SettingsRowControls::usageCaption() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    SettingsFacts facts;
    if (account) facts.usage = account->usage();
    return qtText(SettingsTables::usageCaption(facts));
}

QVariantList SettingsRowControls::swatches() const {
    QVariantList colours;
    for (const auto& swatch : Details::swatchPalette())
        colours.push_back(QColor::fromRgbF(static_cast<float>(swatch.r),
                                           static_cast<float>(swatch.g),
                                           static_cast<float>(swatch.b)));
    return colours;
}

QVariantMap SettingsRowControls::translationDestination() const {
    const auto model = this->model();
    if (!model) return {};
    const auto current = model->translationDestination.get();
    QVariantList choices;
    for (const auto choice : model->translationChoices())
        choices.push_back(QVariantMap{{"raw", qtText(std::string(platform::rawValue(choice)))},
                                      {"label", qtText(std::string(Model::label(choice)))},
                                      {"selected", choice == current}});
    return {{"label", qtText(std::string(Model::label(current)))}, {"choices", choices}};
}

QVariantList SettingsRowControls::allowedLanguages() const {
    const auto model = this->model();
    if (!model) return {};
    const auto& allowed = model->allowedLanguages();
    QVariantList languages;
    for (const auto language : platform::allCases<Model::SpokenLanguage>()) {
        const bool checked = allowed.count(language) > 0;
        const bool last = checked && allowed.size() == 1;
        languages.push_back(
            QVariantMap{{"raw", qtText(std::string(platform::rawValue(language)))},
                        {"name", qtText(std::string(Model::name(language)))},
                        {"checked", checked},
                        {"note", last ? QString::fromUtf8(lastLanguageNote) : QString()}});
    }
    return languages;
}

QVariantList SettingsRowControls::translationLanguages() const {
    const auto model = this->model();
    return model ? App::translationLanguageEntries(*model) : QVariantList{};
}

QVariantMap SettingsRowControls::knowledgeNotes() const {
    const auto model = this->model();
    if (!model) return {};
    const auto notes = model->store().knowledge();
    QVariantList rows;
    for (std::size_t i = 0; i < notes.size() && i < shownNotes; ++i) {
        const auto& note = notes[i];
        const auto meeting = model->store().meeting(note.meetingID);
        rows.push_back(
            QVariantMap{{"id", qtText(note.id)},
                        {"question", qtText(note.question)},
                        {"answer", qtText(note.answer)},
                        {"meeting", meeting ? qtText(meeting->title) : QString("Meeting")}});
    }
    const auto past = notes.size() > shownNotes ? notes.size() - shownNotes : 0;
    return {{"rows", rows},
            {"more", past > 0 ? tr("%n more", nullptr, static_cast<int>(past)) : QString()}};
}

QVariantMap SettingsRowControls::statusTone(int tone) const {
    const auto face = Details::statusTone(tone);
    return {{"icon", qtText(std::string(platform::rawValue(face.icon)))},
            {"ink", inkName(face.ink)}};
}

QVariantMap SettingsRowControls::statusIDs(const QString& rowID) const {
    // The table names both parts of every status row that has an id
    // ("settings.ai.account.status", "settings.microphone.button").
    if (rowID.isEmpty()) return {{"status", QString()}, {"button", QString()}};
    return {{"status", rowID + ".status"}, {"button", rowID + ".button"}};
}

QVariantList SettingsRowControls::fixedStorageWidths(double width) const {
    QVariantList widths;
    for (const double w : Details::fixedStorageWidths(width)) widths.push_back(w);
    return widths;
}

void SettingsRowControls::pressTranslationEngine(const QString& action) {
    const auto model = this->model();
    if (!model) return;
    if (action == "load") {
        if (model->hooks.onLoadTranslator) model->hooks.onLoadTranslator();
    } else if (action == "unload") {
        if (model->hooks.onUnloadTranslator) model->hooks.onUnloadTranslator();
    } else if (action == "download") {
        model->downloadTranslationModel();
    } else if (action == "cancel") {
        // A press that comes after the download ended finds nothing to stop.
        model->cancelTranslationDownload();
    }
}

void SettingsRowControls::clearStoredTranslations() {
    const auto model = this->model();
    if (!model) return;
    model->store().forgetAllTranslations();
    model->translationTargetChanged();
    model->toasts().showToast("Stored translations deleted");
}

void SettingsRowControls::setBudgetPosition(double position) {
    const auto model = this->model();
    if (!model) return;
    auto residency = model->modelResidency.get();
    residency.budget = Details::budgetAt(position);
    model->modelResidency.set(residency);
}

void SettingsRowControls::chooseDestination(int index) {
    const auto model = this->model();
    if (!model || index < 0) return;
    const auto choices = model->translationChoices();
    if (static_cast<std::size_t>(index) >= choices.size()) return;
    model->translationDestination.set(choices[static_cast<std::size_t>(index)]);
}

bool SettingsRowControls::setLanguageAllowed(const QString& raw, bool allowed) {
    const auto model = this->model();
    if (!model) return false;
    const auto language = platform::fromRawValue<Model::SpokenLanguage>(raw.toStdString());
    if (!language) return false;
    if (model->setLanguage(*language, allowed)) return true;
    model->toasts().showToast(lastLanguageNote);
    return false;
}

void SettingsRowControls::toggleTranslationLanguage(const QString& code) {
    if (const auto model = this->model()) App::toggleTranslationLanguage(*model, code);
}

void SettingsRowControls::deleteNote(const QString& noteID) {
    if (const auto model = this->model()) model->deleteNote(noteID.toStdString());
}

}  // namespace OrvoUI::Surfaces
