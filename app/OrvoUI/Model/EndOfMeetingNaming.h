#pragma once
// What the end-of-meeting sheet holds while the user says who spoke: the
// names typed into the speaker rows and the rows kept apart from a
// same-named one, the rules that turn them into names, planned merges and
// links to library people, and the commits that apply them to the recording
// that just ended (always in the live scope; the model carries names on to
// the stored meeting itself).
//
// Nothing typed reaches the recording before a commit. The rows are read
// from the host afresh for every operation and never kept, so a commit shows
// at once. The host's operations refuse some requests silently (naming "me",
// merging into "unknown"); a refused merge shows no toast and the names
// committed before it stay. Main thread only, like the model behind it.

#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/ContextDiscovery.h"
#include "OrvoUI/Model/EndOfMeetingSpeaker.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SpeakerOverrides.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

class EndOfMeetingNaming {
  public:
    using Row = EndOfMeetingSpeaker;
    using Merge = std::pair<Row, Row>;  // source, target

    // The application model as the naming needs it.
    class Host {
      public:
        virtual ~Host() = default;
        // `AppModelRecording::endOfMeetingSpeakers`: the live session's rows now.
        virtual std::vector<Row> rows() const = 0;
        virtual std::vector<Person> people() const = 0;
        virtual Person person(const std::string& key) const = 0;
        virtual void nameSpeakerAtEnd(const std::string& key,
                                      const std::optional<std::string>& name) = 0;
        virtual std::optional<AppModelSpeakers::SpeakerChange> applyMerge(
            const std::string& source, const std::string& target, const SpeakerScope& scope) = 0;
        virtual bool mergeSpeakers(const std::vector<AppModelSpeakers::SpeakerMerge>& merges,
                                   const SpeakerScope& scope) = 0;
        virtual void showToast(std::string message, std::function<void()> undo,
                               std::function<void()> commit) = 0;

        // The application model, held weakly: once it is gone there are no
        // rows and every call does nothing.
        static std::shared_ptr<Host> of(std::weak_ptr<AppModel> model);
    };

    explicit EndOfMeetingNaming(std::shared_ptr<Host> host);

    // Typed text by speaker key, untrimmed; an emptied field keeps its entry.
    const std::map<std::string, std::string>& names() const { return names_; }
    const std::set<std::string>& keepSeparate() const { return keepSeparate_; }

    std::vector<Row> rows() const;
    // The current row of `key`, if it is one.
    std::optional<Row> row(const std::string& key) const;

    // The name field: the typed entry, else "" for an unnamed row and the
    // row's name for any other. A write keeps the text as typed.
    std::string fieldText(const Row& row) const;
    void setFieldText(const std::string& key, std::string text);

    std::vector<Merge> plannedMerges() const;
    // The library person a typed name stands for in another spelling.
    std::optional<Person> libraryMatch(const Row& row) const;
    // The earlier row that already bears this row's name.
    std::optional<Row> sameNameRow(const Row& row) const;
    // "Me", "Lân (Speaker 1)", "Host".
    std::string menuName(const Row& row) const;

    // Every typed name applied (a library match's spelling first), then
    // `names` emptied.
    void commitNames();
    // Continue: the planned merges' sources lose their typed names, the
    // names are committed, then the merges are made with one toast;
    // `keepSeparate` is emptied.
    void commitSpeakers();
    // The other typed names committed, then the source merged into the
    // target at once, with the change's toast.
    void mergeNow(const std::string& source, const std::string& target);
    void keepSeparate(const std::string& key);
    // Skip naming: what was typed and kept apart is dropped, nothing applied.
    void discard();

    // The speakers step as the view draws it, worked out from one reading of
    // the rows and one of the planned merges.
    enum class StatusTone { t3, localText, accentText };
    enum class NoteKind { none, planned, keptSeparate };
    struct Candidate {
        std::string key;
        std::string menuName;
        bool operator==(const Candidate&) const = default;
    };
    struct RowView {
        Row row;
        std::string caption;        // "Speaker 1 · 3 lines"
        std::string lineCountText;  // "3 lines", "1 line"
        bool editable = false;      // a name field (neither "me" nor "unknown")
        std::string fieldText;
        std::string fixedName;  // the locked box's text: "Me", the unknown's name
        bool typed = false;
        std::string initials;
        std::int64_t slot = 0;
        bool unassigned = false;
        bool accentBorder = false;
        std::string status;
        StatusTone statusTone = StatusTone::t3;
        std::optional<std::string> mergeTarget;  // the planned target's key
        NoteKind note = NoteKind::none;
        std::string noteText;
        std::string noteTargetKey;
        std::string libraryNote;  // "" for none
        bool showsMergeMenu = false;
        std::vector<Candidate> candidates;

        const std::string& id() const { return row.speakerID; }
        bool operator==(const RowView&) const = default;
    };
    struct StepView {
        std::vector<RowView> rows;
        // "Speaker 3 will be merged into Lân. ..."; "" without merges.
        std::string mergeSummary;
    };
    StepView view() const;

  private:
    std::optional<std::string> typed(const std::string& key) const;
    std::optional<Person> libraryMatch(const Row& row, const std::vector<Row>& rows) const;
    std::optional<Row> sameNameRow(const Row& row, const std::vector<Row>& rows) const;
    std::vector<Merge> plannedMerges(const std::vector<Row>& rows) const;
    std::string noteText(const Row& target, bool planned) const;
    std::string summaryName(const Row& row, bool source) const;

    std::shared_ptr<Host> host_;
    std::map<std::string, std::string> names_;
    std::set<std::string> keepSeparate_;
};

}  // namespace OrvoUI::Model
