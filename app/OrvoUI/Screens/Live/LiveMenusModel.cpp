/*
 * Feeds the live toolbar's menus from the app model and carries their clicks back to it. A getter
 * takes the model from held(), reads its current values, lets LiveMenuRules.h decide where a rule
 * applies and converts the result for QML, so the only state kept here is the window width. Topics
 * from the settings, context, translation, store, session and coordinator all end in the one
 * changed signal, after which QML reads the properties again. The invokable methods write through
 * the model and emit nothing themselves; the new values come back by way of the topics.
 */
#include "OrvoUI/Screens/Live/LiveMenusModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Track.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Screens/Live/LiveMenuRules.h"

namespace OrvoUI::Screens {

namespace {

using Model::AppModel;

// QML compares these strings, so a new mark needs a case here and its name in the header's list.
// The switch has no default, which lets the compiler warn about a missing case; the last return
// serves only a value outside the enum.
const char* markName(TranslationMark mark) {
    switch (mark) {
        case TranslationMark::none:
            return "none";
        case TranslationMark::dot:
            return "dot";
        case TranslationMark::ring:
            return "ring";
        case TranslationMark::warningDot:
            return "warningDot";
        case TranslationMark::spinner:
            return "spinner";
    }
    return "none";
}

// The fallback is the full menu, the same content a LiveTranslationFace starts with and
// translationContent() gives without a model.
const char* contentName(TranslationMenuContent content) {
    switch (content) {
        case TranslationMenuContent::downloadRow:
            return "downloadRow";
        case TranslationMenuContent::downloadingRow:
            return "downloadingRow";
        case TranslationMenuContent::fullMenu:
            return "fullMenu";
    }
    return "fullMenu";
}

// Gathers the facts for one face from two places: the translation area holds the switch, the
// engine and the display mode, the coordinator holds busy, held and progress. The getters below
// build a whole face on each read and keep one field of it. A fact added here needs its topic in
// topics() too, or QML goes on showing the old face.
LiveTranslationFace faceOf(const AppModel& model, bool wide) {
    const Model::TranslationCoordinator& coordinator = translationsOf(model);
    // The designated initialisers must keep the order in which LiveTranslationFacts declares its
    // members; C++ rejects any other.
    return liveTranslationFace({.on = translationOf(model).autoTranslateTranscript.get(),
                                .engine = translationOf(model).translationEngine.get(),
                                .busy = coordinator.isBusy(),
                                .held = coordinator.held(),
                                .progress = coordinator.progress(),
                                .displayMode = translationOf(model).translationDisplayMode.get(),
                                .wide = wide});
}

}  // namespace

LiveMenusModel::LiveMenusModel(QObject* parent) : App::Presenter(parent) {}

LiveMenusModel::LiveMenusModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : App::Presenter(parent) {
    // Stands in the body and not in the base's initialiser, because virtual calls made while
    // Presenter is being built would not reach the overrides of topics() and following() below.
    follow(model);
}

App::Presenter::TopicTable LiveMenusModel::topics() {
    using S = Model::MeetingStore::Topic;
    using L = Model::LiveSession::Topic;
    using C = Model::TranslationCoordinator::Topic;
    return {
        on({Model::AppModelSettingsTopic::captureSources,
            Model::AppModelContextTopic::pendingContext, Model::AppModelContextTopic::contextItems,
            Model::AppModelTranslationTopic::translationEngine,
            Model::AppModelTranslationTopic::translationDestination,
            Model::AppModelTranslationTopic::autoTranslateTranscript,
            Model::AppModelTranslationTopic::translationDisplayMode,
            Model::AppModelTranslationTopic::enabledTranslationLanguages},
           &LiveMenusModel::changed),
        // The count re-reads the store's meetings and their context.
        on({S::meetings, S::meetingData}, &LiveMenusModel::changed),
        on({L::state, L::recordedMeeting}, &LiveMenusModel::changed),
        on({C::busy, C::held, C::progress}, &LiveMenusModel::changed),
    };
}

// A newly followed model can change the value behind any property without a topic having fired, so
// everything is announced at once. The argument is not needed, as the getters ask held()
// themselves.
void LiveMenusModel::following(const std::shared_ptr<AppModel>&) {
    emit changed();
}

void LiveMenusModel::setWindowWidth(double width) {
    // Stops a binding that writes the same width back from making QML read the whole menu again.
    if (width == windowWidth_) return;
    windowWidth_ = width;
    emit changed();
}

// Rests on the width alone and so works without a model. faceOf() receives the result, which is
// why the button's text can come and go on a resize while the model stays as it was.
bool LiveMenusModel::wide() const {
    return isWideToolbar(Model::sizeClass(windowWidth_));
}

// Without a model both sources count as on, in step with microphoneOn() and systemAudioOn(), so
// the summary and the rows do not contradict each other.
QString LiveMenusModel::sourceSummary() const {
    const auto model = held();
    return qtText(liveSourceSummary(
                      model ? settingsOf(*model).captureSources() : Model::CaptureSources::both(),
                      Model::sizeClass(windowWidth_))
                      .text);
}

QString LiveMenusModel::sourceAccessibleName() const {
    const auto model = held();
    return qtText(liveSourceSummary(
                      model ? settingsOf(*model).captureSources() : Model::CaptureSources::both(),
                      Model::sizeClass(windowWidth_))
                      .accessibleName);
}

bool LiveMenusModel::microphoneOn() const {
    const auto model = held();
    return model ? settingsOf(*model).captureSources().microphone : true;
}

bool LiveMenusModel::systemAudioOn() const {
    const auto model = held();
    return model ? settingsOf(*model).captureSources().systemAudio : true;
}

int LiveMenusModel::contextCount() const {
    const auto model = held();
    return model ? static_cast<int>(contextOf(*model).contextItems().size()) : 0;
}

bool LiveMenusModel::translationOn() const {
    const auto model = held();
    return model && translationOf(*model).autoTranslateTranscript.get();
}

// The flag belongs to the coordinator, so the coordinator's busy topic has to stay in topics();
// the translation area's topics would not refresh it.
bool LiveMenusModel::translationBusy() const {
    const auto model = held();
    return model && translationsOf(*model).isBusy();
}

// The defaults from here to translationToggleDetail() together describe translation switched off:
// this icon, no tint, no text, no mark, "Off" and the full menu. Change them as a set.
QString LiveMenusModel::translationIcon() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).icon) : QStringLiteral("translate");
}

