/*
 * Stands between the settings rows in QML and the live app model: getters turn current state into
 * face values, and the press, choose and set methods carry a user's act to the area that owns it.
 * The model is looked up anew through the view model's bridge whenever a call needs it; without
 * one, those getters return an empty face or list and the actions do nothing. follow() subscribes
 * to the sources behind the faces and folds their signals into changed(). Choices arrive as list
 * positions, so the lists read in choose() and chooseDestination() must keep the order of the
 * menus drawn.
 */
#include "OrvoUI/Surfaces/Settings/SettingsRowControls.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelModelSetup.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"
#include "OrvoUI/Surfaces/Settings/SettingsControlFaces.h"
#include "OrvoUI/Surfaces/Settings/SettingsDetails.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include <QColor>

#include "RawValue/RawValue.h"

namespace OrvoUI::Surfaces {

namespace {

namespace Bindings = SettingsBindings;
namespace Details = SettingsDetails;

// Used twice: as the note on the last ticked language box, and as the toast when a change to the
// languages is refused.
constexpr const char* lastLanguageNote = "At least one language stays allowed";

// The notes list shows this many rows and counts the rest.
constexpr std::size_t shownNotes = 50;

// Keeps the service's order and leaves no region out, available or not. choose() relies on this
// when it turns a menu position back into a region.
std::vector<Bindings::Region> regionsOf(const Model::AppModel& model) {
    std::vector<Bindings::Region> regions;
    for (const auto& region : serviceOf(model).serverRegions.get())
        regions.push_back({region.id, region.name, region.available});
    return regions;
}

}  // namespace

SettingsRowControls::SettingsRowControls(QObject* parent) : QObject(parent) {}

void SettingsRowControls::setViewModel(SettingsViewModel* viewModel) {
    // Setting the same view model again must not rebuild the connections or send signals.
    if (viewModel == viewModel_) return;
    viewModel_ = viewModel;
    // The new sources are connected before anyone is told, so a change that follows from these
    // signals is already heard.
    follow();
    emit viewModelChanged();
    emit changed();
}

// Returns a shared pointer locked from the one the library area holds. A caller keeps it in a
// local for the length of its work, so the model cannot go away halfway through. Null means that
// there is no view model, no bridge or no model any more, and callers must check for it.
std::shared_ptr<Model::AppModel> SettingsRowControls::model() const {
    if (!viewModel_ || !viewModel_->bridge()) return nullptr;
    return viewModel_->bridge()->library()->heldModel().lock();
}

void SettingsRowControls::follow() {
    // Old connections go first. Without this, each new bridge would add a second set, and one
    // change in a source would emit changed() several times.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    if (!viewModel_) return;
    // One signal without detail stands for every source, so a listener has to read again whatever
    // it shows.
    const auto tell = [this] { emit changed(); };
    // This connection is made even when there is no bridge or model yet, as it is what brings the
    // others later: when the bridge changes, follow() runs again and connects to whatever can be
    // reached then. The sources are reconnected before changed() goes out.
    connections_.push_back(connect(viewModel_, &SettingsViewModel::bridgeChanged, this, [this] {
        follow();
        emit changed();
    }));
    // The account and the updater hang on the context, not on the model, so they are followed
    // before the model check and still report when there is no model.
    if (auto* context = viewModel_->context()) {
        if (auto* account = context->account())
            connections_.push_back(connect(account, &Model::AccountService::changed, this, tell));
        if (auto* updater = context->updater())
            connections_.push_back(connect(updater, &Model::AppUpdater::changed, this, tell));
    }
    // Held only until follow() returns. The connections capture `this` and not the model, so they
    // do not prolong its life.
    const auto model = this->model();
    if (!model) return;
    connections_.push_back(connectChanged(*model, this, tell));
    connections_.push_back(connect(&deviceOf(*model), &Model::DeviceStatus::changed, this, tell));
    connections_.push_back(connect(&liveOf(*model), &Model::LiveSession::changed, this, tell));
    connections_.push_back(connect(&storeOf(*model), &Model::MeetingStore::changed, this, tell));
}

// A missing view model, context or account counts as signed out.
bool SettingsRowControls::signedIn() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    return account && account->state().isSignedIn();
}

// The menu is built from the retention in force now. The position a user picks comes back through
// choose() as "keepAudio", where it indexes Model::allAudioRetentions.
SettingsMenuFace SettingsRowControls::keepAudioMenu() const {
    const auto model = this->model();
    return model ? SettingsMenuFace(
                       Bindings::keepAudioMenu(housekeepingOf(*model).audioRetention.get()))
                 : SettingsMenuFace();
}

