#pragma once
// Speaker editing in a transcript as its controls read it: what a header
// allows, the names and people, the merge targets, the drag a header starts
// and the drops it takes, the same-voice hints with their texts and answers,
// and where the rename popover goes; `revision` moves whenever the
// speakers, names or hints of a transcript may have changed. A screen's
// presenter owns the one its transcript's controls share. Main thread
// only; without a bridge, or once the model is gone, reads give their
// defaults and the operations do nothing.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQuickItem;

namespace OrvoUI::App {

class SpeakersPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int revision READ revision NOTIFY speakersChanged)
    Q_PROPERTY(QStringList dropTypes READ dropTypes CONSTANT)

  public:
    explicit SpeakersPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    int revision() const;
    static QStringList dropTypes() { return App::SpeakersArea::dropTypes(); }

    // These three need no model: they read right before the bridge is set.
    Q_INVOKABLE OrvoUI::App::SpeakerScope meetingScope(const QString& meetingID) const;
    Q_INVOKABLE OrvoUI::App::SpeakerScope liveScope() const;
    Q_INVOKABLE OrvoUI::App::SpeakerAllowance allowance(const QString& key) const;
    Q_INVOKABLE OrvoUI::App::SpeakerPersonFace person(const QString& key) const;
    Q_INVOKABLE QString displayName(const QString& key,
                                    const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE QList<OrvoUI::App::SpeakerChoiceFace> choices(
        const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE static QList<OrvoUI::App::SpeakerChoiceFace> mergeChoices(
        const QList<OrvoUI::App::SpeakerChoiceFace>& choices, const QString& key) {
        return App::SpeakersArea::mergeChoices(choices, key);
    }
    Q_INVOKABLE QList<OrvoUI::App::SpeakerChoiceFace> offeredChoices(
        const OrvoUI::App::SpeakerScope& scope, const QString& key) const;
    Q_INVOKABLE OrvoUI::App::SpeakerChoiceFace speakerNamed(const QString& name,
                                                            const OrvoUI::App::SpeakerScope& scope,
                                                            const QString& excluding) const;
    Q_INVOKABLE OrvoUI::App::SavedPeopleFace savedPeople(const QString& key) const;
    Q_INVOKABLE bool nameOrMerge(const QString& key, const QString& name,
                                 const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE static QString lineCountText(qint64 count) {
        return App::SpeakersArea::lineCountText(count);
    }
    Q_INVOKABLE bool merge(const QString& source, const QString& target,
                           const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE static bool takesDrop(const QVariantMap& data) {
        return App::SpeakersArea::takesDrop(data);
    }
    Q_INVOKABLE bool drop(const QVariantMap& data, const QString& target,
                          const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE void startDrag(QQuickItem* source, const QString& key, const QImage& preview);
    Q_INVOKABLE QList<OrvoUI::App::SpeakerHint> hints(const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE QString hintTitle(const OrvoUI::App::SpeakerHint& hint,
                                  const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE static QString hintDetail(const OrvoUI::App::SpeakerHint& hint) {
        return App::SpeakersArea::hintDetail(hint);
    }
    Q_INVOKABLE bool acceptHint(const OrvoUI::App::SpeakerHint& hint,
                                const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE void declineHint(const OrvoUI::App::SpeakerHint& hint,
                                 const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE static QPointF popoverOrigin(const QSizeF& layer, const QRectF& header) {
        return App::SpeakersArea::popoverOrigin(layer, header);
    }

  signals:
    void speakersChanged();

  private:
    App::SpeakersArea* area() const;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
};

}  // namespace OrvoUI::App
