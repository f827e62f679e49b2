#pragma once
// What the live toolbar's three menus show and do (LiveMenuRules.h holds
// the rules): the audio sources with their summary and rows, the count of
// the recording's context items, and the translation menu's face, its
// download row and its full menu with the display mode and the targets.
// Sources are written only through `setCaptureSources`; a toggle that would
// leave both off writes nothing.
//
// Made in QML over the bridge (tests give the model); holds the model
// weakly and reads defaults once it is gone. `changed` covers everything;
// the coordinator's busy flag is announced by the coordinator itself, so
// the spinner follows the queue as it fills and drains. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/TranslationValues.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <memory>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

class LiveMenusModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The width the toolbar's row follows: the screen's, less than the
    // window's beside a docked sidebar; "wide" follows it.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)

    Q_PROPERTY(QString sourceSummary READ sourceSummary NOTIFY changed)
    Q_PROPERTY(QString sourceAccessibleName READ sourceAccessibleName NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY changed)
    Q_PROPERTY(bool systemAudioOn READ systemAudioOn NOTIFY changed)
    // The recording's context items; 0 shows no badge.
    Q_PROPERTY(int contextCount READ contextCount NOTIFY changed)

    Q_PROPERTY(bool translationOn READ translationOn NOTIFY changed)
    Q_PROPERTY(bool translationBusy READ translationBusy NOTIFY changed)
    // "download" or "translate".
    Q_PROPERTY(QString translationIcon READ translationIcon NOTIFY changed)
    Q_PROPERTY(bool translationTinted READ translationTinted NOTIFY changed)
    Q_PROPERTY(QString translationText READ translationText NOTIFY changed)  // "" unless wide
    // "none", "dot", "ring", "warningDot" or "spinner".
    Q_PROPERTY(QString translationMark READ translationMark NOTIFY changed)
    Q_PROPERTY(QString translationMarkTooltip READ translationMarkTooltip NOTIFY changed)
    Q_PROPERTY(QString translationHelp READ translationHelp NOTIFY changed)
    Q_PROPERTY(QString translationValue READ translationValue NOTIFY changed)
    // "downloadRow", "downloadingRow" or "fullMenu".
    Q_PROPERTY(QString translationContent READ translationContent NOTIFY changed)
    Q_PROPERTY(QString translationToggleDetail READ translationToggleDetail NOTIFY changed)
    Q_PROPERTY(QString downloadDetail READ downloadDetail NOTIFY changed)
    // 0 inline, 1 side by side, 2 translation only, 3 off.
    Q_PROPERTY(int displaySegment READ displaySegment NOTIFY changed)
    // In the model's order of choices.
    Q_PROPERTY(QList<OrvoUI::App::TranslationChoice> targets READ targets NOTIFY changed)

  public:
    explicit LiveMenusModel(QObject* parent = nullptr);
    explicit LiveMenusModel(const std::shared_ptr<Model::AppModel>& model,
                            QObject* parent = nullptr);

    double windowWidth() const { return windowWidth_; }
    void setWindowWidth(double width);

    QString sourceSummary() const;
    QString sourceAccessibleName() const;
    bool wide() const;
    bool microphoneOn() const;
    bool systemAudioOn() const;
    int contextCount() const;

    bool translationOn() const;
    bool translationBusy() const;
    QString translationIcon() const;
    bool translationTinted() const;
    QString translationText() const;
    QString translationMark() const;
    QString translationMarkTooltip() const;
    QString translationHelp() const;
    QString translationValue() const;
    QString translationContent() const;
    QString translationToggleDetail() const;
    QString downloadDetail() const;
    int displaySegment() const;
    QList<App::TranslationChoice> targets() const;

    // "me" for the microphone, "others" for the system audio.
    Q_INVOKABLE void toggleSource(const QString& track);
    Q_INVOKABLE void toggleTranslation();
    Q_INVOKABLE void setDisplaySegment(int segment);
    // An unknown code is ignored.
    Q_INVOKABLE void setTarget(const QString& code);
    // Shows side by side when the display is off, then queues every line.
    Q_INVOKABLE void translateAllLines();
    Q_INVOKABLE void downloadModel();
    // Only while still downloading; after the end it does nothing.
    Q_INVOKABLE void cancelDownload();

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;

    double windowWidth_ = 1100;
};

}  // namespace OrvoUI::Screens
