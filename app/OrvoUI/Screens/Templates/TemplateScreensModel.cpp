/*
 * Presents summary templates to QML in two ways: a live view over the app model, and a throw-away
 * draft filled with sample values. The live side keeps no copy of its own. Its getters take the
 * model through held(), read the store, navigation or recording area afresh, and fall back to an
 * empty or default value when there is no model. Actions go the other way, into those areas, and
 * QML learns of the outcome through the signals in the topic table. The draft owns its fields, and
 * its setters signal only real changes.
 */
#include "OrvoUI/Screens/Templates/TemplateScreensModel.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/RecordingArea.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SummaryTemplate.h"

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Screens/Templates/TemplateScreens.h"

#include <QStringList>

#include <algorithm>

namespace OrvoUI::Screens {

using Model::AppModel;

namespace {

Model::Screen screenOf(Model::Screen::Kind kind) {
    return Model::Screen{kind};
}

}  // namespace

TemplateLibrary::TemplateLibrary(QObject* parent) : App::Presenter(parent) {}

App::Presenter::TopicTable TemplateLibrary::topics() {
    using S = Model::MeetingStore::Topic;
    // The store's templates topic appears three times because the page and the picker's checks are
    // computed from the same list: a renamed or removed template can change what `page`,
    // `pageFound` and `checks` answer, not just the library grid.
    return {
        on({Model::AppModelNavigationTopic::editingTemplate}, &TemplateLibrary::pageChanged),
        on({Model::AppModelRecordingTopic::endOfMeetingTemplate}, &TemplateLibrary::choiceChanged),
        on({S::templates}, &TemplateLibrary::templatesChanged),
        on({S::templates}, &TemplateLibrary::pageChanged),
        on({S::templates}, &TemplateLibrary::choiceChanged),
    };
}

void TemplateLibrary::following(const std::shared_ptr<AppModel>& model) {
    // A model handed in without a bridge (a screen's tests) has no area to
    // follow.
    if (App::AppBridge* const lender = bridge(); model && lender) {
        // The suggestion follows the session and the library; the recording
        // area already tells when it may have moved.
        hold(connect(lender->recording(), &App::RecordingArea::chosenEndTemplateChanged, this,
                     &TemplateLibrary::choiceChanged));
    }
    // Sent with or without a model. The values behind these signals are computed on reading, so a
    // new model, or the loss of one, can change them all at once; without a model the getters give
    // their fallbacks.
    emit templatesChanged();
    emit pageChanged();
    emit choiceChanged();
}

QList<TemplateFace> TemplateLibrary::templates() const {
    QList<TemplateFace> list;
    if (const auto model = held())
        for (const Model::SummaryTemplate& t : storeOf(*model).templates())
            list.append(TemplateFace(t));
    return list;
}

int TemplateLibrary::count() const {
    const auto model = held();
    return model ? static_cast<int>(storeOf(*model).templates().size()) : 0;
}

bool TemplateLibrary::sampleMode() const {
    const auto model = held();
    return model && storeOf(*model).isSampleStore();
}

QString TemplateFace::icon() const {
    return qtText(Model::rawValue(value_.icon));
}

QStringList TemplateFace::sections() const {
    QStringList sections;
    for (const std::string& s : value_.sections) sections.append(qtText(s));
    return sections;
}

QString TemplateRuleFace::icon() const {
    return qtText(Model::rawValue(rule_.icon));
}

TemplateFace TemplateLibrary::page() const {
    const auto model = held();
    if (!model) return {};
    // The named local keeps the list alive while `found` points into it. The face takes its
    // template by value, so what is returned outlives the local.
    const auto templates = storeOf(*model).templates();
    const Model::SummaryTemplate* found =
        Model::findTemplate(templates, navigationOf(*model).editingTemplate.get());
    return found ? TemplateFace(*found) : TemplateFace();
}

// Tells a missing template apart from one that merely has empty fields, which `page` alone cannot
// do since it gives an empty face for both.
bool TemplateLibrary::pageFound() const {
    const auto model = held();
    return model && Model::findTemplate(storeOf(*model).templates(),
                                        navigationOf(*model).editingTemplate.get());
}

// Auto-detect is the picker's item with no template name, hence the nullopt compared with the
// choice. Without a model it counts as checked, in line with the texts and the icon, which then
// also take the choice as nullopt.
bool TemplateLibrary::autoDetectChecked() const {
    const auto model = held();
    return !model || Model::templatePickerChecked(recordingOf(*model).endOfMeetingTemplate.get(),
                                                  std::nullopt);
}

QString TemplateLibrary::choiceText() const {
    const auto model = held();
    if (!model) return qtText(Model::templatePickerText(std::nullopt, std::nullopt, false));
    return qtText(Model::templatePickerText(recordingOf(*model).endOfMeetingTemplate.get(),
                                            std::nullopt, false));
}

// Differs from choiceText() in passing the suggested template and asking for it to be shown. The
// suggestion has no topic of its own in the table, which is why following() listens to the
// recording area's signal as well.
QString TemplateLibrary::suggestionText() const {
    const auto model = held();
    if (!model) return choiceText();
    return qtText(Model::templatePickerText(recordingOf(*model).endOfMeetingTemplate.get(),
                                            recordingOf(*model).suggestedEndTemplate(), true));
}

QString TemplateLibrary::pickerIcon() const {
    const auto model = held();
    return qtText(Model::rawValue(Model::templatePickerIcon(
        model ? recordingOf(*model).endOfMeetingTemplate.get() : std::nullopt)));
}

// One entry per template in the store's order, so index i here belongs to index i of templates().
// The match goes by name alone: templates sharing a name get the same answer.
QList<bool> TemplateLibrary::checks() const {
    QList<bool> list;
    const auto model = held();
    if (!model) return list;
    const auto chosen = recordingOf(*model).endOfMeetingTemplate.get();
    for (const Model::SummaryTemplate& t : storeOf(*model).templates())
        list.append(Model::templatePickerChecked(chosen, t.name));
    return list;
}

int TemplateLibrary::columns(int sizeClass) const {
    // Casting a number outside the five size classes would pass on a value with no enumerator.
    // Clamping gives the nearest class instead: -1 is read as 0 and 7 as 4.
    const int clamped = std::clamp(sizeClass, 0, 4);
    return Model::templateGridColumns(static_cast<Model::SizeClass>(clamped));
}

void TemplateLibrary::choose(const QString& name) {
    if (const auto model = held())
        recordingOf(*model).chooseEndOfMeetingTemplate(name.toStdString());
}

// Auto-detect is nullopt, not an empty name: choose() with an empty string would still pass on a
// name.
void TemplateLibrary::chooseAutoDetect() {
    if (const auto model = held()) recordingOf(*model).chooseEndOfMeetingTemplate(std::nullopt);
}

void TemplateLibrary::open(const QString& name) {
    const auto model = held();
    if (!model) return;
    // Set before going, so that the editor finds its template as it opens; the other way round it
    // could first show the one edited before.
    navigationOf(*model).editTemplate(name.toStdString());
    navigationOf(*model).go(screenOf(Model::Screen::Kind::templateEditor));
}

void TemplateLibrary::newTemplate() {
    const auto model = held();
    if (!model) return;
    // Clears what an earlier open() left behind, otherwise the editor would come up with that
    // template instead of a blank page.
    navigationOf(*model).editTemplate(std::nullopt);
    navigationOf(*model).go(screenOf(Model::Screen::Kind::templateEditor));
}

void TemplateLibrary::backToTemplates() {
    if (const auto model = held())
        navigationOf(*model).go(screenOf(Model::Screen::Kind::templates));
}

void TemplateLibrary::search() {
    if (const auto model = held()) navigationOf(*model).go(screenOf(Model::Screen::Kind::search));
}

void TemplateLibrary::save() {
    if (const auto model = held()) toastsOf(*model).showToast("Template saved");
}

// The sections are the draft's own copy, so editing them leaves the demonstration list intact for
// reset() to compare with and restore.
SampleTemplateDraft::SampleTemplateDraft(QObject* parent)
    : QObject(parent),
      name_(QStringLiteral("Requirement workshop")),
      summary_(QStringLiteral("Client workshops where scope and requirements are agreed.")),
      sections_(Model::SampleData::templateSections()) {}

void SampleTemplateDraft::setName(const QString& name) {
    // Stops a two-way binding from going round in circles: writing back the value just signalled
    // ends here. The other setters do the same.
    if (name == name_) return;
    name_ = name;
    emit nameChanged();
}

void SampleTemplateDraft::setSummary(const QString& summary) {
    if (summary == summary_) return;
    summary_ = summary;
    emit summaryChanged();
}

void SampleTemplateDraft::setExtractActions(bool on) {
    if (on == extractActions_) return;
    extractActions_ = on;
    emit extractActionsChanged();
}

void SampleTemplateDraft::setLanguage(int index) {
    // The bound of 3 is the number of labels in languages() and must change with it. An index
    // outside 0 to 2 is ignored, so the earlier choice stays and no signal is sent.
    if (index == language_ || index < 0 || index >= 3) return;
    language_ = index;
    emit languageChanged();
}

QList<TemplateSectionFace> SampleTemplateDraft::sections() const {
    QList<TemplateSectionFace> list;
    for (const auto& s : sections_) list.append(TemplateSectionFace(s));
    return list;
}

QVariantList SampleTemplateDraft::languages() const {
    QVariantList options;
    for (const char* label : {"English", "Vietnamese", "Same as meeting"})
        options.append(QVariantMap{{"label", QString::fromUtf8(label)}});
    return options;
}

QList<TemplateRuleFace> SampleTemplateDraft::rules() const {
    QList<TemplateRuleFace> list;
    for (const auto& r : Model::SampleData::templateRules()) list.append(TemplateRuleFace(r));
    return list;
}

QString SampleTemplateDraft::prompt() const {
    return qtText(Model::SampleData::templatePrompt());
}

QString SampleTemplateDraft::schema() const {
    return qtText(Model::SampleData::actionItemSchema());
}

void SampleTemplateDraft::addSection() {
    Model::addTemplateSection(sections_);
    emit sectionsChanged();
}

int SampleTemplateDraft::removeSection(int row, int keysRow) {
    if (row < 0 || row >= sectionCount()) return -1;
    // A copy, not a reference: the title lives in the very vector that the removal below shrinks,
    // and has to stay readable while entries are taken out.
    const std::string title = sections_[static_cast<std::size_t>(row)].title;
    std::optional<std::size_t> keys;
    // Worked out before the removal, since `keysRow` counts rows in the list as it still stands. A
    // `keysRow` out of range, such as -1, leaves `keys` empty and the result -1.
    if (keysRow >= 0 && keysRow < sectionCount())
        keys = Model::templateSectionKeysAfterRemoval(sections_, title,
                                                      static_cast<std::size_t>(keysRow));
    Model::removeTemplateSections(sections_, title);
    // Sent before returning, so directly connected handlers have already seen the shorter list
    // when the caller gets the row to focus.
    emit sectionsChanged();
    return keys ? static_cast<int>(*keys) : -1;
}

void SampleTemplateDraft::reset() {
    // Compares the whole list, order included, so resetting untouched sections does not make QML
    // rebuild them.
    if (sections_ == Model::SampleData::templateSections()) return;
    sections_ = Model::SampleData::templateSections();
    emit sectionsChanged();
}

}  // namespace OrvoUI::Screens
