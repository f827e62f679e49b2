#pragma once
// `AppBridge.summaries`: the summary fields the model holds so far: the
// summary translations being drafted or finished, whether one runs, and the
// summaries saved in this run.

#include "OrvoUI/App/BridgeArea.h"

#include <QStringList>

namespace OrvoUI::App {

class SummariesArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    // Announced on every assignment: the drafts have no equality.
    Q_PROPERTY(QStringList translationDrafts READ translationDrafts NOTIFY translationDraftsChanged)
    Q_PROPERTY(QStringList translatedKeys READ translatedKeys NOTIFY translatedKeysChanged)
    Q_PROPERTY(QStringList savedDocuments READ savedDocuments NOTIFY savedDocumentsChanged)
    Q_PROPERTY(bool translationBusy READ translationBusy NOTIFY translationBusyChanged)

  public:
    explicit SummariesArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QStringList translationDrafts() const;
    QStringList translatedKeys() const;
    QStringList savedDocuments() const;
    bool translationBusy() const;

  signals:
    void translationDraftsChanged();
    void translatedKeysChanged();
    void savedDocumentsChanged();
    void translationBusyChanged();
};

}  // namespace OrvoUI::App
