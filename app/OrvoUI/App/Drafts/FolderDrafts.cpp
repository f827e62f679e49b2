/*
 * Backs the workspace naming form and a lookup of one workspace by id. Both hold the library
 * weakly and lock its model for each answer, so titles, names and counts are worked out when read,
 * and defaults apply once the model is gone. The naming form fills its name once, when the
 * component completes, from the kind and target set by then; save() passes the name to the model
 * and keeps its answer. The lookup turns library changes into signals that make QML ask again.
 */
#include "OrvoUI/App/Drafts/FolderDrafts.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Text/Text.h"

#include <vector>

namespace OrvoUI::App {

namespace {

using Model::AppModel;

// Callers keep the returned pointer in a local while they use the model, which holds it alive.
// Null means no library or a model already gone.
std::shared_ptr<AppModel> modelOf(const QPointer<LibraryArea>& library) {
    return library ? library->heldModel().lock() : nullptr;
}

// Follows what the area says of the library, and only while it is set.
template <class Target>
void follow(QMetaObject::Connection& connection, LibraryArea* library, Target* target,
            void (Target::*signal)()) {
    // Cutting the old link first keeps one connection per target; disconnecting an empty handle
    // does nothing. With no library the target stays unconnected.
    QObject::disconnect(connection);
    if (library)
        connection = QObject::connect(library, &LibraryArea::contentChanged, target, signal);
}

}  // namespace

// Zero and negative counts read as an empty workspace. A count of 3 gives "Its 3 meetings are kept
// and move to Unfiled. No meeting is deleted."
std::string folderDeletionMessage(std::int64_t meetingCount) {
    if (meetingCount <= 0) return "The workspace is empty. No meeting is deleted.";
    const std::string counted =
        meetingCount == 1 ? "meeting is" : std::to_string(meetingCount) + " meetings are";
    return "Its " + counted + " kept and move to Unfiled. No meeting is deleted.";
}

FolderNameDraft::FolderNameDraft(QObject* parent) : QObject(parent) {}

void FolderNameDraft::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

// Library changes are passed on as detailChanged alone, because detail() can quote a meeting's
// title while title() and saveLabel() depend just on the kind and target. Switching the library
// also signals formChanged, which the bridge property notifies with.
void FolderNameDraft::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    follow(following_, library, this, &FolderNameDraft::detailChanged);
    emit formChanged();
    emit detailChanged();
}

// Changes the form's texts but leaves the name as it is; only componentComplete() prefills it.
void FolderNameDraft::setKind(AppEnums::Sheet kind) {
    if (kind == kind_) return;
    kind_ = kind;
    emit formChanged();
    emit detailChanged();
}

void FolderNameDraft::setTargetID(const QString& id) {
    if (id == targetID_) return;
    targetID_ = id;
    emit formChanged();
    emit detailChanged();
}

FolderNameDraft::Mode FolderNameDraft::mode() const {
    switch (kind_) {
        case AppEnums::Sheet::RenameFolder:
            return Mode::rename;
        case AppEnums::Sheet::NewRecordingFolder:
            return Mode::createForRecording;
        // Any other sheet, NewFolder among them, counts as plain creation.
        default:
            return Mode::create;
    }
}

// What the id names depends on the mode: the meeting to move when creating, the workspace when
// renaming. Creation for a recording does not use it.
std::optional<std::string> FolderNameDraft::target() const {
    return modelText(targetID_);
}

// QML calls this after the initial properties are assigned, so the kind and target can be relied
// on here. The prefill replaces a name set before this point.
void FolderNameDraft::componentComplete() {
    auto held = modelOf(library_);
    if (!held) return;
    std::string name;
    if (mode() == Mode::rename) {
        // If the workspace is gone the name stays empty.
        if (const auto folder = workspacesOf(*held).folder(target())) name = folder->name;
    } else {
        // The default name is checked against all current workspace names, so the suggestion does
        // not repeat one of them.
        std::vector<std::string> names;
        for (const Model::MeetingFolder& folder : workspacesOf(*held).folders())
            names.push_back(folder.name);
        name = Model::FolderName::unique(Model::FolderName::defaultName, names);
    }
    setName(QString::fromStdString(name));
}

QString FolderNameDraft::title() const {
    switch (mode()) {
        case Mode::create:
            return target() ? QStringLiteral("Move to a new workspace")
                            : QStringLiteral("New workspace");
        case Mode::rename:
            return QStringLiteral("Rename workspace");
        case Mode::createForRecording:
            return QStringLiteral("New workspace for this recording");
    }
    return {};
}

QString FolderNameDraft::detail() const {
    switch (mode()) {
        case Mode::create: {
            const auto meetingID = target();
            if (!meetingID) {
                return QStringLiteral(
                    "Group meetings by class, client or project. A meeting is in one workspace "
                    "at most.");
            }
            // Stands in when the model or the meeting can no longer be found.
            std::string title = "The meeting";
            if (auto held = modelOf(library_))
                if (auto meeting = storeOf(*held).meeting(*meetingID)) title = meeting->title;
            return QString::fromStdString(Model::unicode::quoted(title) +
                                          " moves into the new workspace.");
        }
        case Mode::rename:
            return QStringLiteral("Meetings stay in the workspace; only its name changes.");
        case Mode::createForRecording:
            return QStringLiteral("The new meeting is saved in it.");
    }
    return {};
}

