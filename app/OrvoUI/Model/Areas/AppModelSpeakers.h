#pragma once
// The speakers of one transcript in the application model, a stored
// meeting's or the live recording's. An edit of the meeting being recorded
// (the session recording or paused, its recordedMeetingID that meeting) also
// reaches the session's overrides; an edit of the live recording also
// reaches its stored meeting once the store holds it, recording or not.
// Renames stay in their own scope. Unusable input changes nothing, calls no
// edit and shows nothing. Reached as `model.speakers()`; main thread only, as
// the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelSpeakersTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;
class AppModelToasts;

class AppModelSpeakers final : public AppModelArea {
  public:
    using Topic = AppModelSpeakersTopic;

    using Action = std::function<void()>;

    AppModelSpeakers(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation);

    // A merge or move that changed something: the toast's text and the undo,
    // which holds the model weakly and does nothing once it is gone.
    struct SpeakerChange {
        std::string message;
        Action undo;
    };
    struct SpeakerMerge {
        std::string source;
        std::string target;
    };
    // The turn ("t." and its first line's id) whose rename popover is open.
    Observed<AppModelSpeakers, std::optional<std::string>> renamePopoverGroup{
        *this, Topic::renamePopoverGroup};
    // While the end-of-meeting sheet is open, on any page; announced as `sheet`.
    bool isShowingEndOfMeeting() const;
    std::vector<TranscriptLine> speakerLines(const SpeakerScope& scope) const;
    std::string speakerName(const std::string& speakerID, const SpeakerScope& scope) const;
    bool isSpeakerNamed(const std::string& speakerID, const SpeakerScope& scope) const;
    // "me" first, then by first line; "pending" and "unknown" never.
    std::vector<SpeakerChoice> speakerChoices(
        const SpeakerScope& scope, const std::optional<std::string>& excluding = {}) const;
    // The offered speaker, other than `excluding`, whose name has the name's
    // comparison key; none for a blank name.
    std::optional<SpeakerChoice> speaker(const std::string& name, const SpeakerScope& scope,
                                         const std::string& excluding) const;
    std::optional<SpeakerChange> applyMerge(const std::string& source, const std::string& target,
                                            const SpeakerScope& scope);
    // applyMerge, shown with its undo when `toast`; whether anything changed.
    bool mergeSpeaker(const std::string& source, const std::string& into, const SpeakerScope& scope,
                      bool toast);
    // In order, each on the transcript the previous ones left; one toast.
    bool mergeSpeakers(const std::vector<SpeakerMerge>& merges, const SpeakerScope& scope);
    std::optional<SpeakerChange> applyMove(const std::vector<std::string>& lineIDs,
                                           const std::string& target, const SpeakerScope& scope);
    bool reassignLines(const std::vector<std::string>& lineIDs, const std::string& to,
                       const SpeakerScope& scope, bool toast);
    // Opens the rename popover on the moved lines' first turn.
    void moveLinesToNewSpeaker(const std::vector<std::string>& lineIDs, const SpeakerScope& scope);
    // What a transcript's paragraph views offer for their lines' speaker:
    // the menu's speakers, a move to one of them (its toast shown with
    // undo) and a move to a fresh speaker. Each holds the model weakly:
    // once it is gone the menu is empty and the moves do nothing.
    struct ParagraphSpeakerActions {
        std::function<std::vector<SpeakerChoice>()> menu;
        std::function<void(const std::vector<std::string>& lineIDs, const std::string& target)>
            move;
        std::function<void(const std::vector<std::string>& lineIDs)> new_;
    };
    ParagraphSpeakerActions paragraphSpeakerActions(const SpeakerScope& scope);
    // A dragged speaker or dragged lines, as their drag text.
    bool dropOnSpeaker(const std::string& dragged, const std::string& target,
                       const SpeakerScope& scope);
    std::vector<SpeakerHint> speakerHints(const SpeakerScope& scope) const;
    void declineSpeakerHint(const SpeakerHint& hint, const SpeakerScope& scope);
    // Merges into the speaker who bears the name (true), else renames.
    bool nameOrMergeSpeaker(const std::string& speakerID, const std::string& name,
                            const SpeakerScope& scope);
    // Trimmed; none or blank clears. No toast.
    void renameSpeaker(const std::string& speakerID, const std::optional<std::string>& name,
                       const SpeakerScope& scope);

    // The group whose rename popover is open; none closes it.
    void showRenamePopover(std::optional<std::string> group) {
        renamePopoverGroup.set(std::move(group));
    }

  private:
    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
};

// The model's speakers area, reached with the model only declared.
AppModelSpeakers& speakersOf(const AppModel& model);

}  // namespace OrvoUI::Model
