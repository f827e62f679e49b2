#pragma once
// The presenter the settings rows' richer controls and details bind to,
// made in QML beside a row over the settings view's presenter: the four
// pop-up menus and the region menu with their choices, the update status,
// the token meter, the storage breakdown and the two model file controls
// with their actions, all read afresh from the model, the window's account
// and its updater (the view's own without a model). Every value comes from
// `SettingsBindings` and `SettingsDetails`; `changed` follows every service
// the values read. Main thread only.

#include "OrvoUI/DesignSystem/Components/TranslationLanguageChipFace.h"
#include "OrvoUI/Surfaces/Settings/SettingsControlFaces.h"
#include "OrvoUI/Surfaces/Settings/SettingsListFaces.h"
#include "OrvoUI/Surfaces/Settings/SettingsModelFaces.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewModel.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace OrvoUI::Surfaces {

class SettingsRowControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::Surfaces::SettingsViewModel* viewModel READ viewModel WRITE setViewModel
                   NOTIFY viewModelChanged)
    Q_PROPERTY(bool hasModel READ hasModel NOTIFY changed)
    // The window's account is signed in (the cadence is changed only then).
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The menus are empty without a model.
    Q_PROPERTY(OrvoUI::Surfaces::SettingsMenuFace keepAudioMenu READ keepAudioMenu NOTIFY changed)
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsMenuFace speakerEngineMenu READ speakerEngineMenu NOTIFY changed)
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsMenuFace noiseFilterMenu READ noiseFilterMenu NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsMenuFace translationDisplayMenu READ translationDisplayMenu
                   NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsMenuFace regionMenu READ regionMenu NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsUpdateFace updateStatus READ updateStatus NOTIFY changed)
    Q_PROPERTY(bool usageKnown READ usageKnown NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsTokenMeterFace tokenMeter READ tokenMeter NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsStorageSlice> storageSlices READ storageSlices NOTIFY
                   changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsFilesFace speechFiles READ speechFiles NOTIFY changed)
    // The same for the translation files, under the Storage row and beside
    // the translation model row (only the buttons' identifiers differ).
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsFilesFace translationFiles READ translationFiles NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsFilesFace translationFilesBeside READ
                   translationFilesBeside NOTIFY changed)
    // The faces below are empty without a model.
    Q_PROPERTY(OrvoUI::Surfaces::SettingsEngineFace translationEngine READ translationEngine NOTIFY
                   changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsStoredTranslationsFace storedTranslations READ
                   storedTranslations NOTIFY changed)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsBudgetFace modelBudget READ modelBudget NOTIFY changed)
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsPlanFace translationPlan READ translationPlan NOTIFY changed)
    // The speech models' threads, as a pop-up menu.
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsMenuFace modelThreadsMenu READ modelThreadsMenu NOTIFY changed)
    // The usage chart's bars (height, ink, tooltip) and its caption.
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsUsageBar> usageBars READ usageBars CONSTANT)
    Q_PROPERTY(QString usageCaption READ usageCaption NOTIFY changed)
    // The mock table's colour dots, in order.
    Q_PROPERTY(QList<QColor> swatches READ swatches CONSTANT)
    Q_PROPERTY(OrvoUI::Surfaces::SettingsDestinationFace translationDestination READ
                   translationDestination NOTIFY changed)
    // Per spoken language in its fixed order; none without a model.
    Q_PROPERTY(QList<OrvoUI::Surfaces::SettingsLanguageBox> allowedLanguages READ allowedLanguages
                   NOTIFY changed)
    // The translation target chips, as the kit's language picker takes
    // them; none without a model.
    Q_PROPERTY(QList<OrvoUI::DesignSystem::TranslationLanguageChipFace> translationLanguages READ
                   translationLanguages NOTIFY changed)
    // The first 50 notes and the count of the rest.
    Q_PROPERTY(
        OrvoUI::Surfaces::SettingsNotesFace knowledgeNotes READ knowledgeNotes NOTIFY changed)

  public:
    explicit SettingsRowControls(QObject* parent = nullptr);

    SettingsViewModel* viewModel() const { return viewModel_; }
    void setViewModel(SettingsViewModel* viewModel);

    bool hasModel() const { return static_cast<bool>(model()); }
    bool signedIn() const;
    bool usageKnown() const { return tokenMeter().known(); }
    SettingsMenuFace keepAudioMenu() const;
    SettingsMenuFace speakerEngineMenu() const;
    SettingsMenuFace noiseFilterMenu() const;
    SettingsMenuFace translationDisplayMenu() const;
    SettingsMenuFace regionMenu() const;
    SettingsUpdateFace updateStatus() const;
    SettingsTokenMeterFace tokenMeter() const;
    QList<SettingsStorageSlice> storageSlices() const;
    SettingsFilesFace speechFiles() const;
    SettingsFilesFace translationFiles() const { return translationFilesFor(false); }
    SettingsFilesFace translationFilesBeside() const { return translationFilesFor(true); }
    SettingsEngineFace translationEngine() const;
    SettingsStoredTranslationsFace storedTranslations() const;
    SettingsBudgetFace modelBudget() const;
    SettingsPlanFace translationPlan() const;
    SettingsMenuFace modelThreadsMenu() const;
    QList<SettingsUsageBar> usageBars() const;
    QString usageCaption() const;
    QList<QColor> swatches() const;
    SettingsDestinationFace translationDestination() const;
    QList<SettingsLanguageBox> allowedLanguages() const;
    QList<DesignSystem::TranslationLanguageChipFace> translationLanguages() const;
    SettingsNotesFace knowledgeNotes() const;

    // The slices' widths in a bar that wide; `slices` is storageSlices.
    Q_INVOKABLE QVariantList
    sliceWidths(const QList<OrvoUI::Surfaces::SettingsStorageSlice>& slices, double width) const;

    // Turns the menu's item on: assigns its option unless it is the
    // current one. kind is "keepAudio", "speakerEngine", "noiseFilter",
    // "translationDisplay", "modelThreads" or "serverRegion".
    Q_INVOKABLE void choose(const QString& kind, int index);
    // The files controls' buttons.
    Q_INVOKABLE void pressSpeechFiles();
    Q_INVOKABLE void pressTranslationFiles();
    Q_INVOKABLE void deleteSpeechFiles();
    Q_INVOKABLE void deleteTranslationFiles();
    // A status row's icon and ink by its tone.
    Q_INVOKABLE OrvoUI::Surfaces::SettingsToneFace statusTone(int tone) const;
    // A status row's label and button identifiers.
    Q_INVOKABLE OrvoUI::Surfaces::SettingsStatusIDs statusIDs(const QString& rowID) const;
    // The fixed storage bar's three widths in a bar that wide.
    Q_INVOKABLE QVariantList fixedStorageWidths(double width) const;
    // The translation engine's button as it was shown (translationEngine's
    // action): Load and Unload through the shell's hooks (nothing when
    // unset), the download, and Cancel, which does nothing once the
    // download has ended.
    Q_INVOKABLE void pressTranslationEngine(const QString& action);
    // The confirmed "Delete Translations": every stored translation goes,
    // translation is re-targeted, then the toast.
    Q_INVOKABLE void clearStoredTranslations();
    // The slider's value, rounded and kept within the stops.
    Q_INVOKABLE void setBudgetPosition(double position);
    // The choice at that place of translationDestination's choices.
    Q_INVOKABLE void chooseDestination(int index);
    // A click on a spoken language's box: false, with the toast, when it
    // was the last one allowed.
    Q_INVOKABLE bool setLanguageAllowed(const QString& raw, bool allowed);
    // A translation language chip's click: offers or withdraws it; the
    // last one offered stays, with the toast.
    Q_INVOKABLE void toggleTranslationLanguage(const QString& code);
    Q_INVOKABLE void deleteNote(const QString& noteID);

  signals:
    void viewModelChanged();
    void changed();

  private:
    std::shared_ptr<Model::AppModel> model() const;
    void follow();
    SettingsFilesFace translationFilesFor(bool besideModelRow) const;

    QPointer<SettingsViewModel> viewModel_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace OrvoUI::Surfaces
