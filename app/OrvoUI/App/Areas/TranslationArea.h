#pragma once
// The bridge's translation area, which presenters forward: the on-device translation engine's state
// and its download, the memory plan beside a recording, the target and automatic translation, and
// the refined paragraph and selection translations by paragraph key ("p." and the first line's id),
// how the transcript shows translations, and each paragraph's translation state and commands.
// Operations that need the engine pass the model's gate, which says in a
// toast why it cannot run; a download starts only from a missing or failed
// model.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Areas/TranslatedSelectionFace.h"
#include "OrvoUI/App/SpeakerValues.h"
#include "OrvoUI/DesignSystem/Components/ParagraphTranslation.h"
#include "OrvoUI/DesignSystem/Components/TranslationLanguageChipFace.h"
#include "OrvoUI/Model/ModelResidency.h"
#include "OrvoUI/Model/ParagraphRecords.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/TranscriptParagraph.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace OrvoUI::App {

// The translation commands of one transcript paragraph, holding the model
// weakly (`translation.paragraphActions(scope, lineIDs)`); what it reads is
// a copy taken when it was made.
class ParagraphTranslationActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the bridge")
    Q_PROPERTY(bool liveTranslation READ liveTranslation CONSTANT)
    Q_PROPERTY(QString displayMode READ displayMode CONSTANT)

  public:
    ParagraphTranslationActions(Model::ParagraphActions::Translation actions, QObject* parent);

    bool liveTranslation() const { return actions_.liveTranslation; }
    QString displayMode() const;

    Q_INVOKABLE void translateParagraph() const;
    Q_INVOKABLE void translateAll() const;
    Q_INVOKABLE void translateSelection(const QString& selection) const;
    Q_INVOKABLE void retry() const;
    Q_INVOKABLE void retranslate() const;
    Q_INVOKABLE void hide() const;
    Q_INVOKABLE void clearSelection() const;
    Q_INVOKABLE void setLiveTranslation(bool on) const;
    // An unknown mode is ignored.
    Q_INVOKABLE void setDisplayMode(const QString& mode) const;

  private:
    Model::ParagraphActions::Translation actions_;
};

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
    // Paragraph key → its translatedSelectionFace.
    Q_PROPERTY(QVariantMap translatedSelections READ translatedSelections NOTIFY
                   translatedSelectionsChanged)
    // "inline", "sideBySide", "translationOnly" or "off" (no block is drawn);
    // an unknown mode is ignored.
    Q_PROPERTY(QString displayMode READ displayMode WRITE setDisplayMode NOTIFY displayModeChanged)
    // A recording's finished paragraphs are refined as they close.
    Q_PROPERTY(bool refineParagraphTranslations READ refineParagraphTranslations WRITE
                   setRefineParagraphTranslations NOTIFY refineParagraphTranslationsChanged)
    // Moves with everything a paragraph's translation is drawn from: the
    // paragraph maps, the lines' translations, the display mode and the
    // target. Views pass it to `paragraphState` to redraw.
    Q_PROPERTY(int paragraphRevision READ paragraphRevision NOTIFY paragraphsChanged)
    // Every target language in declaration order, for the language picker.
    Q_PROPERTY(QList<OrvoUI::DesignSystem::TranslationLanguageChipFace> languages READ languages
                   NOTIFY languagesChanged)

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
    QString displayMode() const;
    void setDisplayMode(const QString& mode);
    bool refineParagraphTranslations() const;
    void setRefineParagraphTranslations(bool on);
    int paragraphRevision() const { return paragraphRevision_; }
    QList<DesignSystem::TranslationLanguageChipFace> languages() const;

    // The state of the paragraph of these lines, in order, with
    // `hasContent` false when no block is drawn (display off, nothing
    // translated, no lines). Only the ids are read, so every paragraph of a
    // long transcript may ask at each revision.
    Q_INVOKABLE OrvoUI::DesignSystem::ParagraphTranslation paragraphState(
        const QStringList& lineIDs, int revision = 0) const;
    // Null once the model is gone or when the scope has none of the lines.
    Q_INVOKABLE OrvoUI::App::ParagraphTranslationActions* paragraphActions(
        const OrvoUI::App::SpeakerScope& scope, const QStringList& lineIDs);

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
    // Offers or withdraws the language of the code; the last one offered
    // stays, with a toast saying so. An unknown code is ignored.
    Q_INVOKABLE void toggleLanguage(const QString& code);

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
    void displayModeChanged();
    void refineParagraphTranslationsChanged();
    void paragraphsChanged();
    void languagesChanged();

  private:
    void paragraphInputChanged();
    // The coordinator's line translations move the paragraphs too.
    void followLineTranslations();
    std::optional<Model::TranscriptParagraph> paragraph(const SpeakerScope& scope,
                                                        const QStringList& lineIDs) const;
    // A paragraph of lines that carry only their ids.
    static std::optional<Model::TranscriptParagraph> paragraphOfIDs(const QStringList& lineIDs);

    int paragraphRevision_ = 0;
};

}  // namespace OrvoUI::App