SettingsMenuFace SettingsRowControls::speakerEngineMenu() const {
    const auto model = this->model();
    return model ? SettingsMenuFace(Bindings::speakerEngineMenu(
                       settingsOf(*model).captureFrontEnd().speakerEngine))
                 : SettingsMenuFace();
}

// Offers the filters the live session has available, not every filter there is. choose() reads the
// same list again to resolve a position.
SettingsMenuFace SettingsRowControls::noiseFilterMenu() const {
    const auto model = this->model();
    return model ? SettingsMenuFace(
                       Bindings::noiseFilterMenu(liveOf(*model).availableNoiseFilters(),
                                                 settingsOf(*model).captureFrontEnd().noiseFilter))
                 : SettingsMenuFace();
}

SettingsMenuFace SettingsRowControls::translationDisplayMenu() const {
    const auto model = this->model();
    return model ? SettingsMenuFace(Bindings::translationDisplayMenu(
                       translationOf(*model).translationDisplayMode.get()))
                 : SettingsMenuFace();
}

// Passes both the stored preference and the region in use, since the two can differ: the
// preference may be "auto", which names no region.
SettingsMenuFace SettingsRowControls::regionMenu() const {
    const auto model = this->model();
    if (!model) return {};
    return SettingsMenuFace(Bindings::regionMenu(regionsOf(*model),
                                                 serviceOf(*model).serverPreference.get(),
                                                 serviceOf(*model).serverRegionInUse.get()));
}

// Without an updater, a default status still goes through updateFace(), so the row shows the face
// of that status and not an empty one.
SettingsUpdateFace SettingsRowControls::updateStatus() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* updater = context ? context->updater() : nullptr;
    return SettingsUpdateFace(
        Details::updateFace(updater ? updater->status() : Model::AppUpdateStatus{}));
}

SettingsTokenMeterFace SettingsRowControls::tokenMeter() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    const auto usage = account ? account->usage() : std::nullopt;
    // No account and an account without usage figures end alike, in the empty face.
    if (!usage) return {};
    return SettingsTokenMeterFace(Details::tokenMeter(*usage));
}

QList<SettingsStorageSlice> SettingsRowControls::storageSlices() const {
    const auto model = this->model();
    if (!model) return {};
    QList<SettingsStorageSlice> slices;
    // The list is a temporary owned by this loop, so its slices can be moved out instead of
    // copied.
    for (auto& slice :
         Details::storageSlices(deviceOf(*model).storage(), deviceOf(*model).speechModels()))
        slices.push_back(SettingsStorageSlice(std::move(slice)));
    return slices;
}

// Works from the slices the caller holds, not from a fresh read of the device, so the widths
// belong to the slices being drawn even if storage has changed since.
QVariantList SettingsRowControls::sliceWidths(const QList<SettingsStorageSlice>& slices,
                                              double width) const {
    std::vector<Details::StorageSlice> values;
    for (const auto& slice : slices) values.push_back(slice.value());
    QVariantList widths;
    for (const double w : Details::sliceWidths(values, width)) widths.push_back(w);
    return widths;
}

SettingsFilesFace SettingsRowControls::speechFiles() const {
    const auto model = this->model();
    // Without a model the control is not drawn; its fields still read.
    if (!model) return {};
    // Four sources decide this face: the setup state, the models on the device, their sources and
    // the live session's state. pressSpeechFiles() passes the same four, and a new input has to be
    // added in both places.
    return SettingsFilesFace(Details::speechFiles(
        modelSetupOf(*model).modelSetup.get(), deviceOf(*model).speechModels(),
        modelSetupOf(*model).speechModelSources.get(), liveOf(*model).state()));
}

// `besideModelRow` is handed on to the face. pressTranslationFiles() builds its own face with this
// set to false.
SettingsFilesFace SettingsRowControls::translationFilesFor(bool besideModelRow) const {
    const auto model = this->model();
    if (!model) return {};
    return SettingsFilesFace(Details::translationFiles(
        translationOf(*model).translationEngine.get(), deviceOf(*model).storage(),
        liveOf(*model).state(), besideModelRow));
}

