#pragma once
// The end-of-meeting sheet's naming state for QML: the speaker rows as the
// speakers step draws them (a keyed list, so a row being typed into keeps
// its delegate), the merge summary, and the edits and commits of
// `Model::EndOfMeetingNaming`. QML makes one per sheet over
// `AppBridge` (its library); what was typed lives as long as the draft. The rows
// follow the live session and the library's people; without an area, or
// once the model is gone, there are no rows and nothing is sent. Main
// thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/EndOfMeetingNaming.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace OrvoUI::App {

class AppBridge;

// Roles: speakerID, label, caption, lineCountText, sample, name, isMe,
// isUnnamed, editable, fieldText, fixedName, typed, initials, slot,
// unassigned, accentBorder, status, statusTone ("t3", "localText",
// "accentText"), mergeTarget ("" for none), note ("none", "planned",
// "keptSeparate"), noteText, noteTargetKey, libraryNote, showsMergeMenu,
// candidates ([{key, menuName}]).
class EndOfMeetingRowListModel : public RecordListModel<Model::EndOfMeetingNaming::RowView> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by EndOfMeetingNamingDraft")

  public:
    explicit EndOfMeetingRowListModel(QObject* parent = nullptr);
};

class EndOfMeetingNamingDraft : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY libraryChanged)
    Q_PROPERTY(OrvoUI::App::EndOfMeetingRowListModel* rows READ rows CONSTANT)
    // "" while nothing is planned.
    Q_PROPERTY(QString mergeSummary READ mergeSummary NOTIFY mergeSummaryChanged)

  public:
    explicit EndOfMeetingNamingDraft(QObject* parent = nullptr);

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    EndOfMeetingRowListModel* rows() { return &rows_; }
    QString mergeSummary() const { return mergeSummary_; }

    // A user's edit of a row's name field, as typed.
    Q_INVOKABLE void setName(const QString& key, const QString& text);
    Q_INVOKABLE void commitNames();
    Q_INVOKABLE void commitSpeakers();
    Q_INVOKABLE void mergeNow(const QString& source, const QString& target);
    Q_INVOKABLE void keepSeparate(const QString& key);
    Q_INVOKABLE void discard();

    // The naming itself, for the sheet's own C++ and tests; none without a
    // model.
    Model::EndOfMeetingNaming* naming() { return naming_ ? &*naming_ : nullptr; }

  signals:
    void libraryChanged();
    void mergeSummaryChanged();

  private:
    void setLibrary(LibraryArea* library);

    QPointer<AppBridge> bridge_;
    void refresh();

    QPointer<LibraryArea> library_;
    std::optional<Model::EndOfMeetingNaming> naming_;
    QMetaObject::Connection liveChanges_;
    QMetaObject::Connection storeChanges_;
    EndOfMeetingRowListModel rows_;
    QString mergeSummary_;
};

}  // namespace OrvoUI::App
