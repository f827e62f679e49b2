/*
 * Works out, from the host's current rows and the text typed so far, what the speakers step shows
 * and what a commit sends to the host. The drawing and the commits go through the same helpers for
 * planned merges and library matches, so what a note announces follows the rules that Continue
 * applies. The typed names and the kept-apart keys are the only state, and both are indexed by
 * speaker key. Commits send names before merges and empty the typed names afterwards. The host
 * implementation here forwards each call to the application model's areas.
 */
#include "OrvoUI/Model/EndOfMeetingNaming.h"

#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Initials.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerName.h"

#include "Text/Text.h"

#include <algorithm>

namespace OrvoUI::Model {
namespace {

using Row = EndOfMeetingNaming::Row;

// Locks the weak pointer anew in every call, so the model cannot go away halfway through one,
// while this host never keeps it alive between calls.
class ModelHost final : public EndOfMeetingNaming::Host {
  public:
    explicit ModelHost(std::weak_ptr<AppModel> model) : model_(std::move(model)) {}

    std::vector<Row> rows() const override {
        const auto model = model_.lock();
        if (!model) return {};
        return recordingOf(*model).endOfMeetingSpeakers();
    }
    std::vector<Person> people() const override {
        const auto model = model_.lock();
        return model ? storeOf(*model).people() : std::vector<Person>{};
    }
    Person person(const std::string& key) const override {
        const auto model = model_.lock();
        // The return type has no empty case, so a placeholder built from the key stands in once
        // the model is gone.
        return model ? storeOf(*model).person(key) : Person{key, key, "?", "", 1};
    }
    void nameSpeakerAtEnd(const std::string& key, const std::optional<std::string>& name) override {
        if (const auto model = model_.lock()) recordingOf(*model).nameSpeakerAtEnd(key, name);
    }
    std::optional<AppModelSpeakers::SpeakerChange> applyMerge(const std::string& source,
                                                              const std::string& target,
                                                              const SpeakerScope& scope) override {
        const auto model = model_.lock();
        return model ? speakersOf(*model).applyMerge(source, target, scope) : std::nullopt;
    }
    bool mergeSpeakers(const std::vector<AppModelSpeakers::SpeakerMerge>& merges,
                       const SpeakerScope& scope) override {
        const auto model = model_.lock();
        return model && speakersOf(*model).mergeSpeakers(merges, scope);
    }
    void showToast(std::string message, std::function<void()> undo,
                   std::function<void()> commit) override {
        // With the model gone the message is dropped, and neither callback is run from here.
        if (const auto model = model_.lock())
            toastsOf(*model).showToast(std::move(message), std::move(undo), std::move(commit));
    }

