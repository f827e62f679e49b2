/*
 * Exposes the model's summary maps to QML as lists of their keys, plus a flag for a running
 * translation. The constructor pairs each model topic with the signal of the property it feeds,
 * and each getter reads the model afresh through `read`, so nothing is cached here. A new property
 * needs both its getter and a row in that table.
 */
#include "OrvoUI/App/SummariesArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

// The keys come in the map's sorted order, not in the order they were added; an empty map gives an
// empty list.
QStringList keysOf(const std::map<std::string, std::string>& byKey) {
    QStringList keys;
    for (const auto& entry : byKey) keys.push_back(QString::fromStdString(entry.first));
    return keys;
}

}  // namespace

SummariesArea::SummariesArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("summaries", std::move(model), parent) {
    static constexpr Entry<SummariesArea> table[] = {
        {Topic::summaryTranslationDrafts, &SummariesArea::translationDraftsChanged},
        {Topic::summaryTranslations, &SummariesArea::translatedKeysChanged},
        {Topic::summaryDocuments, &SummariesArea::savedDocumentsChanged},
        {Topic::summaryTranslationBusy, &SummariesArea::translationBusyChanged},
    };
    setTable(table);
}

QStringList SummariesArea::translationDrafts() const {
    return read<QStringList>([](const AppModel& m) {
        // Loops here because keysOf takes only maps from string to string.
        QStringList keys;
        for (const auto& [key, draft] : m.summaryTranslationDrafts.get()) {
            keys.push_back(QString::fromStdString(key));
        }
        return keys;
    });
}

QStringList SummariesArea::translatedKeys() const {
    return read<QStringList>([](const AppModel& m) { return keysOf(m.summaryTranslations.get()); });
}

QStringList SummariesArea::savedDocuments() const {
    return read<QStringList>([](const AppModel& m) { return keysOf(m.summaryDocuments.get()); });
}

bool SummariesArea::translationBusy() const {
    return read<bool>([](const AppModel& m) { return m.summaryTranslationBusy.get(); });
}

}  // namespace OrvoUI::App
