#pragma once
// The bridge's speakers area, which presenters forward: speaker editing in a transcript, a stored
// meeting's or the live recording's (a `speakerScope`). What each header allows, the merge targets
// of its menu, the drag it starts and the drops it takes, the names, the same-voice hints with
// their texts and answers, the paragraph views' speaker actions, and where the rename popover goes.
// Every change goes through the model's speaker operations, which show their own toast with undo.
// `revision` moves whenever the speakers, names or hints of a transcript may have changed, so
// bindings that pass it re-read. It owns no model topic: the open rename popover is
// `navigation.renamePopoverGroup`.

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/Areas/SpeakerChoiceFaces.h"
#include "OrvoUI/App/SpeakerValues.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QQuickItem;

namespace OrvoUI::App {

class SpeakersArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(int revision READ revision NOTIFY speakersChanged)
    Q_PROPERTY(QStringList dropTypes READ dropTypes CONSTANT)

  public:
    explicit SpeakersArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    int revision() const { return revision_; }
    static QStringList dropTypes();

    Q_INVOKABLE OrvoUI::App::SpeakerScope meetingScope(const QString& meetingID) const;
    Q_INVOKABLE OrvoUI::App::SpeakerScope liveScope() const;
    Q_INVOKABLE OrvoUI::App::SpeakerAllowance allowance(const QString& key) const;

    // The key's person, and its name in the scope (the store's person for a
    // meeting, the session's name live).
    Q_INVOKABLE OrvoUI::App::SpeakerPersonFace person(const QString& key) const;
    Q_INVOKABLE QString displayName(const QString& key,
                                    const OrvoUI::App::SpeakerScope& scope) const;
    // The scope's speakers as menus offer them.
    Q_INVOKABLE QList<OrvoUI::App::SpeakerChoiceFace> choices(
        const OrvoUI::App::SpeakerScope& scope) const;
    // Of `choices`, those other than `key`.
    Q_INVOKABLE static QList<OrvoUI::App::SpeakerChoiceFace> mergeChoices(
        const QList<OrvoUI::App::SpeakerChoiceFace>& choices, const QString& key);
    // The rename popover's reads: the scope's choices other than `key`;
    // the one of them whose name is `name` as names compare (not `present`
    // for none or a blank name); and the saved people offered for `key`:
    // the store's without the user and `key`'s own, or, in sample mode,
    // `key`'s own person alone for the demo's suggestion.
    Q_INVOKABLE QList<OrvoUI::App::SpeakerChoiceFace> offeredChoices(
        const OrvoUI::App::SpeakerScope& scope, const QString& key) const;
    Q_INVOKABLE OrvoUI::App::SpeakerChoiceFace speakerNamed(const QString& name,
                                                            const OrvoUI::App::SpeakerScope& scope,
                                                            const QString& excluding) const;
    Q_INVOKABLE OrvoUI::App::SavedPeopleFace savedPeople(const QString& key) const;
    // A commit of the popover: merges into the speaker who bears the name
    // (with an undo toast), else renames; either closes the popover.
    // Whether it merged.
    Q_INVOKABLE bool nameOrMerge(const QString& key, const QString& name,
                                 const OrvoUI::App::SpeakerScope& scope);
    // "1 line", "2 lines".
    Q_INVOKABLE static QString lineCountText(qint64 count);

    // The merge of the menu; its toast comes with undo. Whether it merged.
    Q_INVOKABLE bool merge(const QString& source, const QString& target,
                           const OrvoUI::App::SpeakerScope& scope);

    // Whether a drag offering these types' bytes carries a drag text of this
    // process that a header takes; `data` maps each offered drop type to
    // its bytes.
    Q_INVOKABLE static bool takesDrop(const QVariantMap& data);
    // The drop's first drag text dropped on `target`; whether the model
    // made a change of it.
    Q_INVOKABLE bool drop(const QVariantMap& data, const QString& target,
                          const OrvoUI::App::SpeakerScope& scope);
    // Drags `key` from `source` with `preview` under the pointer; returns
    // at once, the drag runs from the event loop.
    Q_INVOKABLE void startDrag(QQuickItem* source, const QString& key, const QImage& preview);

    // The scope's same-voice hints.
    Q_INVOKABLE QList<OrvoUI::App::SpeakerHint> hints(const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE QString hintTitle(const OrvoUI::App::SpeakerHint& hint,
                                  const OrvoUI::App::SpeakerScope& scope) const;
    Q_INVOKABLE static QString hintDetail(const OrvoUI::App::SpeakerHint& hint);
    // Merges the hint's drop speaker into its keep speaker, with a toast.
    Q_INVOKABLE bool acceptHint(const OrvoUI::App::SpeakerHint& hint,
                                const OrvoUI::App::SpeakerScope& scope);
    Q_INVOKABLE void declineHint(const OrvoUI::App::SpeakerHint& hint,
                                 const OrvoUI::App::SpeakerScope& scope);

    Q_INVOKABLE static QPointF popoverOrigin(const QSizeF& layer, const QRectF& header);

  signals:
    void speakersChanged();

  private:
    void bump();

    int revision_ = 0;
};

}  // namespace OrvoUI::App
