#pragma once
// The one sheet that may be open over the main window: a kind, with the
// payload of the kinds that carry one. Two sheets are equal when the kind
// and, where the kind has one, the payload are equal.
//
// The confirmations that delete a meeting or its audio, and the export
// sheet, carry the meeting's id, so each acts on the meeting it was opened
// for even when another meeting is on screen by then.

#include <cstdint>
#include <optional>
#include <string>

namespace OrvoUI::Model {

struct SheetKind {
    enum class Kind {
        endOfMeeting,
        newFolder,
        renameFolder,
        deleteFolder,
        glossaryTerm,
        export_,
        deleteAudio,
        deleteMeeting,
        palette,
        newRecordingFolder,
        signIn,
        glossaryImport,
    };

    Kind kind = Kind::palette;
    std::int64_t step = 0;  // endOfMeeting: the page
    // newFolder: the meeting to move into the new workspace; renameFolder and
    // deleteFolder: the workspace; glossaryTerm: the term, none for a new one;
    // deleteAudio and deleteMeeting: the meeting; export_: the meeting, none
    // for the sheet's empty state.
    std::optional<std::string> id{};

    static SheetKind endOfMeeting(std::int64_t step) { return {Kind::endOfMeeting, step, {}}; }
    static SheetKind newFolder(std::optional<std::string> moving) {
        return {Kind::newFolder, 0, std::move(moving)};
    }
    static SheetKind renameFolder(std::string folderID) {
        return {Kind::renameFolder, 0, std::move(folderID)};
    }
    static SheetKind deleteFolder(std::string folderID) {
        return {Kind::deleteFolder, 0, std::move(folderID)};
    }
    static SheetKind glossaryTerm(std::optional<std::string> term) {
        return {Kind::glossaryTerm, 0, std::move(term)};
    }
    static SheetKind deleteAudio(std::string meetingID) {
        return {Kind::deleteAudio, 0, std::move(meetingID)};
    }
    static SheetKind deleteMeeting(std::string meetingID) {
        return {Kind::deleteMeeting, 0, std::move(meetingID)};
    }
    static SheetKind exportMeeting(std::optional<std::string> meetingID) {
        return {Kind::export_, 0, std::move(meetingID)};
    }
    // A kind without a payload.
    static SheetKind of(Kind kind) { return {kind, 0, {}}; }

    bool operator==(const SheetKind& other) const {
        if (kind != other.kind) return false;
        switch (kind) {
            case Kind::endOfMeeting:
                return step == other.step;
            case Kind::newFolder:
            case Kind::renameFolder:
            case Kind::deleteFolder:
            case Kind::glossaryTerm:
            case Kind::deleteAudio:
            case Kind::deleteMeeting:
            case Kind::export_:
                return id == other.id;
            default:
                return true;
        }
    }
};

}  // namespace OrvoUI::Model
