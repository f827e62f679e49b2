#include "OrvoUI/App/SummariesArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

template <class Map>
QStringList summaryKeys(const Map& map) {
    QStringList keys;
    for (const auto& entry : map) keys.push_back(QString::fromStdString(entry.first));
    return keys;
}

}  // namespace

SummariesArea::SummariesArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("summaries", std::move(model), parent) {
    static constexpr Entry<SummariesArea> table[] = {
        {Topic::summaryTranslationDrafts, &SummariesArea::translationDraftsChanged},
        {Topic::summaryDocuments, &SummariesArea::savedDocumentsChanged},
        {Topic::summaryTranslations, &SummariesArea::translationsChanged},
        {Topic::summaryTranslationBusy, &SummariesArea::translationBusyChanged},
    };
    setTable(table);
}

QStringList SummariesArea::translationDrafts() const {
    return read<QStringList>(
        [](const AppModel& m) { return summaryKeys(m.summaryTranslationDrafts.get()); });
}

QStringList SummariesArea::savedDocuments() const {
    return read<QStringList>(
        [](const AppModel& m) { return summaryKeys(m.summaryDocuments.get()); });
}

QStringList SummariesArea::translations() const {
    return read<QStringList>(
        [](const AppModel& m) { return summaryKeys(m.summaryTranslations.get()); });
}

bool SummariesArea::translationBusy() const {
    return read<bool>([](const AppModel& m) { return m.summaryTranslationBusy.get(); });
}

}  // namespace OrvoUI::App