  private:
    std::weak_ptr<AppModel> model_;
};

// Names lose white space and line breaks at both ends.
std::string namingTrimmedName(std::string_view text) {
    return std::string(platform::text::trimmedWhiteSpace(text));
}

std::string namingLineCountText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

bool isUnknown(const Row& row) {
    return row.speakerID == SpeakerKeys::unknown;
}

// The name a row bears for same-name tests: the planned merges' merge name.
std::optional<std::string> nameKeyOf(const Row& row, const std::optional<std::string>& typed) {
    const auto name = row.effectiveName(typed);
    if (!name) return std::nullopt;
    std::string key = SpeakerName::key(*name);
    // A name whose key is empty counts as no name, otherwise two such rows would pass for the same
    // speaker.
    if (key.empty()) return std::nullopt;
    return key;
}

}  // namespace

std::shared_ptr<EndOfMeetingNaming::Host> EndOfMeetingNaming::Host::of(
    std::weak_ptr<AppModel> model) {
    return std::make_shared<ModelHost>(std::move(model));
}

EndOfMeetingNaming::EndOfMeetingNaming(std::shared_ptr<Host> host) : host_(std::move(host)) {}

std::vector<Row> EndOfMeetingNaming::rows() const {
    return host_->rows();
}

std::optional<Row> EndOfMeetingNaming::row(const std::string& key) const {
    for (Row& row : rows()) {
        // The rows are a temporary copy that lives until the loop ends, so the match can be moved
        // out of it.
        if (row.speakerID == key) return std::move(row);
    }
    return std::nullopt;
}

// Tells "never typed" (nullopt) from "emptied" (an empty string). Commits rely on this: the first
// leaves a row alone, the second can take its name away.
std::optional<std::string> EndOfMeetingNaming::typed(const std::string& key) const {
    const auto found = names_.find(key);
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

std::string EndOfMeetingNaming::fieldText(const Row& row) const {
    // An emptied entry wins over the row's name, so a cleared field stays blank instead of
    // springing back to the old name.
    if (auto entry = typed(row.speakerID)) return std::move(*entry);
    return row.isUnnamed ? std::string() : row.name;
}

void EndOfMeetingNaming::setFieldText(const std::string& key, std::string text) {
    // The user's row and "unknown" have no field: their names are fixed.
    if (key == SpeakerKeys::me || key == SpeakerKeys::unknown) return;
    names_[key] = std::move(text);
}

std::vector<EndOfMeetingNaming::Merge> EndOfMeetingNaming::plannedMerges() const {
    return plannedMerges(rows());
}

// Takes rows already read, so that a caller such as view() judges everything by one reading.
std::vector<EndOfMeetingNaming::Merge> EndOfMeetingNaming::plannedMerges(
    const std::vector<Row>& rows) const {
    return EndOfMeetingSpeaker::plannedMerges(rows, names_, keepSeparate_);
}

std::optional<Person> EndOfMeetingNaming::libraryMatch(const Row& row) const {
    return libraryMatch(row, rows());
}

std::optional<Person> EndOfMeetingNaming::libraryMatch(const Row& row,
                                                       const std::vector<Row>& rows) const {
    const auto entry = typed(row.speakerID);
    // Only typed text is looked up; the name a row already bears never leads to a match.
    if (!entry) return std::nullopt;
    const std::string name = namingTrimmedName(*entry);
    if (name.empty()) return std::nullopt;
    const std::string nameKey = SpeakerName::key(name);
    for (Person& person : host_->people()) {
        if (person.isMe()) continue;
        // A person who is a speaker of this recording, or whose id is a
        // speaker key, is one of the rows and not someone to link to.
        const bool isRow = std::any_of(rows.begin(), rows.end(), [&](const Row& other) {
            return other.speakerID == person.id;
        });
        if (isRow || SpeakerKeys::defaultName(person.id)) continue;
        // A person spelled exactly as typed needs no change of spelling, so the search moves on to
        // the next person.
        if (person.name == name) continue;
        if (SpeakerName::key(person.name) == nameKey) return std::move(person);
    }
    return std::nullopt;
}

std::optional<Row> EndOfMeetingNaming::sameNameRow(const Row& row) const {
    return sameNameRow(row, rows());
}

std::optional<Row> EndOfMeetingNaming::sameNameRow(const Row& row,
                                                   const std::vector<Row>& rows) const {
    const auto key = nameKeyOf(row, typed(row.speakerID));
    if (!key) return std::nullopt;
    for (const Row& earlier : rows) {
        // Stopping at the row itself makes the relation one-way: if rows 1 and 3 share a name, row
        // 3 finds row 1 and row 1 finds nothing.
        if (earlier.speakerID == row.speakerID) break;
        // The key is known to hold a value here, so an earlier row without a name, which gives
        // nullopt, cannot match.
        if (nameKeyOf(earlier, typed(earlier.speakerID)) == key) return earlier;
    }
    return std::nullopt;
}

std::string EndOfMeetingNaming::menuName(const Row& row) const {
    if (row.isMe) return "Me";
    const std::string name = row.effectiveName(typed(row.speakerID)).value_or(row.name);
    const auto defaultName = SpeakerKeys::defaultName(row.speakerID);
    // The default name is added only where it tells something new: a speaker still called "Speaker
    // 1" is listed as that alone, not twice.
    if (defaultName && *defaultName != name) return name + " (" + *defaultName + ")";
    return name;
}

void EndOfMeetingNaming::commitNames() {
    // Naming a speaker can change the host's rows, so the loop runs over one copy taken before the
    // first name is sent, and library matches are judged by that copy too.
    const std::vector<Row> current = rows();
    for (const Row& row : current) {
        if (row.isMe || isUnknown(row)) continue;
        const auto entry = typed(row.speakerID);
        if (!entry) continue;
        const auto match = libraryMatch(row, current);
        const std::string value = match ? match->name : namingTrimmedName(*entry);
        // Typing " Ann " over "Bob" sends "Ann", and typing "Bob" again sends nothing. A field
        // emptied or left with white space sends nullopt for a named row, which drops its name,
        // and nothing for an unnamed one.
        if (!value.empty()) {
            if (value != row.name) host_->nameSpeakerAtEnd(row.speakerID, value);
        } else if (!row.isUnnamed) {
            host_->nameSpeakerAtEnd(row.speakerID, std::nullopt);
        }
    }
    names_.clear();
}

void EndOfMeetingNaming::commitSpeakers() {
    std::vector<AppModelSpeakers::SpeakerMerge> pairs;
    // The plan depends on the typed names and the kept-apart keys, so it is taken before either is
    // touched. Only the speaker keys are kept from it.
    for (const auto& [source, target] : plannedMerges()) {
        pairs.push_back({source.speakerID, target.speakerID});
    }
    // A row merged away is not named first; the names go before the merges,
    // which rely on a named speaker keeping its key.
    for (const auto& pair : pairs) names_.erase(pair.source);
    commitNames();
    if (!pairs.empty()) host_->mergeSpeakers(pairs, SpeakerScope::live());
    keepSeparate_.clear();
}

void EndOfMeetingNaming::mergeNow(const std::string& source, const std::string& target) {
    // The source's typed name is dropped for the same reason as on Continue: the row is about to
    // disappear into the target. Names typed in the other rows, the target's included, are sent
    // before the merge.
    names_.erase(source);
    commitNames();
    keepSeparate_.erase(source);
    auto change = host_->applyMerge(source, target, SpeakerScope::live());
    if (change) host_->showToast(std::move(change->message), std::move(change->undo), {});
}

void EndOfMeetingNaming::discard() {
    names_.clear();
    keepSeparate_.clear();
}

// Only records the choice; it takes effect the next time the merges are planned. Repeating it for
// the same key changes nothing.
void EndOfMeetingNaming::keepSeparate(const std::string& key) {
    keepSeparate_.insert(key);
}

// For a target "Speaker 1" now called "Lân", a planned merge reads "Same name as Speaker 1 (Lân):
// merges into Lân on Continue." Each name is isolated by itself, so a right-to-left name cannot
// reorder the sentence around it.
std::string EndOfMeetingNaming::noteText(const Row& target, bool planned) const {
    using platform::text::directionIsolated;
    std::string description = "you";
    const std::string name =
        directionIsolated(target.effectiveName(typed(target.speakerID)).value_or(target.name));
    if (!target.isMe) {
        const std::string defaultName =
            directionIsolated(SpeakerKeys::defaultName(target.speakerID).value_or(target.name));
        // Both sides are already isolated, so they compare equal exactly when the names do, and
        // the bracketed part is then left out.
        description = defaultName == name ? defaultName : defaultName + " (" + name + ")";
    }
    if (planned) return "Same name as " + description + ": merges into " + name + " on Continue.";
    return "Same name as " + description + ", kept as a separate speaker.";
}

std::string EndOfMeetingNaming::summaryName(const Row& row, bool source) const {
    // A source is called by its default name, because its typed name is usually the very one it
    // shares with the target; the target goes by its effective name.
    if (source) {
        if (row.isMe) return "You";
        return SpeakerKeys::defaultName(row.speakerID).value_or(row.name);
    }
    return row.effectiveName(typed(row.speakerID)).value_or(row.name);
}

EndOfMeetingNaming::StepView EndOfMeetingNaming::view() const {
    // Rows and merges are read once and passed to the helpers below, so every part of the step
    // describes the same moment.
    const std::vector<Row> current = rows();
    const std::vector<Merge> merges = plannedMerges(current);
    StepView step;
    for (const auto& [source, target] : merges) {
        if (!step.mergeSummary.empty()) step.mergeSummary += " ";
        step.mergeSummary +=
            summaryName(source, true) + " will be merged into " + summaryName(target, false) + ".";
    }
    for (const Row& row : current) {
        RowView view;
        view.row = row;
        view.lineCountText = namingLineCountText(row.lineCount);
        view.caption = row.label + " · " + view.lineCountText;
        view.editable = !row.isMe && !isUnknown(row);
        view.fieldText = fieldText(row);
        view.fixedName = row.isMe ? "Me" : row.name;
        // Spaces alone type nothing; a line break counts as typed text.
        const auto entry = typed(row.speakerID);
        view.typed = entry && !platform::text::trimmedHorizontalSpace(*entry).empty();
        view.initials = view.typed ? initials(*entry) : row.initials();
        // Slot 0 is kept for the user's own row; a stored slot below 1 is raised to 1 for anyone
        // else.
        view.slot = row.isMe ? 0 : std::max<std::int64_t>(host_->person(row.speakerID).slot, 1);
        view.unassigned = row.isUnnamed && !view.typed;

        const auto planned = std::find_if(merges.begin(), merges.end(), [&](const Merge& merge) {
            return merge.first.speakerID == row.speakerID;
        });
        if (planned != merges.end()) view.mergeTarget = planned->second.speakerID;
        // This looks at the stored state, unlike `unassigned` above: an unnamed row keeps its
        // accent border, and its "Not named yet" status, while a name is being typed, until a
        // commit applies it.
        view.accentBorder = view.mergeTarget.has_value() || row.isUnnamed;

        // The order decides: the user's row and the unknown one keep their fixed status, and a
        // planned merge outranks whether the row has a name.
        if (row.isMe) {
            view.status = "You";
            view.statusTone = StatusTone::t3;
        } else if (isUnknown(row)) {
            view.status = "Not identified";
            view.statusTone = StatusTone::localText;
        } else if (view.mergeTarget) {
            view.status = "Merges on Continue";
            view.statusTone = StatusTone::accentText;
        } else if (row.isUnnamed) {
            view.status = "Not named yet";
            view.statusTone = StatusTone::accentText;
        } else {
            view.status = "Named";
            view.statusTone = StatusTone::localText;
        }

        if (planned != merges.end()) {
            view.note = NoteKind::planned;
            view.noteTargetKey = planned->second.speakerID;
            view.noteText = noteText(planned->second, true);
        } else if (keepSeparate_.count(row.speakerID)) {
            // Being marked as kept apart is not enough. Once either name is edited so that no
            // earlier row matches, the note goes away although the key stays in the set.
            if (const auto same = sameNameRow(row, current)) {
                view.note = NoteKind::keptSeparate;
                view.noteTargetKey = same->speakerID;
                view.noteText = noteText(*same, false);
            }
        }
        // A row about to merge gets no library note, since Continue drops its typed name before
        // names are committed.
        if (!view.mergeTarget) {
            if (const auto match = libraryMatch(row, current)) {
                view.libraryNote = "Same person as " +
                                   platform::text::directionIsolated(match->name) +
                                   " in People: their lines link to them.";
            }
        }

        for (const Row& other : current) {
            // A row cannot merge into itself, and the unknown and pending speakers are not offered
            // as targets. The user's own row is, under the name "Me".
            if (other.speakerID == row.speakerID || isUnknown(other) ||
                other.speakerID == SpeakerKeys::pending)
                continue;
            view.candidates.push_back({other.speakerID, menuName(other)});
        }
        // The user's row still gets its candidates filled in above, but never shows the menu:
        // others can merge into it, not the reverse.
        view.showsMergeMenu = !row.isMe && !view.candidates.empty();
        step.rows.push_back(std::move(view));
    }
    return step;
}

}  // namespace OrvoUI::Model
