#pragma once
// The consent sheet's numbers as QML reads them (the AIConsent singleton),
// over AIConsentGeometry.h, and the slide's state as an object per control
// (AIConsentSlideModel) over AIConsentSlideState.h, moving the progress
// through the bridge's `aiAccess` area.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/AIAccessArea.h"
#include "OrvoUI/App/ScreenModels/AIAccessPresenter.h"
#include "OrvoUI/Sheets/AIAccess/AIConsentFaces.h"
#include "OrvoUI/Sheets/AIAccess/AIConsentGeometry.h"
#include "OrvoUI/Sheets/AIAccess/AIConsentSlideState.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <memory>

namespace OrvoUI::App {
class AppBridge;
}

namespace OrvoUI::Sheets {

class AIConsentRules : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(AIConsent)
    QML_SINGLETON
    Q_PROPERTY(qreal controlHeight READ controlHeight CONSTANT)
    Q_PROPERTY(qreal minimumDrag READ minimumDrag CONSTANT)
    Q_PROPERTY(qreal labelInset READ labelInset CONSTANT)
    Q_PROPERTY(qreal pressDarkening READ pressDarkening CONSTANT)
    Q_PROPERTY(QList<OrvoUI::Sheets::AIConsentKeyframe> shakeKeyframes READ shakeKeyframes CONSTANT)

  public:
    using QObject::QObject;

    static qreal controlHeight() { return AIConsentGeometry::controlHeight; }
    static qreal minimumDrag() { return AIConsentGeometry::minimumDrag; }
    static qreal labelInset() { return AIConsentGeometry::labelInset; }
    static qreal pressDarkening() { return AIConsentGeometry::pressDarkening; }
    static QList<AIConsentKeyframe> shakeKeyframes();

    Q_INVOKABLE static qreal travel(qreal width);
    Q_INVOKABLE static QRectF keyFrame(qreal width, qreal progress, qreal merge);
    Q_INVOKABLE static qreal fillWidth(qreal width, qreal progress);
    Q_INVOKABLE static qreal knobRadius(qreal merge);
    Q_INVOKABLE static qreal labelOpacity(qreal progress);
    Q_INVOKABLE static qreal fillOpacity(qreal progress);
    Q_INVOKABLE static qreal sheenCentre(qreal progress, bool complete);
    Q_INVOKABLE static qreal sheenPeak(bool dark, qreal merge);
    Q_INVOKABLE static QString valueText(qreal progress);
    Q_INVOKABLE static OrvoUI::Sheets::AIConsentMetal metal(qreal progress, bool dark,
                                                            bool pressed);
    // At `unixSeconds` on the wall clock.
    Q_INVOKABLE static OrvoUI::Sheets::AIConsentTremble tremble(qreal unixSeconds, qreal progress);
    Q_INVOKABLE static OrvoUI::Sheets::AIConsentPlacement cardPlacement(qreal windowWidth,
                                                                        qreal windowHeight);
    Q_INVOKABLE static bool cardScrolls(qreal cardHeight, qreal windowHeight);
    // For a target kind of AIAccessArea.
    Q_INVOKABLE static OrvoUI::Sheets::AIConsentTexts sheetTexts(int targetKind,
                                                                 const QString& requestTitle);
};

// One slide control's state for the request it was made for. Set
// `presenter` (the consent card's) and `requestID` once; the state is made
// at the first use after both are set and lives as long as the control. The
// slide moves the progress through the area of the bridge the card's
// presenter holds, and follows it to another.
class AIConsentSlideModel : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AIAccessPresenter* presenter READ presenter WRITE setPresenter NOTIFY
                   accessChanged)
    Q_PROPERTY(QString requestID READ requestID WRITE setRequestID NOTIFY accessChanged)
    Q_PROPERTY(bool animates READ animates WRITE setAnimates NOTIFY stateChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY stateChanged)
    Q_PROPERTY(bool needsFullSlide READ needsFullSlide NOTIFY stateChanged)
    Q_PROPERTY(qint64 shake READ shake NOTIFY stateChanged)
    Q_PROPERTY(qreal merge READ merge NOTIFY stateChanged)
    Q_PROPERTY(bool complete READ complete NOTIFY stateChanged)
    // The model's slide progress, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

  public:
    explicit AIConsentSlideModel(QObject* parent = nullptr);
    ~AIConsentSlideModel() override;

    App::AIAccessArea* access() const { return access_; }
    App::AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(App::AppBridge* bridge);
    App::AIAccessPresenter* presenter() const { return presenter_; }
    // Follows the bridge `presenter` holds, now and whenever it changes.
    void setPresenter(App::AIAccessPresenter* presenter);
    QString requestID() const { return requestID_; }
    void setRequestID(const QString& requestID);
    bool animates() const { return animates_; }
    void setAnimates(bool animates);
    bool dragging() const;
    bool needsFullSlide() const;
    qint64 shake() const;
    qreal merge() const;
    bool complete() const;
    double progress() const { return access_ ? access_->progress() : 0.0; }

    // Where feedback goes; none: nowhere, as on this platform. Tests record.
    void setHaptics(AIConsentHaptics* haptics);

    Q_INVOKABLE bool dragChanged(qreal width, qreal startX, qreal translationX);
    Q_INVOKABLE void dragEnded();
    Q_INVOKABLE void stepRight();
    Q_INVOKABLE void stepLeft();
    Q_INVOKABLE void pressAllow();

  signals:
    void accessChanged();
    void stateChanged();
    void progressChanged();

  private:
    void setAccess(App::AIAccessArea* access);

    QPointer<App::AppBridge> bridge_;
    QPointer<App::AIAccessPresenter> presenter_;
    QMetaObject::Connection presenterBridge_;
    class AreaProgress;
    // Forwards to the haptics set, or to none.
    class HapticsRelay;
    AIConsentSlideState* state();
    template <class Step>
    void act(Step&& step);

    QPointer<App::AIAccessArea> access_;
    QString requestID_;
    bool animates_ = true;
    std::unique_ptr<AreaProgress> progress_;
    std::unique_ptr<HapticsRelay> relay_;
    std::unique_ptr<AIConsentSlideState> state_;
};

}  // namespace OrvoUI::Sheets
