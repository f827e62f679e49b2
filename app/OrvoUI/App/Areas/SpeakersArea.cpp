/*
 * Turns the speaker requests of the views into calls on the model, and the model's answers into
 * values QML can read. Queries go through `read` and changes through `call` or `act`, with keys
 * and names converted between QString and std::string on the way. Allowances, drag data and hint
 * texts come from SpeakerEditing, so what is left here is choosing the right model service. The
 * constructor watches the store and the live session and moves `revision_`, which tells views that
 * earlier answers may be stale; the answers themselves are not cached.
 */
#include "OrvoUI/App/Areas/SpeakersArea.h"

#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <QDrag>
#include <QMimeData>
#include <QPixmap>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::LiveSession;
using Model::MeetingStore;

// Sets `present`, which tells a real speaker from the default-made face that `speakerNamed`
// returns when nothing matches.
SpeakerChoiceFace choiceFace(const Model::SpeakerChoice& choice) {
    return {.present = true,
            .id = QString::fromStdString(choice.id),
            .name = QString::fromStdString(choice.name),
            .lineCount = static_cast<int>(choice.lineCount)};
}

SpeakerPersonFace personFace(const Model::Person& person) {
    return {.id = QString::fromStdString(person.id),
            .name = QString::fromStdString(person.name),
            .initials = QString::fromStdString(person.initials),
            .role = QString::fromStdString(person.role),
            .slot = static_cast<int>(person.slot)};
}

// Keeps the model's order, and an empty vector gives an empty list.
QList<SpeakerChoiceFace> choiceList(const std::vector<Model::SpeakerChoice>& choices) {
    QList<SpeakerChoiceFace> list;
    list.reserve(static_cast<qsizetype>(choices.size()));
    for (const Model::SpeakerChoice& choice : choices) list.push_back(choiceFace(choice));
    return list;
}

}  // namespace

SpeakersArea::SpeakersArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("speakers", std::move(model), parent) {
    act([this](AppModel& m) {
        // `this` is the context of both connections, so Qt drops them with the area and the
        // captured pointer is not used afterwards.
        connect(&storeOf(m), &MeetingStore::changed, this, [this](MeetingStore::Topic t) {
            if (t == MeetingStore::Topic::meetingData || t == MeetingStore::Topic::people) bump();
        });
        connect(&liveOf(m), &LiveSession::changed, this, [this](LiveSession::Topic t) {
            // Lines count because choices carry line counts. Other topics, such as the elapsed
            // time, fall to the default, so a ticking clock does not make the speaker menus
            // re-read.
            switch (t) {
                case LiveSession::Topic::state:
                case LiveSession::Topic::lines:
                case LiveSession::Topic::recordedMeeting:
                case LiveSession::Topic::speakerHints:
                case LiveSession::Topic::speakerNames:
                    bump();
                    break;
                default:
                    break;
            }
        });
    });
}

// The number moves before the signal goes out, since a binding woken by `speakersChanged` reads
// `revision` at once and would otherwise see the old one.
void SpeakersArea::bump() {
    ++revision_;
    emit speakersChanged();
}

QStringList SpeakersArea::dropTypes() {
    return SpeakerEditing::dropTypes();
}

SpeakerScope SpeakersArea::meetingScope(const QString& meetingID) const {
    return SpeakerScope(Model::SpeakerScope::meeting(meetingID.toStdString()));
}

SpeakerScope SpeakersArea::liveScope() const {
    return SpeakerScope(Model::SpeakerScope::live());
}

// Depends on the key alone, with no scope and no model. `startDrag` checks the same allowance
// again.
SpeakerAllowance SpeakersArea::allowance(const QString& key) const {
    return SpeakerAllowance(SpeakerEditing::allowance(key.toStdString()));
}

// Takes no scope: this is the store's person even for a key that speaks in the live recording. Use
// `displayName` for the name a given scope shows.
SpeakerPersonFace SpeakersArea::person(const QString& key) const {
    return read<SpeakerPersonFace>(
        [&](const AppModel& m) { return personFace(storeOf(m).person(key.toStdString())); });
}

QString SpeakersArea::displayName(const QString& key, const SpeakerScope& scope) const {
    return read<QString>([&](const AppModel& m) {
        return QString::fromStdString(speakersOf(m).speakerName(key.toStdString(), scope.value()));
    });
}

QList<SpeakerChoiceFace> SpeakersArea::choices(const SpeakerScope& scope) const {
    return read<QList<SpeakerChoiceFace>>(
        [&](const AppModel& m) { return choiceList(speakersOf(m).speakerChoices(scope.value())); });
}

// Filters the list the caller already holds, by id and not by name, without asking the model. With
// ids a, b, c and key b the result is a, c in that order; a key that is not in the list leaves it
// whole.
QList<SpeakerChoiceFace> SpeakersArea::mergeChoices(const QList<SpeakerChoiceFace>& choices,
                                                    const QString& key) {
    QList<SpeakerChoiceFace> kept;
    for (const SpeakerChoiceFace& choice : choices) {
        if (choice.id != key) kept.push_back(choice);
    }
    return kept;
}

QList<SpeakerChoiceFace> SpeakersArea::offeredChoices(const SpeakerScope& scope,
                                                      const QString& key) const {
    return read<QList<SpeakerChoiceFace>>([&](const AppModel& m) {
        return choiceList(speakersOf(m).speakerChoices(scope.value(), key.toStdString()));
    });
}

