#include "OrvoUI/App/Areas/TranslationArea.h"

#include "OrvoUI/App/Areas/TranslationLanguageEntries.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;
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
                m.translation().translationEngine.get().kind);
        },
        AppEnums::TranslationEngine::Loading);
}

QString TranslationArea::engineLabel() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(m.translation().translationEngine.get().label());
        },
        QString::fromStdString(Model::TranslationEngineState::loading().label()));
}

double TranslationArea::downloadFraction() const {
    return read<double>(
        [](const AppModel& m) {
            const Model::TranslationEngineState& state = m.translation().translationEngine.get();
            if (state.kind != Model::TranslationEngineState::Kind::downloading) return -1.0;
            return state.progress.fraction.value_or(-1.0);
        },
        -1.0);
}

AppEnums::ModelMemoryBudget TranslationArea::memoryBudget() const {
    return read<AppEnums::ModelMemoryBudget>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::ModelMemoryBudget>(m.modelResidency.get().budget);
        },
        AppEnums::ModelMemoryBudget::Auto);
}

void TranslationArea::setMemoryBudget(AppEnums::ModelMemoryBudget budget) {
    act([budget](AppModel& m) {
        Model::ModelResidency residency = m.modelResidency.get();
        residency.budget = convertEnum<Model::ModelMemoryBudget>(budget);
        m.limitModelResidency(residency);
    });
}

bool TranslationArea::translatesWhileRecording() const {
    return read<bool>(
        [](const AppModel& m) { return m.translation().translationPlan.get() == Plan::run; }, true);
}

QString TranslationArea::planLabel() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(m.translation().translationPlanLabel());
        },
        QString::fromStdString(Model::ModelResidency{}.describe(Plan::run)));
}

QString TranslationArea::destination() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(m.translation().translationTargetCode());
        },
        QString::fromUtf8(Model::rawValue(Model::TranslationDestination::vietnamese)));
}

void TranslationArea::setDestination(const QString& code) {
    const auto destination = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (!destination) return;
    act([destination](AppModel& m) { m.translation().translateInto(*destination); });
}

bool TranslationArea::autoTranslateTranscript() const {
    return read<bool>(
        [](const AppModel& m) { return m.translation().autoTranslateTranscript.get(); });
}

void TranslationArea::setAutoTranslateTranscript(bool on) {
    act([on](AppModel& m) { m.translation().translateTranscriptAutomatically(on); });
}

QVariantMap TranslationArea::translatedParagraphs() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap map;
        for (const auto& [key, text] : m.translation().translatedParagraphs.get()) {
            map.insert(QString::fromStdString(key), QString::fromStdString(text));
        }
        return map;
    });
}

QStringList TranslationArea::translatingParagraphs() const {
    return read<QStringList>(
        [](const AppModel& m) { return keyList(m.translation().translatingParagraphs.get()); });
}

QStringList TranslationArea::failedParagraphs() const {
    return read<QStringList>(
        [](const AppModel& m) { return keyList(m.translation().failedParagraphs.get()); });
}

QVariantMap TranslationArea::translatedSelections() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap map;
        for (const auto& [key, selection] : m.translation().translatedSelections.get()) {
            map.insert(QString::fromStdString(key),
                       QVariant::fromValue(
                           TranslatedSelectionFace{QString::fromStdString(selection.original),
                                                   QString::fromStdString(selection.translated)}));
        }
        return map;
    });
}

bool TranslationArea::translatorAvailable() {
    return call<bool>([](AppModel& m) { return m.translation().translatorAvailable(); });
}

void TranslationArea::downloadTranslationModel() {
    act([](AppModel& m) { m.translation().downloadTranslationModel(); });
}

void TranslationArea::translateAll() {
    act([](AppModel& m) { m.translation().translateAll(); });
}

void TranslationArea::clearParagraphTranslation(const QString& key) {
    act([key = key.toStdString()](AppModel& m) { m.translation().clearParagraphTranslation(key); });
}

void TranslationArea::clearSelectionTranslation(const QString& key) {
    act([key = key.toStdString()](AppModel& m) { m.translation().clearSelectionTranslation(key); });
}

void TranslationArea::clearAllTranslations() {
    act([](AppModel& m) { m.translation().clearAllTranslations(); });
}

QList<DesignSystem::TranslationLanguageChipFace> TranslationArea::languages() const {
    return read<QList<DesignSystem::TranslationLanguageChipFace>>(
        [](const AppModel& m) { return translationLanguageEntries(m); });
}

void TranslationArea::toggleLanguage(const QString& code) {
    act([&code](AppModel& m) { toggleTranslationLanguage(m, code); });
}

}  // namespace OrvoUI::App
