/*
 * Turns meeting records into the entries that list rows and cards draw, and gives QML an object
 * that hands those entries out, starts drags and passes a row's commands on. An entry copies the
 * workspace and speaker details when it is built and does not follow later changes. Instead, the
 * QML object raises its revision whenever the followed library reports new content, so that
 * bindings ask for entries again. The model is held only weakly and locked for each call, so
 * lookups have an answer for when there is none. Questions about AI go through the bridge, the
 * other commands straight to the model.
 */
#include "OrvoUI/App/Lists/MeetingEntry.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/AIAccessArea.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <QDrag>
#include <QPixmap>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace OrvoUI::App {

namespace {

namespace Payload = DesignSystem::DragPayload;

// The size is passed along because a `string_view` need not end in a null character.
QString typeName(std::string_view type) {
    return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
}

// Runs `action` on the model the library follows, while there is one: a
// row's commands go straight to the model's areas.
template <class Action>
void onLibraryModel(const LibraryArea* library, Action&& action) {
    if (!library) return;
    // The locked pointer keeps the model alive until `action` returns, even if the action makes
    // its other owners let go. With no library or no model the command is dropped silently.
    if (const std::shared_ptr<Model::AppModel> model = library->heldModel().lock()) action(*model);
}

}  // namespace

MeetingStatusLook meetingStatusLook(Model::MeetingTone tone) {
    switch (tone) {
        case Model::MeetingTone::ready:
            return {"auto_awesome", "t2"};
        case Model::MeetingTone::local:
            return {"lock", "localText"};
        case Model::MeetingTone::queued:
            return {"schedule", "warnText"};
    }
    // Reached only by a value outside the listed tones. With no `default` in the switch, compilers
    // can still warn when a tone is added and not handled.
    return {"lock", "localText"};
}

std::vector<double> meetingRowColumns(Model::SizeClass sizeClass, double uiScale) {
    // These are the widths for XS; its case below leaves them as they are.
    std::vector<double> widths = {136};
    // How many of the leading columns hold text in the type scale.
    std::size_t texts = 1;
    switch (sizeClass) {
        case Model::SizeClass::xs:
            break;
        case Model::SizeClass::s:
            // The date as wide as from M: a day of another year, such as
            // "30 May 2023, 00:00", is the longest date text.
            widths = {118, 140};
            texts = 1;
            break;
        case Model::SizeClass::m:
            widths = {136, 118, 84, 104, 118};
            texts = 3;
            break;
        case Model::SizeClass::l:
        case Model::SizeClass::xl:
            widths = {150, 130, 86, 110, 130};
            texts = 3;
            break;
    }
    // At M with a scale of 1.25, the texts 136, 118 and 84 become 170, 148 (from 147.5) and 105,
    // while 104 and 118 stay. Text columns must come first in `widths`, since only a leading count
    // is scaled.
    for (std::size_t i = 0; i < texts && i < widths.size(); ++i) {
        widths[i] = std::round(widths[i] * uiScale);
    }
    return widths;
}

std::unique_ptr<QMimeData> meetingDragData(const std::string& meetingID) {
    auto data = std::make_unique<QMimeData>();
    const std::string text = Model::MeetingDrag::payload(meetingID);
    data->setData(typeName(Payload::meetingType), Payload::encode({QString::fromStdString(text)}));
    return data;
}

// Reads the workspaces for this one entry. A caller building many entries should read them once
// and use the other constructor, which does not keep the list.
MeetingEntry::MeetingEntry(const Model::AppModel& model, Model::Meeting meeting)
    : MeetingEntry(model, std::move(meeting), workspacesOf(model).folders()) {}

MeetingEntry::MeetingEntry(const Model::AppModel& model, Model::Meeting meeting,
                           const std::vector<Model::MeetingFolder>& folders)
    : meeting_(std::move(meeting)) {
    // Both folder fields are set together, and only on a match. A meeting that names a workspace
    // no longer in `folders` shows as being in none, though `value().folderID` still holds the old
    // id.
    if (meeting_.folderID && !meeting_.folderID->empty()) {
        const auto folder =
            std::find_if(folders.begin(), folders.end(),
                         [&](const Model::MeetingFolder& f) { return f.id == *meeting_.folderID; });
        if (folder != folders.end()) {
            folderID_ = folder->id;
            folderName_ = folder->name;
        }
    }
    people_.reserve(meeting_.speakerIDs.size());
    for (const std::string& speakerID : meeting_.speakerIDs) {
        // The name, initials and slot are taken as they are now. If a person changes later, the
        // entry has to be built again to show it, which is why the entry cache has a lookups
        // revision.
        Model::Person person = storeOf(model).person(speakerID);
        people_.push_back({std::move(person.id), std::move(person.name), std::move(person.initials),
                           person.slot});
    }
}

QList<DesignSystem::AvatarPersonFace> MeetingEntry::people() const {
    QList<DesignSystem::AvatarPersonFace> people;
    people.reserve(static_cast<qsizetype>(people_.size()));
    for (const Speaker& person : people_) {
        people.push_back({QString::fromStdString(person.id), QString::fromStdString(person.name),
                          QString::fromStdString(person.initials), static_cast<int>(person.slot)});
    }
    return people;
}

QString MeetingEntry::statusIcon() const {
    return QString::fromStdString(meetingStatusLook(meeting_.tone).icon);
}

QString MeetingEntry::statusColor() const {
    return QString::fromStdString(meetingStatusLook(meeting_.tone).color);
}