// Applies the menu item at `index` for the control named by `kind`. Each branch checks the
// position against its list as it stands now, so one from a menu that has since grown shorter is
// dropped. An unknown kind does nothing.
void SettingsRowControls::choose(const QString& kind, int index) {
    const auto model = this->model();
    // Negative positions stop here, before the cast to an unsigned type would turn -1 into a huge
    // number.
    if (!model || index < 0) return;
    const auto at = static_cast<std::size_t>(index);
    if (kind == "keepAudio") {
        if (at < Model::allAudioRetentions.size())
            housekeepingOf(*model).keepAudio(Model::allAudioRetentions[at]);
    } else if (kind == "speakerEngine") {
        const auto engines = platform::allCases<Model::SpeakerEngine>();
        if (at < engines.size()) settingsOf(*model).setSpeakerEngine(engines[at]);
    } else if (kind == "noiseFilter") {
        // Read afresh, as the offered filters can differ from those in the menu when it was
        // opened.
        const auto offered = liveOf(*model).availableNoiseFilters();
        if (at < offered.size()) settingsOf(*model).setNoiseFilter(offered[at]);
    } else if (kind == "translationDisplay") {
        const auto modes = platform::allCases<Model::TranslationDisplayMode>();
        if (at < modes.size()) translationOf(*model).showTranslations(modes[at]);
    } else if (kind == "modelThreads") {
        // Item 0 is "Automatic" (0), item n the count n.
        if (index <= environmentOf(*model).physicalCores) Model::useModelThreads(*model, index);
    } else if (kind == "serverRegion") {
        // Regions under maintenance stay choosable; the account layer maps
        // the id to its host.
        const auto& regions = serviceOf(*model).serverRegions.get();
        // The menu has one item more than there are regions, so `at` may equal the size: with 3
        // regions, 0 to 3 are valid and 4 is not.
        if (at > regions.size()) return;
        // Item 0 is the automatic choice, so item 2 is regions[1]. The id is copied and does not
        // depend on the list during the calls below.
        const std::string id = at == 0 ? std::string("auto") : regions[at - 1].id;
        // Picking the current preference again ends here, so the hook runs only for a real change.
        if (id == serviceOf(*model).serverPreference.get()) return;
        serviceOf(*model).preferServer(id);
        // The preference is set before the hook runs, so a hook that reads it back finds the new
        // id. The hook may be unset.
        if (hooksOf(*model).onServerPreferenceChange) hooksOf(*model).onServerPreferenceChange(id);
    }
}

// Works out the face again at the moment of the press, so the press acts on the present state and
// not on what was last drawn. If the download has ended meanwhile, the button is no longer
// `cancel` and nothing is cancelled. `remove` has no branch here: deletion goes through
// deleteSpeechFiles().
void SettingsRowControls::pressSpeechFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face =
        Details::speechFiles(modelSetupOf(*model).modelSetup.get(), deviceOf(*model).speechModels(),
                             modelSetupOf(*model).speechModelSources.get(), liveOf(*model).state());
    if (face.button == Details::FilesButton::cancel) modelSetupOf(*model).cancelSpeechDownload();
    // The face was taken once, above, so cancelling cannot lead straight into a new download in
    // the same press.
    if (face.button == Details::FilesButton::download) modelSetupOf(*model).downloadSpeechFiles();
}

// Follows the same course as pressSpeechFiles(): the face is made anew, and only `cancel` and
// `download` act. Deletion goes through deleteTranslationFiles().
void SettingsRowControls::pressTranslationFiles() {
    const auto model = this->model();
    if (!model) return;
    const auto face =
        Details::translationFiles(translationOf(*model).translationEngine.get(),
                                  deviceOf(*model).storage(), liveOf(*model).state(), false);
    if (face.button == Details::FilesButton::cancel)
        translationOf(*model).cancelTranslationDownload();
    if (face.button == Details::FilesButton::download)
        translationOf(*model).downloadTranslationModel();
}

// Asks no question of its own; a caller that wants a confirmation has to get it first.
void SettingsRowControls::deleteSpeechFiles() {
    if (const auto model = this->model())
        recordingOf(*model).deleteFiles(Model::AppModelRecording::DownloadedFiles::speech);
}

void SettingsRowControls::deleteTranslationFiles() {
    if (const auto model = this->model())
        recordingOf(*model).deleteFiles(Model::AppModelRecording::DownloadedFiles::translation);
}

SettingsEngineFace SettingsRowControls::translationEngine() const {
    const auto model = this->model();
    if (!model) return {};
    return SettingsEngineFace(Details::engineFace(translationOf(*model).translationEngine.get()));
}

SettingsStoredTranslationsFace SettingsRowControls::storedTranslations() const {
    const auto model = this->model();
    if (!model) return {};
    const auto storage = storeOf(*model).translationStorage();
    // The count is kept at 0 or more, so a negative one from the store leaves clearEnabled()
    // false. The text is made from the count as the store gave it.
    return {Details::storedTranslationsText(storage.count, storage.bytes),
            std::max<std::int64_t>(storage.count, 0)};
}

