#include "OrvoUI/App/Areas/TranslationArea.h"

#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using OwnTopic = Model::AppModelOwnTopic;
using TranslationTopic = Model::AppModelTranslationTopic;
using Plan = Model::ModelResidency::TranslationPlan;

QStringList keyList(const std::set<std::string>& keys) {
    QStringList list;
    for (const std::string& key : keys) list.push_back(QString::fromStdString(key));
    return list;
}

}  // namespace

TranslationArea::TranslationArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("translation", std::move(model), parent) {
    static constexpr Entry<TranslationArea> table[] = {
        {TranslationTopic::translationEngine, &TranslationArea::engineChanged},
        {OwnTopic::modelResidency, &TranslationArea::memoryBudgetChanged},
        // The plan's text names the budget.
        {OwnTopic::modelResidency, &TranslationArea::planChanged},
        {TranslationTopic::translationPlan, &TranslationArea::planChanged},
        {TranslationTopic::translationDestination, &TranslationArea::destinationChanged},
        {TranslationTopic::autoTranslateTranscript,
         &TranslationArea::autoTranslateTranscriptChanged},
        {TranslationTopic::translatedParagraphs, &TranslationArea::translatedParagraphsChanged},
        {TranslationTopic::translatingParagraphs, &TranslationArea::translatingParagraphsChanged},
        {TranslationTopic::failedParagraphs, &TranslationArea::failedParagraphsChanged},
        {TranslationTopic::translatedSelections, &TranslationArea::translatedSelectionsChanged},
        {TranslationTopic::translationDisplayMode, &TranslationArea::displayModeChanged},
        {TranslationTopic::refineParagraphTranslations,
         &TranslationArea::refineParagraphTranslationsChanged},
        {TranslationTopic::enabledTranslationLanguages, &TranslationArea::languagesChanged},
        // What a paragraph's translation block is drawn from.
        {TranslationTopic::translatedParagraphs, &TranslationArea::paragraphInputChanged},
        {TranslationTopic::translatingParagraphs, &TranslationArea::paragraphInputChanged},
        {TranslationTopic::failedParagraphs, &TranslationArea::paragraphInputChanged},
        {TranslationTopic::translatedSelections, &TranslationArea::paragraphInputChanged},
        {TranslationTopic::translationDisplayMode, &TranslationArea::paragraphInputChanged},
        {TranslationTopic::translationDestination, &TranslationArea::paragraphInputChanged},
    };
    setTable(table);
    followLineTranslations();
}

AppEnums::TranslationEngine TranslationArea::engine() const {
    return read<AppEnums::TranslationEngine>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::TranslationEngine>(
                translationOf(m).translationEngine.get().kind);
        },
        AppEnums::TranslationEngine::Loading);
}

QString TranslationArea::engineLabel() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(translationOf(m).translationEngine.get().label());
        },
        QString::fromStdString(Model::TranslationEngineState::loading().label()));
}

double TranslationArea::downloadFraction() const {
    return read<double>(
        [](const AppModel& m) {
            const Model::TranslationEngineState& state = translationOf(m).translationEngine.get();
            if (state.kind != Model::TranslationEngineState::Kind::downloading) return -1.0;
            return state.progress.fraction.value_or(-1.0);
        },
        -1.0);
}

AppEnums::ModelMemoryBudget TranslationArea::memoryBudget() const {
    return read<AppEnums::ModelMemoryBudget>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::ModelMemoryBudget>(Model::modelResidencyOf(m).budget);
        },
        AppEnums::ModelMemoryBudget::Auto);
}

void TranslationArea::setMemoryBudget(AppEnums::ModelMemoryBudget budget) {
    act([budget](AppModel& m) {
        Model::ModelResidency residency = Model::modelResidencyOf(m);
        residency.budget = convertEnum<Model::ModelMemoryBudget>(budget);
        Model::limitModelResidency(m, residency);
    });
}

bool TranslationArea::translatesWhileRecording() const {
    return read<bool>(
        [](const AppModel& m) { return translationOf(m).translationPlan.get() == Plan::run; },
        true);
}

QString TranslationArea::planLabel() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(translationOf(m).translationPlanLabel());
        },
        QString::fromStdString(Model::ModelResidency{}.describe(Plan::run)));
}

QString TranslationArea::destination() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(translationOf(m).translationTargetCode());
        },
        QString::fromUtf8(Model::rawValue(Model::TranslationDestination::vietnamese)));
}

void TranslationArea::setDestination(const QString& code) {
    const auto destination = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (!destination) return;
    act([destination](AppModel& m) { translationOf(m).translateInto(*destination); });
}

bool TranslationArea::autoTranslateTranscript() const {
    return read<bool>(
        [](const AppModel& m) { return translationOf(m).autoTranslateTranscript.get(); });
}

void TranslationArea::setAutoTranslateTranscript(bool on) {
    act([on](AppModel& m) { translationOf(m).translateTranscriptAutomatically(on); });
}

QVariantMap TranslationArea::translatedParagraphs() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap map;
        for (const auto& [key, text] : translationOf(m).translatedParagraphs.get()) {
            map.insert(QString::fromStdString(key), QString::fromStdString(text));
        }
        return map;
    });
}

QStringList TranslationArea::translatingParagraphs() const {
    return read<QStringList>(
        [](const AppModel& m) { return keyList(translationOf(m).translatingParagraphs.get()); });
}

QStringList TranslationArea::failedParagraphs() const {
    return read<QStringList>(
        [](const AppModel& m) { return keyList(translationOf(m).failedParagraphs.get()); });
}

QVariantMap TranslationArea::translatedSelections() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap map;
        for (const auto& [key, selection] : translationOf(m).translatedSelections.get()) {
            map.insert(QString::fromStdString(key),
                       QVariant::fromValue(
                           TranslatedSelectionFace{QString::fromStdString(selection.original),
                                                   QString::fromStdString(selection.translated)}));
        }
        return map;
    });
}

bool TranslationArea::translatorAvailable() {
    return call<bool>([](AppModel& m) { return translationOf(m).translatorAvailable(); });
}

void TranslationArea::downloadTranslationModel() {
    act([](AppModel& m) { translationOf(m).downloadTranslationModel(); });
}

void TranslationArea::translateAll() {
    act([](AppModel& m) { translationOf(m).translateAll(); });
}

void TranslationArea::clearParagraphTranslation(const QString& key) {
    act([key = key.toStdString()](AppModel& m) {
        translationOf(m).clearParagraphTranslation(key);
    });
}

void TranslationArea::clearSelectionTranslation(const QString& key) {
    act([key = key.toStdString()](AppModel& m) {
        translationOf(m).clearSelectionTranslation(key);
    });
}

void TranslationArea::clearAllTranslations() {
    act([](AppModel& m) { translationOf(m).clearAllTranslations(); });
}

QList<DesignSystem::TranslationLanguageChipFace> TranslationArea::languages() const {
    return read<QList<DesignSystem::TranslationLanguageChipFace>>(
        [](const AppModel& m) { return translationLanguageEntries(m); });
}

void TranslationArea::toggleLanguage(const QString& code) {
    act([&code](AppModel& m) { toggleTranslationLanguage(m, code); });
}

}  // namespace OrvoUI::App
