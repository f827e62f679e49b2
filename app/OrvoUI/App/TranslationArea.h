#pragma once
// `AppBridge.translation`: the on-device translation engine's state and its
// download, the memory plan beside a recording, the target and automatic
// translation, and the refined paragraph and selection translations by
// paragraph key ("p." and the first line's id). Operations that need the
// engine pass the model's gate, which says in a toast why it cannot run; a
// download starts only from a missing or failed model.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/BridgeArea.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace OrvoUI::App {

class TranslationArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(OrvoUI::App::AppEnums::TranslationEngine engine READ engine NOTIFY engineChanged)
    // The engine's state for the settings' badge.
    Q_PROPERTY(QString engineLabel READ engineLabel NOTIFY engineChanged)
    // 0...1 while downloading with a known size; -1 otherwise.
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY engineChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::ModelMemoryBudget memoryBudget READ memoryBudget WRITE
                   setMemoryBudget NOTIFY memoryBudgetChanged)
    // Whether translation runs during a recording, and the settings' text.
    Q_PROPERTY(bool translatesWhileRecording READ translatesWhileRecording NOTIFY planChanged)
    Q_PROPERTY(QString planLabel READ planLabel NOTIFY planChanged)
    // The target's code ("vi", "en", ...); an unknown code is ignored.
    Q_PROPERTY(QString destination READ destination WRITE setDestination NOTIFY destinationChanged)
    Q_PROPERTY(bool autoTranslateTranscript READ autoTranslateTranscript WRITE
                   setAutoTranslateTranscript NOTIFY autoTranslateTranscriptChanged)
    // Paragraph key → the refined translation, or the part revealed so far.
    Q_PROPERTY(QVariantMap translatedParagraphs READ translatedParagraphs NOTIFY
                   translatedParagraphsChanged)
    Q_PROPERTY(QStringList translatingParagraphs READ translatingParagraphs NOTIFY
                   translatingParagraphsChanged)
    Q_PROPERTY(QStringList failedParagraphs READ failedParagraphs NOTIFY failedParagraphsChanged)
    // Paragraph key → {original, translated}; translated is "" while it runs.
    Q_PROPERTY(QVariantMap translatedSelections READ translatedSelections NOTIFY
                   translatedSelectionsChanged)

  public:
    explicit TranslationArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AppEnums::TranslationEngine engine() const;
    QString engineLabel() const;
    double downloadFraction() const;
    AppEnums::ModelMemoryBudget memoryBudget() const;
    void setMemoryBudget(AppEnums::ModelMemoryBudget budget);
    bool translatesWhileRecording() const;
    QString planLabel() const;
    QString destination() const;
    void setDestination(const QString& code);
    bool autoTranslateTranscript() const;
    void setAutoTranslateTranscript(bool on);
    QVariantMap translatedParagraphs() const;
    QStringList translatingParagraphs() const;
    QStringList failedParagraphs() const;
    QVariantMap translatedSelections() const;

    // False, with the reason as a toast, while the engine cannot run.
    Q_INVOKABLE bool translatorAvailable();
    Q_INVOKABLE void downloadTranslationModel();
    // Every line of the transcript on screen, or of the recording.
    Q_INVOKABLE void translateAll();
    // "Hide translation", in memory and in the store.
    Q_INVOKABLE void clearParagraphTranslation(const QString& key);
    Q_INVOKABLE void clearSelectionTranslation(const QString& key);
    // Deletes every stored translation, with a toast.
    Q_INVOKABLE void clearAllTranslations();

  signals:
    void engineChanged();
    void memoryBudgetChanged();
    void planChanged();
    void destinationChanged();
    void autoTranslateTranscriptChanged();
    void translatedParagraphsChanged();
    void translatingParagraphsChanged();
    void failedParagraphsChanged();
    void translatedSelectionsChanged();
};

}  // namespace OrvoUI::App