SpeakerChoiceFace SpeakersArea::speakerNamed(const QString& name, const SpeakerScope& scope,
                                             const QString& excluding) const {
    return read<SpeakerChoiceFace>([&](const AppModel& m) {
        const auto found =
            speakersOf(m).speaker(name.toStdString(), scope.value(), excluding.toStdString());
        // QML gets a plain value and not an optional, so no match becomes a face whose `present`
        // is false.
        return found ? choiceFace(*found) : SpeakerChoiceFace{};
    });
}

SavedPeopleFace SpeakersArea::savedPeople(const QString& key) const {
    return read<SavedPeopleFace>([&](const AppModel& m) {
        const MeetingStore& store = storeOf(m);
        SavedPeopleFace saved;
        // The concrete type of the store decides the mode, and the view learns it from `sample`.
        // The sample branch offers the key's own person, which the other branch filters out.
        saved.sample = dynamic_cast<const Model::SampleMeetingStore*>(&store) != nullptr;
        if (saved.sample) {
            saved.people.push_back(personFace(store.person(key.toStdString())));
        } else {
            for (const Model::Person& person :
                 SpeakerEditing::savedPeople(store.people(), key.toStdString()))
                saved.people.push_back(personFace(person));
        }
        return saved;
    });
}

bool SpeakersArea::nameOrMerge(const QString& key, const QString& name, const SpeakerScope& scope) {
    return call<bool>([&](AppModel& m) {
        return speakersOf(m).nameOrMergeSpeaker(key.toStdString(), name.toStdString(),
                                                scope.value());
    });
}

QString SpeakersArea::lineCountText(qint64 count) {
    return QString::fromStdString(SpeakerEditing::lineCountText(count));
}

bool SpeakersArea::merge(const QString& source, const QString& target, const SpeakerScope& scope) {
    return call<bool>([&](AppModel& m) {
        return speakersOf(m).mergeSpeaker(source.toStdString(), target.toStdString(), scope.value(),
                                          true);
    });
}

// Parses the data just as `drop` does, but knows no target, so a drag accepted here can still end
// in a drop that changes nothing.
bool SpeakersArea::takesDrop(const QVariantMap& data) {
    return SpeakerEditing::droppedText(data).has_value();
}

bool SpeakersArea::drop(const QVariantMap& data, const QString& target, const SpeakerScope& scope) {
    const std::optional<QString> text = SpeakerEditing::droppedText(data);
    // Data without a readable drag text ends here, before the model is asked.
    if (!text) return false;
    return call<bool>([&](AppModel& m) {
        return speakersOf(m).dropOnSpeaker(text->toStdString(), target.toStdString(),
                                           scope.value());
    });
}

void SpeakersArea::startDrag(QQuickItem* source, const QString& key, const QImage& preview) {
    if (!source || !SpeakerEditing::allowance(key.toStdString()).drag) return;
    // Out of the pointer handler that asked: the drag runs a loop of its own.
    QTimer::singleShot(0, source, [source = QPointer<QQuickItem>(source), key, preview] {
        // The item can be destroyed between the request and this turn of the event loop. The key
        // and the preview are captured as copies because the caller's references are no longer
        // valid by now.
        if (!source) return;
        // No delete is needed: the drag is a child of the item, and Qt disposes of it once it has
        // run. It also takes ownership of the mime data, hence the `release()`.
        auto* drag = new QDrag(source.data());
        drag->setMimeData(SpeakerEditing::speakerDragData(key.toStdString()).release());
        if (!preview.isNull()) {
            drag->setPixmap(QPixmap::fromImage(preview));
            // Puts the pointer near the left edge, halfway down: a preview 28 high is held at (12,
            // 14).
            drag->setHotSpot(QPoint(12, preview.height() / 2));
        }
        // Blocks in a nested event loop until the drop or a cancel. The result is not used, as the
        // change is made by `drop` on the receiving side.
        drag->exec(Qt::MoveAction);
    });
}

QList<SpeakerHint> SpeakersArea::hints(const SpeakerScope& scope) const {
    return read<QList<SpeakerHint>>([&](const AppModel& m) {
        QList<SpeakerHint> list;
        for (const Model::SpeakerHint& hint : speakersOf(m).speakerHints(scope.value())) {
            list.push_back(SpeakerHint(hint));
        }
        return list;
    });
}

QString SpeakersArea::hintTitle(const SpeakerHint& hint, const SpeakerScope& scope) const {
    return read<QString>([&](const AppModel& m) {
        // The speaker to be merged away comes first, the one that stays second. Both names are
        // looked up at each read, so a rename shows the next time the title is read.
        return QString::fromStdString(SpeakerEditing::hintTitle(
            speakersOf(m).speakerName(hint.value().dropKey, scope.value()),
            speakersOf(m).speakerName(hint.value().keepKey, scope.value())));
    });
}

QString SpeakersArea::hintDetail(const SpeakerHint& hint) {
    return QString::fromStdString(SpeakerEditing::hintDetail(hint.value().similarity));
}

// The same model operation as `merge`, with the direction fixed by the hint: `dropKey` is the
// source and `keepKey` the target. Swapping them would keep the wrong speaker.
bool SpeakersArea::acceptHint(const SpeakerHint& hint, const SpeakerScope& scope) {
    return call<bool>([&](AppModel& m) {
        return speakersOf(m).mergeSpeaker(hint.value().dropKey, hint.value().keepKey, scope.value(),
                                          true);
    });
}

void SpeakersArea::declineHint(const SpeakerHint& hint, const SpeakerScope& scope) {
    act([&](AppModel& m) { speakersOf(m).declineSpeakerHint(hint.value(), scope.value()); });
}

QPointF SpeakersArea::popoverOrigin(const QSizeF& layer, const QRectF& header) {
    return SpeakerEditing::popoverOrigin(layer, header);
}

}  // namespace OrvoUI::App
