#pragma once
// `AppBridge.summaries`: the summary fields the model holds so far: the keys
// of the summaries saved in this run, of the finished summary translations
// and of those being drafted, and whether a summary translation runs.

#include "OrvoUI/App/BridgeArea.h"

#include <QStringList>

namespace OrvoUI::App {

class SummariesArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    // Announced on every assignment: the drafts have no equality.
    Q_PROPERTY(QStringList translationDrafts READ translationDrafts NOTIFY translationDraftsChanged)
    // Document keys.
    Q_PROPERTY(QStringList savedDocuments READ savedDocuments NOTIFY savedDocumentsChanged)
    // Translation keys.
    Q_PROPERTY(QStringList translations READ translations NOTIFY translationsChanged)
    Q_PROPERTY(bool translationBusy READ translationBusy NOTIFY translationBusyChanged)

  public:
    explicit SummariesArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QStringList translationDrafts() const;
    QStringList savedDocuments() const;
    QStringList translations() const;
    bool translationBusy() const;

  signals:
    void translationDraftsChanged();
    void savedDocumentsChanged();
    void translationsChanged();
    void translationBusyChanged();
};

}  // namespace OrvoUI::App