SettingsBudgetFace SettingsRowControls::modelBudget() const {
    const auto model = this->model();
    if (!model) return {};
    const auto& residency = Model::modelResidencyOf(*model);
    // Positions start at 0, so the last one is the number of stops less one: 7 stops give 6.
    return {Details::budgetLabel(residency), Details::budgetPosition(residency.budget),
            static_cast<int>(Model::modelMemoryBudgetStops().size()) - 1};
}

SettingsPlanFace SettingsRowControls::translationPlan() const {
    const auto model = this->model();
    if (!model) return {};
    return SettingsPlanFace(Details::planLine(Model::modelResidencyOf(*model)));
}

// The core count bounds the menu here and the accepted position in choose(), so both must come
// from the same field.
SettingsMenuFace SettingsRowControls::modelThreadsMenu() const {
    const auto model = this->model();
    return model ? SettingsMenuFace(Bindings::modelThreadsMenu(Model::modelThreadsOf(*model),
                                                               environmentOf(*model).physicalCores))
                 : SettingsMenuFace();
}

// Makes one bar for each day index from 0 to usageChartDays - 1. No account is read, so the bars
// are there even when signed out.
QList<SettingsUsageBar> SettingsRowControls::usageBars() const {
    QList<SettingsUsageBar> bars;
    for (int day = 0; day < Details::usageChartDays; ++day) bars.push_back(SettingsUsageBar(day));
    return bars;
}

QString SettingsRowControls::usageCaption() const {
    const auto* context = viewModel_ ? viewModel_->context() : nullptr;
    const auto* account = context ? context->account() : nullptr;
    // Only `usage` is filled in, and only with an account; the other facts keep their defaults, so
    // the caption must not come to depend on them.
    SettingsFacts facts;
    if (account) facts.usage = account->usage();
    return qtText(SettingsTables::usageCaption(facts));
}

// The palette is fixed and needs no model. The channels are narrowed to float for
// QColor::fromRgbF.
QList<QColor> SettingsRowControls::swatches() const {
    QList<QColor> colours;
    for (const auto& swatch : Details::swatchPalette())
        colours.push_back(QColor::fromRgbF(static_cast<float>(swatch.r),
                                           static_cast<float>(swatch.g),
                                           static_cast<float>(swatch.b)));
    return colours;
}

// The choices keep the order of translationChoices(), which chooseDestination() indexes. If the
// current destination is not among them, no choice is marked, but its label is still shown.
SettingsDestinationFace SettingsRowControls::translationDestination() const {
    const auto model = this->model();
    if (!model) return {};
    const auto current = translationOf(*model).translationDestination.get();
    QList<SettingsDestinationChoice> choices;
    for (const auto choice : translationOf(*model).translationChoices())
        choices.push_back({qtText(std::string(platform::rawValue(choice))),
                           qtText(std::string(Model::label(choice))), choice == current});
    return {qtText(std::string(Model::label(current))), std::move(choices)};
}

QList<SettingsLanguageBox> SettingsRowControls::allowedLanguages() const {
    const auto model = this->model();
    if (!model) return {};
    const auto& allowed = settingsOf(*model).allowedLanguages();
    QList<SettingsLanguageBox> languages;
    for (const auto language : platform::allCases<Model::SpokenLanguage>()) {
        const bool checked = allowed.count(language) > 0;
        // True for the one ticked box when nothing else is allowed. With two languages allowed
        // neither box has the note; once one is unticked, the set's size is 1 and the other box
        // gets it.
        const bool last = checked && allowed.size() == 1;
        languages.push_back({qtText(std::string(platform::rawValue(language))),
                             qtText(std::string(Model::name(language))), checked,
                             last ? QString::fromUtf8(lastLanguageNote) : QString()});
    }
    return languages;
}

QList<DesignSystem::TranslationLanguageChipFace> SettingsRowControls::translationLanguages() const {
    const auto model = this->model();
    if (!model) return {};
    return App::translationLanguageEntries(*model);
}

SettingsNotesFace SettingsRowControls::knowledgeNotes() const {
    const auto model = this->model();
    if (!model) return {};
    const auto notes = storeOf(*model).knowledge();
    QList<SettingsNoteRow> rows;
    // Stopping at shownNotes also limits the meeting lookups below, as there is one for each row
    // made.
    for (std::size_t i = 0; i < notes.size() && i < shownNotes; ++i) {
        const auto& note = notes[i];
        // A note can outlast its meeting or name one the store does not find; the row then reads
        // "Meeting" in place of a title.
        const auto meeting = storeOf(*model).meeting(note.meetingID);
        rows.push_back({qtText(note.id), qtText(note.question), qtText(note.answer),
                        meeting ? qtText(meeting->title) : QString("Meeting")});
    }
    // The sizes are unsigned, so the comparison must come before the subtraction: 20 - 50 would
    // wrap to a huge number. 53 notes give "3 more", and exactly 50 give an empty string.
    const auto past = notes.size() > shownNotes ? notes.size() - shownNotes : 0;
    return {std::move(rows), past > 0 ? tr("%n more", nullptr, static_cast<int>(past)) : QString()};
}