QString FolderNameDraft::saveLabel() const {
    switch (mode()) {
        case Mode::create:
            return target() ? QStringLiteral("Create and move") : QStringLiteral("Create");
        case Mode::rename:
            return QStringLiteral("Rename");
        case Mode::createForRecording:
            return QStringLiteral("Create");
    }
    return {};
}

// A problem belongs to the name that was refused, so a real edit clears it before announcing the
// new name. Setting the same text again returns early and keeps the problem showing.
void FolderNameDraft::setName(const QString& name) {
    if (name == name_) return;
    name_ = name;
    setProblem({});
    emit nameChanged();
}

// Checks only that a normalized form exists; save() still sends the text as typed.
bool FolderNameDraft::canSave() const {
    return Model::FolderName::normalized(name_.toStdString()).has_value();
}

// An accepted save latches `saved_`, so a second click cannot create another workspace. A refused
// one leaves it unset and can be tried again.
void FolderNameDraft::save() {
    auto held = modelOf(library_);
    if (!held || saved_) return;
    const std::string name = name_.toStdString();
    // No value means the model accepted the name; a text is its reason for refusing.
    std::optional<std::string> answer;
    switch (mode()) {
        case Mode::create:
            answer = workspacesOf(*held).createFolder(name, target(), false);
            break;
        case Mode::rename:
            // A missing target is passed on as an empty id, leaving the answer to the model.
            answer = workspacesOf(*held).renameFolder(target().value_or(std::string{}), name);
            break;
        case Mode::createForRecording:
            answer = workspacesOf(*held).createFolder(name, std::nullopt, true);
            break;
    }
    setProblem(qmlText(answer));
    if (answer) return;
    saved_ = true;
    emit savedChanged();
}

void FolderNameDraft::setProblem(const QString& problem) {
    if (problem == problem_) return;
    problem_ = problem;
    emit problemChanged();
}

void FolderLookup::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

// Keeps two links because there are two notify signals: content changes move the revision, while
// folder changes are forwarded as they come. Both signals are sent after a switch, since every
// answer may differ.
void FolderLookup::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    follow(following_, library, this, &FolderLookup::announce);
    QObject::disconnect(foldersFollowing_);
    if (library)
        foldersFollowing_ = QObject::connect(library, &LibraryArea::foldersChanged, this,
                                             &FolderLookup::foldersChanged);
    announce();
    emit foldersChanged();
}

void FolderLookup::setFolderID(const QString& folderID) {
    std::string id = folderID.toStdString();
    if (id == folderID_) return;
    folderID_ = std::move(id);
    announce();
}

// The revision moves before the signal, so a binding that reads it in response sees the new
// number.
void FolderLookup::announce() {
    ++revision_;
    emit changed();
}

// Returns a copy of the workspace, which stays valid after the model's lock is released at the end
// of the call.
std::optional<Model::MeetingFolder> FolderLookup::found(const std::string& folderID) const {
    if (auto held = modelOf(library_)) return workspacesOf(*held).folder(folderID);
    return std::nullopt;
}

QString FolderLookup::resolvedID() const {
    return resolvedIDOf(folderID());
}

// Echoes the id if the workspace exists, so an id left over from a deleted one turns into "".
QString FolderLookup::resolvedIDOf(const QString& folderID) const {
    return found(folderID.toStdString()) ? folderID : QString();
}

QString FolderLookup::displayName() const {
    return displayNameOf(folderID());
}

QString FolderLookup::displayNameOf(const QString& folderID) const {
    const auto folder = found(folderID.toStdString());
    return QString::fromStdString(folder ? folder->name : std::string(Model::FolderName::unfiled));
}

// The name is direction-isolated so that a right-to-left one does not reorder the sentence it is
// set into.
QString FolderLookup::deletionName() const {
    const auto folder = found();
    // Set into "Delete “…”?".
    return folder ? QString::fromStdString(platform::text::directionIsolated(folder->name))
                  : QStringLiteral("this workspace");
}

qint64 FolderLookup::meetingCount() const {
    auto held = modelOf(library_);
    if (!held || folderID_.empty()) return 0;
    const Model::FolderCounts counts = workspacesOf(*held).folderCounts();
    const auto entry = counts.byFolder.find(folderID_);
    // A workspace without an entry in the counts has no meetings to report, so it gives 0.
    return entry == counts.byFolder.end() ? 0 : entry->second;
}

QString FolderLookup::deletionMessage() const {
    return QString::fromStdString(folderDeletionMessage(meetingCount()));
}

void FolderLookup::deleteFolder() {
    if (library_) library_->deleteFolder(folderID());
}

QList<FolderNameFace> FolderLookup::folders() const {
    return library_ ? library_->folders() : QList<FolderNameFace>{};
}

QString FolderLookup::unfiledName() const {
    return library_ ? library_->unfiledName() : QString();
}

bool FolderLookup::dropMeeting(const QString& dragged) {
    return dropMeetingInto(folderID(), dragged);
}

// The library takes the dragged text first and the workspace second, the reverse of this method.
// Both are strings, so swapping them would still compile.
bool FolderLookup::dropMeetingInto(const QString& folderID, const QString& dragged) {
    return library_ && library_->dropMeeting(dragged, folderID);
}

}  // namespace OrvoUI::App
