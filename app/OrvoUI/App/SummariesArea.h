#pragma once
// `AppBridge.summaries`: the summary fields the model holds so far: the
// meetings with a summary translation being drafted.

#include "OrvoUI/App/BridgeArea.h"

#include <QStringList>

namespace OrvoUI::App {

class SummariesArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    // Announced on every assignment: the drafts have no equality.
    Q_PROPERTY(QStringList translationDrafts READ translationDrafts NOTIFY translationDraftsChanged)

  public:
    explicit SummariesArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QStringList translationDrafts() const;

  signals:
    void translationDraftsChanged();
};

}  // namespace OrvoUI::App