bool LiveMenusModel::translationTinted() const {
    const auto model = held();
    return model && faceOf(*model, wide()).tinted;
}

QString LiveMenusModel::translationText() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).text) : QString();
}

QString LiveMenusModel::translationMark() const {
    const auto model = held();
    return QString::fromLatin1(model ? markName(faceOf(*model, wide()).mark) : "none");
}

QString LiveMenusModel::translationMarkTooltip() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).markTooltip) : QString();
}

QString LiveMenusModel::translationHelp() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).help) : QStringLiteral("Translation");
}

QString LiveMenusModel::translationValue() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).accessibleValue) : QStringLiteral("Off");
}

QString LiveMenusModel::translationContent() const {
    const auto model = held();
    return QString::fromLatin1(model ? contentName(faceOf(*model, wide()).content) : "fullMenu");
}

QString LiveMenusModel::translationToggleDetail() const {
    const auto model = held();
    return model ? qtText(faceOf(*model, wide()).toggleDetail) : QString();
}

// Reads the engine's own download progress, which is a different type from the coordinator's
// progress that faceOf() hands to the face.
QString LiveMenusModel::downloadDetail() const {
    const auto model = held();
    if (!model) return {};
    return qtText(
        translationDownloadDetail(translationOf(*model).translationEngine.get().progress));
}

// The inverse of displayModeAtSegment(), which setDisplaySegment() uses: side by side reads as 1,
// and writing 1 asks for side by side again.
int LiveMenusModel::displaySegment() const {
    const auto model = held();
    return displayModeSegment(model ? translationOf(*model).translationDisplayMode.get()
                                    : Model::defaultTranslationDisplayMode);
}

QList<App::TranslationChoice> LiveMenusModel::targets() const {
    const auto model = held();
    QList<App::TranslationChoice> rows;
    if (!model) return rows;
    // Read once before the loop, so that each row is compared with the same destination. If the
    // choices do not contain it, no row is marked.
    const Model::TranslationDestination current =
        translationOf(*model).translationDestination.get();
    for (const Model::TranslationDestination choice : translationOf(*model).translationChoices())
        rows.push_back(App::TranslationChoice(choice, choice == current));
    return rows;
}

// With both sources on, "me" leaves the system audio alone. A further "me" turns the microphone on
// again, but "others" at that point would leave nothing, so toggledSources() gives none and the
// toast takes the place of the write.
void LiveMenusModel::toggleSource(const QString& track) {
    const auto model = held();
    if (!model) return;
    // Needs no starting value: two branches below assign it and the third returns.
    Model::Track which;
    if (track == QLatin1String("me"))
        which = Model::Track::me;
    else if (track == QLatin1String("others"))
        which = Model::Track::others;
    else
        return;
    // Refused as the home screen refuses it, in words: a menu row that does
    // nothing when clicked looks broken.
    if (const auto next = toggledSources(settingsOf(*model).captureSources(), which))
        settingsOf(*model).setCaptureSources(*next);
    else
        toastsOf(*model).showGuidanceToast(std::string(Model::CaptureSources::lastSourceRefusal));
}

void LiveMenusModel::toggleTranslation() {
    const auto model = held();
    if (model)
        translationOf(*model).translateTranscriptAutomatically(
            !translationOf(*model).autoTranslateTranscript.get());
}

// A segment outside 0...3 gives no mode and the call is dropped: 4 changes nothing, it does not
// count as off.
void LiveMenusModel::setDisplaySegment(int segment) {
    const auto model = held();
    const auto mode = displayModeAtSegment(segment);
    if (model && mode) translationOf(*model).showTranslations(*mode);
}

void LiveMenusModel::setTarget(const QString& code) {
    const auto model = held();
    // The code is the destination's raw value, so changing a raw value also changes what QML has
    // to send.
    const auto destination = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (model && destination) translationOf(*model).translateInto(*destination);
}

void LiveMenusModel::translateAllLines() {
    const auto model = held();
    if (!model) return;
    // Comes before the queueing because lines translated with the display off would not be seen.
    // Another mode is kept, so translation only stays translation only.
    if (translationOf(*model).translationDisplayMode.get() == Model::TranslationDisplayMode::off)
        translationOf(*model).showTranslations(Model::TranslationDisplayMode::sideBySide);
    translationOf(*model).translateAll();
}

void LiveMenusModel::downloadModel() {
    const auto model = held();
    if (model) translationOf(*model).downloadTranslationModel();
}

void LiveMenusModel::cancelDownload() {
    const auto model = held();
    if (model) translationOf(*model).cancelTranslationDownload();
}

}  // namespace OrvoUI::Screens
