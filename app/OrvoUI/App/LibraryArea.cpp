/*
 * Presents the meeting library to QML by reading the application model and keeping its meetings,
 * transcript, action item and glossary lists in step with it. Changes arrive by two paths: the
 * store's changed signal, connected in the constructor, and modelChanged for the model's own
 * topics. Both lead to the refresh methods, which load a list anew. Requests from QML go the other
 * way, converted to standard strings and passed to the model through act, or through call where an
 * answer comes back. Search hits stand apart, as showSearchResults pushes them in.
 */
#include "OrvoUI/App/LibraryArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::MeetingStore;
using Topic = AppModel::Topic;

// A std::set iterates in ascending order, so the list comes out sorted by byte value and without
// duplicates: `b` and `a` become `a`, `b`.
QStringList textsOf(const std::set<std::string>& texts) {
    QStringList list;
    for (const std::string& text : texts) list.push_back(QString::fromStdString(text));
    return list;
}

}  // namespace

LibraryArea::LibraryArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("library", std::move(model), parent),
      meetings_(this),
      transcript_(this),
      actionItems_(this),
      glossary_(this),
      searchHits_(this) {
    // Static so that it outlives the constructor. It pairs model topics with this area's signals;
    // the list reloads that go with some of them are in modelChanged.
    static constexpr Entry<LibraryArea> table[] = {
        {Topic::pendingMeetingDeletions, &LibraryArea::pendingMeetingDeletionsChanged},
        {Topic::meetingsFolder, &LibraryArea::meetingsFolderChanged},
        {Topic::libraryFolder, &LibraryArea::libraryFolderChanged},
        {Topic::sidebarOutline, &LibraryArea::sidebarOutlineChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        // With `this` as the context object the connection ends when the area is destroyed, so the
        // lambda cannot run on a dead area.
        connect(&m.store(), &MeetingStore::changed, this, [this](MeetingStore::Topic t) {
            switch (t) {
                case MeetingStore::Topic::meetings:
                    refreshMeetings();
                    emit contentChanged();
                    break;
                // A folder change reloads the meetings too, and the rows are refreshed before the
                // signals go out so that a handler reads the new ones.
                case MeetingStore::Topic::folders:
                    refreshMeetings();
                    emit foldersChanged();
                    emit contentChanged();
                    break;
                // The signal names no meeting, so the current transcript is reloaded whichever
                // meeting's data changed.
                case MeetingStore::Topic::meetingData:
                    refreshTranscript();
                    break;
                case MeetingStore::Topic::actionItems:
                    refreshActionItems();
                    break;
                case MeetingStore::Topic::glossary:
                    refreshGlossary();
                    break;
                default:
                    break;
            }
        });
    });
    // The connection reports only later changes, so what the model already holds is loaded here.
    refreshMeetings();
    refreshTranscript();
    refreshActionItems();
    refreshGlossary();
}

QStringList LibraryArea::pendingMeetingDeletions() const {
    return read<QStringList>(
        [](const AppModel& m) { return textsOf(m.pendingMeetingDeletions.get()); });
}