QString MeetingEntry::spokenName() const {
    QStringList parts;
    for (const std::string* text :
         {&meeting_.title, &meeting_.when, &meeting_.duration, &meeting_.status}) {
        // Skipping empty texts avoids stray separators: "Standup", "Today", no duration and
        // "Ready" give "Standup, Today, Ready".
        if (!text->empty()) parts.append(QString::fromStdString(*text));
    }
    return parts.join(QStringLiteral(", "));
}

QStringList MeetingEntry::tags() const {
    QStringList tags;
    for (const std::string& tag : meeting_.tags) tags.append(QString::fromStdString(tag));
    return tags;
}

void MeetingEntries::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    // Stored before the library is switched, because `setLibrary` emits `revisionChanged`, which
    // is also this property's notify signal, and listeners then read the new bridge.
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

void MeetingEntries::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    // Otherwise the former library would go on moving the revision. Disconnecting a connection
    // that was never made, as on the first call, does nothing.
    QObject::disconnect(following_);
    if (library) {
        following_ = connect(library, &LibraryArea::contentChanged, this, [this] {
            // Raised before the signal, so a binding that runs from it reads the new number.
            ++revision_;
            emit revisionChanged();
        });
    }
    QObject::disconnect(folderFollowing_);
    if (library)
        folderFollowing_ = connect(library, &LibraryArea::libraryFolderChanged, this,
                                   &MeetingEntries::libraryFolderChanged);
    // Another library makes the entries and the folder choice stale at once, so both signals go
    // out here without waiting for the new library to change.
    ++revision_;
    emit revisionChanged();
    emit libraryFolderChanged();
}

// Callers must keep the returned pointer while they use the model, and check it for null: the
// library or its model may be gone.
std::shared_ptr<Model::AppModel> MeetingEntries::model() const {
    return library_ ? library_->heldModel().lock() : nullptr;
}

MeetingEntry MeetingEntries::entry(const QString& meetingID) const {
    const auto held = model();
    if (!held) return {};
    const auto meeting = storeOf(*held).meeting(meetingID.toStdString());
    if (!meeting) return {};
    return MeetingEntry(*held, *meeting);
}

QVariantList MeetingEntries::columns(int sizeClass, qreal uiScale) {
    // Clamped before the cast, so that the value is a real size class: -1 counts as XS and 9 as
    // XL.
    const int clamped = std::clamp(sizeClass, static_cast<int>(Model::SizeClass::xs),
                                   static_cast<int>(Model::SizeClass::xl));
    // Infinity and NaN fall back to 1 as well; either would otherwise spread into the widths.
    const double scale = std::isfinite(uiScale) && uiScale > 0 ? uiScale : 1.0;
    QVariantList widths;
    for (const double width : meetingRowColumns(static_cast<Model::SizeClass>(clamped), scale)) {
        widths.push_back(width);
    }
    return widths;
}

void MeetingEntries::startDrag(QQuickItem* source, const QString& meetingID,
                               const QImage& preview) const {
    if (!source || meetingID.isEmpty()) return;
    // Out of the pointer handler that asked: the drag runs a loop of its own.
    QTimer::singleShot(0, source, [source = QPointer<QQuickItem>(source), meetingID, preview] {
        // The item may have been destroyed between the request and this turn of the event loop.
        if (!source) return;
        auto* drag = new QDrag(source.data());
        // The drag takes ownership of the mime data, hence the `release()`.
        drag->setMimeData(meetingDragData(meetingID.toStdString()).release());
        if (!preview.isNull()) {
            drag->setPixmap(QPixmap::fromImage(preview));
            // The pointer holds the preview 12 in from its left edge and halfway down: a preview
            // 40 high gets the point (12, 20).
            drag->setHotSpot(QPoint(12, preview.height() / 2));
        }
        // Does not return until the drag has ended. Only a move is offered.
        drag->exec(Qt::MoveAction);
    });
}

// Without a bridge the answer is no.
bool MeetingEntries::aiOn(const QString& meetingID) const {
    return bridge_ && bridge_->aiAccess()->enabled(
                          static_cast<int>(AIAccessArea::TargetKind::Meeting), meetingID);
}

void MeetingEntries::swipeDelete(const QString& meetingID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        libraryOf(model).swipeDeleteMeeting(meetingID.toStdString());
    });
}

bool MeetingEntries::canDelete(const QString& meetingID) const {
    const auto held = model();
    // Also false when there is no model, since nothing could carry the deletion out.
    return held && !libraryOf(*held).isBeingRecorded(meetingID.toStdString());
}

bool MeetingEntries::allFolders() const {
    // With no library no folder can be chosen, so this counts as showing all of them.
    return !library_ || library_->libraryFolder().all();
}

void MeetingEntries::toggleStar(const QString& meetingID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        libraryOf(model).toggleStar(meetingID.toStdString());
    });
}

void MeetingEntries::requestRename(const QString& meetingID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        libraryOf(model).requestRenameMeeting(meetingID.toStdString());
    });
}

// Moving and making folders belong to the model's workspaces area, unlike the star, rename, export
// and delete commands, which go to its library area.
void MeetingEntries::moveMeeting(const QString& meetingID, const QString& folderID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        workspacesOf(model).moveMeeting(meetingID.toStdString(), modelText(folderID));
    });
}

void MeetingEntries::requestNewFolder(const QString& meetingID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        workspacesOf(model).requestNewFolder(modelText(meetingID));
    });
}

void MeetingEntries::exportMeeting(const QString& meetingID) {
    onLibraryModel(library_, [&](Model::AppModel& model) {
        libraryOf(model).exportMeeting(meetingID.toStdString());
    });
}

void MeetingEntries::requestAIChange(const QString& meetingID) {
    if (bridge_)
        bridge_->aiAccess()->requestChangeFor(static_cast<int>(AIAccessArea::TargetKind::Meeting),
                                              meetingID);
}

}  // namespace OrvoUI::App
