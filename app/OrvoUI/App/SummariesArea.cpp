#include "OrvoUI/App/SummariesArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

SummariesArea::SummariesArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("summaries", std::move(model), parent) {
    static constexpr Entry<SummariesArea> table[] = {
        {Topic::summaryTranslationDrafts, &SummariesArea::translationDraftsChanged},
    };
    setTable(table);
}

QStringList SummariesArea::translationDrafts() const {
    return read<QStringList>([](const AppModel& m) {
        QStringList keys;
        for (const auto& [key, draft] : m.summaryTranslationDrafts.get()) {
            keys.push_back(QString::fromStdString(key));
        }
        return keys;
    });
}

}  // namespace OrvoUI::App