// `tone` is the number a Status control carries: 0 neutral, 1 good, 2 bad.
SettingsToneFace SettingsRowControls::statusTone(int tone) const {
    return SettingsToneFace(Details::statusTone(tone));
}

SettingsStatusIDs SettingsRowControls::statusIDs(const QString& rowID) const {
    // The table names both parts of every status row that has an id
    // ("settings.ai.account.status", "settings.microphone.button").
    return SettingsStatusIDs(rowID);
}

// Needs only the drawn width and no model. The numbers go into a QVariantList, which QML reads as
// an array.
QVariantList SettingsRowControls::fixedStorageWidths(double width) const {
    QVariantList widths;
    for (const double w : Details::fixedStorageWidths(width)) widths.push_back(w);
    return widths;
}

// `action` is one of the words from SettingsEngineFace::action(). Unlike the file buttons, this
// trusts the word passed in and does not work out the face again. "none" and unknown words do
// nothing.
void SettingsRowControls::pressTranslationEngine(const QString& action) {
    const auto model = this->model();
    if (!model) return;
    if (action == "load") {
        // Loading and unloading are left to hooks, which may be unset; the press then has no
        // effect.
        if (hooksOf(*model).onLoadTranslator) hooksOf(*model).onLoadTranslator();
    } else if (action == "unload") {
        if (hooksOf(*model).onUnloadTranslator) hooksOf(*model).onUnloadTranslator();
    } else if (action == "download") {
        translationOf(*model).downloadTranslationModel();
    } else if (action == "cancel") {
        // A press that comes after the download ended finds nothing to stop.
        translationOf(*model).cancelTranslationDownload();
    }
}

// Deletes at once, so any question to the user has to come before this call.
void SettingsRowControls::clearStoredTranslations() {
    const auto model = this->model();
    if (!model) return;
    storeOf(*model).forgetAllTranslations();
    // Comes after the store has forgotten the texts, so the translation area is told only once
    // they are gone.
    translationOf(*model).translationTargetChanged();
    toastsOf(*model).showToast("Stored translations deleted");
}

void SettingsRowControls::setBudgetPosition(double position) {
    const auto model = this->model();
    if (!model) return;
    // A copy, in which only the budget is changed. The whole value is then handed back, so the
    // other residency settings stay as they were.
    auto residency = Model::modelResidencyOf(*model);
    residency.budget = Details::budgetAt(position);
    Model::limitModelResidency(*model, residency);
}

void SettingsRowControls::chooseDestination(int index) {
    const auto model = this->model();
    // Checked before the cast below, as a negative int would become a large unsigned value. The
    // upper bound is checked against the choices offered now, which may be fewer than when the
    // menu was drawn.
    if (!model || index < 0) return;
    const auto choices = translationOf(*model).translationChoices();
    if (static_cast<std::size_t>(index) >= choices.size()) return;
    translationOf(*model).translateInto(choices[static_cast<std::size_t>(index)]);
}

// Returns true only if the change was made. False also covers a missing model and a raw value that
// names no language, and those two show no toast.
bool SettingsRowControls::setLanguageAllowed(const QString& raw, bool allowed) {
    const auto model = this->model();
    if (!model) return false;
    // `raw` is the raw value that allowedLanguages() put in the box, so the two must use the same
    // spelling.
    const auto language = platform::fromRawValue<Model::SpokenLanguage>(raw.toStdString());
    if (!language) return false;
    if (settingsOf(*model).setLanguage(*language, allowed)) return true;
    toastsOf(*model).showGuidanceToast(lastLanguageNote);
    return false;
}

void SettingsRowControls::toggleTranslationLanguage(const QString& code) {
    if (const auto model = this->model()) App::toggleTranslationLanguage(*model, code);
}

// `noteID` is the note's own id, as knowledgeNotes() gives it, and not a row position, so a list
// that has changed since it was drawn cannot make this hit another row.
void SettingsRowControls::deleteNote(const QString& noteID) {
    if (const auto model = this->model()) askOf(*model).deleteNote(noteID.toStdString());
}

}  // namespace OrvoUI::Surfaces
