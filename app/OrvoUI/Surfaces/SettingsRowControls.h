#pragma once
// The presenter the settings rows' richer controls and details bind to,
// made in QML beside a row over the settings view's presenter: the four
// pop-up menus and the region menu with their choices, the update status,
// the token meter, the storage breakdown and the two model file controls
// with their actions, all read afresh from the model, the window's account
// and its updater (the view's own without a model). Every value comes from
// `SettingsBindings` and `SettingsDetails`; `changed` follows every service
// the values read. Main thread only.

#include "OrvoUI/Surfaces/SettingsViewModel.h"

#include <QtQml/qqmlregistration.h>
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
    // items (texts), checked (-1 for none), face.
    Q_PROPERTY(QVariantMap keepAudioMenu READ keepAudioMenu NOTIFY changed)
    Q_PROPERTY(QVariantMap speakerEngineMenu READ speakerEngineMenu NOTIFY changed)
    Q_PROPERTY(QVariantMap noiseFilterMenu READ noiseFilterMenu NOTIFY changed)
    Q_PROPERTY(QVariantMap translationDisplayMenu READ translationDisplayMenu NOTIFY changed)
    Q_PROPERTY(QVariantMap regionMenu READ regionMenu NOTIFY changed)
    // text, ink (a colour token), icon, showsBar, hasProgress, progress,
    // checkEnabled.
    Q_PROPERTY(QVariantMap updateStatus READ updateStatus NOTIFY changed)
    Q_PROPERTY(bool usageKnown READ usageKnown NOTIFY changed)
    // known, text, accessibleValue, danger, fillWidth, warnFill.
    Q_PROPERTY(QVariantMap tokenMeter READ tokenMeter NOTIFY changed)
    // Per kept slice: id, title, detail, size, bytes.
    Q_PROPERTY(QVariantList storageSlices READ storageSlices NOTIFY changed)
    // running, progressLine, hasFraction, fraction, byteLine, status,
    // button ("none", "cancel", "download", "remove"), buttonEnabled,
    // buttonID, failure.
    Q_PROPERTY(QVariantMap speechFiles READ speechFiles NOTIFY changed)
    // The same for the translation files, under the Storage row and beside
    // the translation model row (only the buttons' identifiers differ).
    Q_PROPERTY(QVariantMap translationFiles READ translationFiles NOTIFY changed)
    Q_PROPERTY(QVariantMap translationFilesBeside READ translationFilesBeside NOTIFY changed)

  public:
    explicit SettingsRowControls(QObject* parent = nullptr);

    SettingsViewModel* viewModel() const { return viewModel_; }
    void setViewModel(SettingsViewModel* viewModel);

    bool hasModel() const { return static_cast<bool>(model()); }
    bool signedIn() const;
    bool usageKnown() const { return tokenMeter().value("known").toBool(); }
    QVariantMap keepAudioMenu() const;
    QVariantMap speakerEngineMenu() const;
    QVariantMap noiseFilterMenu() const;
    QVariantMap translationDisplayMenu() const;
    QVariantMap regionMenu() const;
    QVariantMap updateStatus() const;
    QVariantMap tokenMeter() const;
    QVariantList storageSlices() const;
    QVariantMap speechFiles() const;
    QVariantMap translationFiles() const { return translationFilesFor(false); }
    QVariantMap translationFilesBeside() const { return translationFilesFor(true); }

    // The slices' widths in a bar that wide; `slices` is storageSlices.
    Q_INVOKABLE QVariantList sliceWidths(const QVariantList& slices, double width) const;

    // Turns the menu's item on: assigns its option unless it is the
    // current one. kind is "keepAudio", "speakerEngine", "noiseFilter",
    // "translationDisplay" or "serverRegion".
    Q_INVOKABLE void choose(const QString& kind, int index);
    // The files controls' buttons.
    Q_INVOKABLE void pressSpeechFiles();
    Q_INVOKABLE void pressTranslationFiles();
    Q_INVOKABLE void deleteSpeechFiles();
    Q_INVOKABLE void deleteTranslationFiles();

  signals:
    void viewModelChanged();
    void changed();

  private:
    std::shared_ptr<Model::AppModel> model() const;
    void follow();
    QVariantMap translationFilesFor(bool besideModelRow) const;

    QPointer<SettingsViewModel> viewModel_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace OrvoUI::Surfaces