// The view's length is passed along because a string_view need not end in a null character.
QString LibraryArea::unfiledName() const {
    const std::string_view name = Model::FolderName::unfiled;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QVariantList LibraryArea::folders() const {
    return read<QVariantList>([](const AppModel& m) {
        QVariantList list;
        for (const Model::MeetingFolder& folder : m.folders()) {
            list.push_back(
                QVariantMap{{QStringLiteral("id"), QString::fromStdString(folder.id)},
                            {QStringLiteral("name"), QString::fromStdString(folder.name)}});
        }
        return list;
    });
}

// Empty while the model has no meetings folder set, as is the label below.
QString LibraryArea::meetingsFolderID() const {
    return read<QString>([](const AppModel& m) {
        return m.meetingsFolder.get() ? QString::fromStdString(m.meetingsFolder.get()->id())
                                      : QString();
    });
}

QString LibraryArea::meetingsFolderLabel() const {
    return read<QString>([](const AppModel& m) {
        return m.meetingsFolder.get() ? QString::fromStdString(m.meetingsFolder.get()->label)
                                      : QString();
    });
}

FolderChoice LibraryArea::libraryFolder() const {
    return read<FolderChoice>(
        [](const AppModel& m) { return FolderChoice(m.libraryFolder.get()); });
}

QStringList LibraryArea::expandedFolderIDs() const {
    return read<QStringList>(
        [](const AppModel& m) { return textsOf(m.sidebarOutline.get().expandedFolderIDs); });
}

// No scope at all stands for every meeting, which differs from the unfiled scope and from the
// scope of one folder.
void LibraryArea::showAllMeetings() {
    act([](AppModel& m) { m.selectLibraryFolder(std::nullopt); });
}

void LibraryArea::showUnfiled() {
    act([](AppModel& m) { m.selectLibraryFolder(Model::FolderScope::unfiled()); });
}

void LibraryArea::showFolder(const QString& folderID) {
    act([&](AppModel& m) {
        m.selectLibraryFolder(Model::FolderScope::folder(folderID.toStdString()));
    });
}

void LibraryArea::requestNewFolder(const QString& movingMeetingID) {
    act([&](AppModel& m) { m.requestNewFolder(modelText(movingMeetingID)); });
}

void LibraryArea::requestRenameFolder(const QString& folderID) {
    act([&](AppModel& m) { m.requestRenameFolder(folderID.toStdString()); });
}

void LibraryArea::requestDeleteFolder(const QString& folderID) {
    act([&](AppModel& m) { m.requestDeleteFolder(folderID.toStdString()); });
}

QString LibraryArea::createFolder(const QString& name, const QString& movingMeetingID,
                                  bool forRecording) {
    return call<QString>([&](AppModel& m) {
        return qmlText(
            m.createFolder(name.toStdString(), modelText(movingMeetingID), forRecording));
    });
}

QString LibraryArea::renameFolder(const QString& folderID, const QString& name) {
    return call<QString>([&](AppModel& m) {
        return qmlText(m.renameFolder(folderID.toStdString(), name.toStdString()));
    });
}

void LibraryArea::deleteFolder(const QString& folderID) {
    act([&](AppModel& m) { m.deleteFolder(folderID.toStdString()); });
}

void LibraryArea::moveMeeting(const QString& meetingID, const QString& folderID) {
    act([&](AppModel& m) { m.moveMeeting(meetingID.toStdString(), modelText(folderID)); });
}

bool LibraryArea::dropMeeting(const QString& dragged, const QString& folderID) {
    return call<bool>(
        [&](AppModel& m) { return m.dropMeeting(dragged.toStdString(), modelText(folderID)); });
}

void LibraryArea::showSearchResults(const std::string& query,
                                    const std::vector<Model::SearchResultGroup>& groups) {
    searchHits_.show(query, SearchHitRow::of(groups));
}

// Of the topics handled here only pending deletions also send contentChanged; the two folder
// topics just reload the rows. The screen topic reloads the transcript because refreshTranscript
// asks for the current meeting anew.
void LibraryArea::modelChanged(Topic topic) {
    switch (topic) {
        case Topic::pendingMeetingDeletions:
            refreshMeetings();
            emit contentChanged();
            break;
        case Topic::libraryFolder:
        case Topic::meetingsFolder:
            refreshMeetings();
            break;
        case Topic::screen:
            refreshTranscript();
            break;
        default:
            break;
    }
}

void LibraryArea::refreshMeetings() {
    act([this](AppModel& m) { meetings_.show(m.folderMeetings()); });
}

void LibraryArea::refreshTranscript() {
    act([this](AppModel& m) {
        const std::optional<std::string> meetingID = m.currentMeetingID();
        if (!meetingID) {
            // Without a current meeting the list is given an empty id and no lines; returning
            // without this call would leave the previous meeting's transcript in place.
            transcript_.show(std::string{}, {});
            return;
        }
        transcript_.show(*meetingID, m.store().transcript(*meetingID));
    });
}

void LibraryArea::refreshActionItems() {
    act([this](AppModel& m) { actionItems_.show(m.store().actionItems()); });
}

void LibraryArea::refreshGlossary() {
    act([this](AppModel& m) { glossary_.show(m.store().glossary()); });
}

}  // namespace OrvoUI::App
