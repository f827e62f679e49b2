/*
 * Feeds one stored meeting's transcript to QML as rows, filter segments, find matches and menu
 * texts, and passes the reader's edits on to the model. Changes that touch the rows end in
 * refresh, which reads the store, narrows the lines by bookmark and find, groups them into turns
 * and hands them to rows_ with paragraphView building the views. That happens only between
 * startShowing and endShowing; outside them refresh returns at once. The viewport takes a separate
 * path through reportViewport and writeViewport and is measured over the whole transcript, not the
 * narrowed one. The menu getters read the model afresh, so their signals carry no values.
 */
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptTabModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/DesignSystem/Components/LineText.h"
#include "OrvoUI/DesignSystem/Components/TranscriptRules.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/SpeakerPresence.h"
#include "OrvoUI/Screens/MeetingDetail/DetailTranscriptRules.h"
#include "OrvoUI/Screens/Player/PlayerContext.h"

#include <algorithm>
#include <utility>

namespace OrvoUI::Screens {

namespace Rules = DetailTranscriptRules;
using Model::AppModel;
using Model::TranscriptLine;
using Model::TranscriptParagraph;
using Model::TranscriptParagraphView;

DetailTranscriptTabModel::DetailTranscriptTabModel(QObject* parent) : App::Presenter(parent) {}

void DetailTranscriptTabModel::setModel(const std::shared_ptr<AppModel>& model) {
    follow(model);
}

// Drops whatever belongs to the former meeting: the filter position, both paragraph caches, the
// folded texts, the visible turns and the place kept for a find. The find text and the other
// switches stay.
void DetailTranscriptTabModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    // Another meeting's speakers are other choices.
    speakerFilter_ = 0;
    columnCache_ = {};
    viewportCache_ = {};
    foldedLines_.clear();
    viewportTurns_.clear();
    findReturn_.reset();
    // The rows first: the tab reveals the playing line on the change.
    refresh();
    emit meetingIDChanged();
    emit viewStateChanged();
}

App::Presenter::TopicTable DetailTranscriptTabModel::topics() {
    using C = Model::TranslationCoordinator::Topic;
    using S = Model::MeetingStore::Topic;
    // A topic may stand in several rows. The translation display mode and destination change both
    // the menu's texts and the paragraphs, and a new playing line both redraws the line states and
    // asks for a reveal.
    return {
        on({Model::AppModelTranslationTopic::translationEngine,
            Model::AppModelTranslationTopic::enabledTranslationLanguages,
            Model::AppModelTranslationTopic::translationDisplayMode,
            Model::AppModelTranslationTopic::translationDestination},
           &DetailTranscriptTabModel::translateChanged),
        on({Model::AppModelPlaybackTopic::playingLineID,
            Model::AppModelTranslationTopic::translationDisplayMode,
            Model::AppModelTranslationTopic::translationDestination,
            Model::AppModelSettingsTopic::groupTranscriptParagraphs,
            Model::AppModelTranslationTopic::translatedParagraphs,
            Model::AppModelTranslationTopic::translatingParagraphs,
            Model::AppModelTranslationTopic::failedParagraphs,
            Model::AppModelTranslationTopic::translatedSelections,
            Model::AppModelTranslationTopic::autoTranslateTranscript},
           &DetailTranscriptTabModel::refresh),
        on({Model::AppModelPlaybackTopic::playingLineID},
           [this] {
               const auto m = held();
               // The two branches have different types, so the conditional makes a new optional,
               // and the reference keeps that copy alive to the end of the lambda.
               const auto& line = m ? playbackOf(*m).playingLineID.get() : std::nullopt;
               if (m && line && playerOf(*m).isPlaying())
                   emit revealRequested(QString::fromStdString(*line), true);
           }),
        on({Model::AppModelLayoutTopic::scrollRequest},
           [this] {
               const auto m = held();
               // The topic also fires when the request is taken back, so an empty request is
               // passed over.
               if (m && layoutOf(*m).scrollRequest.get())
                   emit scrollRequested(layoutOf(*m).scrollRequest.get()->edge ==
                                        Model::ScrollRequest::Edge::top);
           }),
        on({Model::AppModelLayoutTopic::findRequest}, &DetailTranscriptTabModel::findRequested),
        on({Model::AppModelLayoutTopic::transcriptReveal},
           [this] {
               const auto m = held();
               if (m && layoutOf(*m).transcriptReveal.get())
                   emit revealRequested(
                       QString::fromStdString(layoutOf(*m).transcriptReveal.get()->lineID), false);
           }),
        on({Model::AppModelSpeakersTopic::renamePopoverGroup},
           &DetailTranscriptTabModel::popoverTurnChanged),
        on({Model::AppModelRecordingTopic::transcriptProgress}, &DetailTranscriptTabModel::refresh),
        // A load that finds the audio unreadable, or its failure cleared,
        // changes what a meeting without lines may promise.
        on({Model::MeetingPlayer::Topic::failure},
           [this] {
               // waiting_ is set only for a meeting without lines, so a failure causes no rebuild
               // where a transcript is already there.
               if (waiting_) refresh();
           }),
        // The stretch shown was worked out against the stored length until
        // the audio told its own, which a file cut short makes shorter.
        on({Model::MeetingPlayer::Topic::duration},
           [this] {
               if (showing_ && !viewportTurns_.empty()) writeViewport();
           }),
        on({C::progress}, &DetailTranscriptTabModel::translateChanged),
        on({C::entries, C::target}, &DetailTranscriptTabModel::refresh),
        on({S::meetingData, S::people, S::meetings}, &DetailTranscriptTabModel::refresh),
    };
}

// A model was set, replaced or taken away. The popover and menu getters read straight from it, so
// QML has to ask them again even though none of their topics fired.
void DetailTranscriptTabModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
    emit popoverTurnChanged();
    emit translateChanged();
}

// View state.

void DetailTranscriptTabModel::setSpeakerFilter(int index) {
    // The index is not checked against the segments here; selectedFilterID reads one outside the
    // list as "all". The refresh is needed because dimming is part of each paragraph's view.
    if (index == speakerFilter_) return;
    speakerFilter_ = index;
    emit viewStateChanged();
    refresh();
}

// Filler words change the text a find searches as well as the text drawn, so matches are counted
// again in the refresh.
void DetailTranscriptTabModel::setShowFiller(bool on) {
    if (on == showFiller_) return;
    showFiller_ = on;
    emit viewStateChanged();
    refresh();
}

void DetailTranscriptTabModel::setEditing(bool on) {
    if (on == editing_) return;
    editing_ = on;
    emit viewStateChanged();
    refresh();
}

void DetailTranscriptTabModel::setBookmarksOnly(bool on) {
    if (on == bookmarksOnly_) return;
    bookmarksOnly_ = on;
    emit viewStateChanged();
    refresh();
}

void DetailTranscriptTabModel::setFindText(const QString& text) {
    if (text == findText_) return;
    // Trimmed on both sides, so typing only spaces neither starts a find nor ends one.
    const bool wasFinding = !findText_.trimmed().isEmpty();
    const bool finding = !text.trimmed().isEmpty();
    // A find takes away the rows around the place the reader stood, so that
    // place is kept while the rows are all there.
    if (!wasFinding && finding) findReturn_ = firstLineInView();
    // Back among all the lines, the reader stays at the match they had
    // reached, or, with none, where they stood before the find.
    std::optional<std::string> back;
    if (wasFinding && !finding) {
        if (currentMatch_ >= 0 && currentMatch_ < static_cast<int>(matches_.size()))
            back = matches_[static_cast<std::size_t>(currentMatch_)].lineID;
        else
            back = std::move(findReturn_);
        findReturn_.reset();
    }
    findText_ = text;
    // A new find starts at its first match.
    currentMatch_ = 0;
    emit viewStateChanged();
    refresh();
    // Asked for only after refresh, when the line to return to is among the rows again.
    if (back)
        emit revealRequested(QString::fromStdString(*back), false);
    else
        emit foundChanged();
}

// Joins the first turn last reported as visible to the turns now in the column. Gives none when
// nothing was reported or that turn is no longer in the column.
std::optional<std::string> DetailTranscriptTabModel::firstLineInView() const {
    if (viewportTurns_.empty()) return std::nullopt;
    const std::string& first = viewportTurns_.front();
    for (const Model::TranscriptTurn& turn : turns_)
        if (turn.id() == first && !turn.paragraphs.empty() &&
            !turn.paragraphs.front().lines.empty())
            return turn.paragraphs.front().lines.front().id;
    return std::nullopt;
}

void DetailTranscriptTabModel::stepFind(bool backwards) {
    if (matches_.empty()) return;
    const int count = static_cast<int>(matches_.size());
    // Going back adds count - 1 rather than taking 1 away, so the remainder never turns negative:
    // with 3 matches, back from 0 gives (0 + 2) % 3 = 2.
    currentMatch_ = (currentMatch_ + (backwards ? count - 1 : 1)) % count;
    // The current match is marked inside the paragraph views, so they are rebuilt before the
    // reveal.
    refresh();
    emit revealRequested(
        QString::fromStdString(matches_[static_cast<std::size_t>(currentMatch_)].lineID), true);
}

void DetailTranscriptTabModel::setPlayerSheet(bool on) {
    if (on == playerSheet_) return;
    playerSheet_ = on;
    // No paragraph view reads this switch, so the rows are left alone.
    emit viewStateChanged();
}

std::string DetailTranscriptTabModel::selectedFilterID() const {
    return Rules::filterID(filterIDs_, speakerFilter_);
}

QStringList DetailTranscriptTabModel::filterIDs() const {
    QStringList ids;
    for (const std::string& id : filterIDs_) ids.append(QString::fromStdString(id));
    return ids;
}

// Runs in the order of filterIDs and filterOptions, so one index means the same speaker in all
// three.
QStringList DetailTranscriptTabModel::segmentIDs() const {
    QStringList ids;
    for (const std::string& id : filterIDs_)
        ids.append(QString::fromStdString(DesignSystem::AccessibilityID::detailSpeakerFilter(id)));
    return ids;
}

QVariantList DetailTranscriptTabModel::filterOptions() const {
    QVariantList options;
    for (const std::string& label : filterLabels_)
        options.append(QVariantMap{{"label", QString::fromStdString(label)}});
    return options;
}

QString DetailTranscriptTabModel::filterLabel(const QString& filterID) const {
    const std::string id = filterID.toStdString();
    const auto model = held();
    // "all" is a choice and not a person, so the store is not asked for it; filterLabel needs no
    // name in that case.
    const std::string name =
        model && id != Rules::allSpeakers ? storeOf(*model).person(id).name : "";
    return QString::fromStdString(Rules::filterLabel(id, name));
}

// The column.

void DetailTranscriptTabModel::refreshFilters(const std::vector<TranscriptLine>& lines,
                                              bool keepSelection) {
    const auto model = held();
    // Stays empty for a meeting the store does not know; filterIDs then lists the speakers found
    // in the lines.
    std::optional<std::vector<std::string>> speakers;
    if (model) {
        if (const auto meeting = storeOf(*model).meeting(meetingID_))
            speakers = meeting->speakerIDs;
    }
    std::vector<std::string> ids = Rules::filterIDs(lines, speakers);
    std::vector<std::string> labels;
    for (const std::string& id : ids) {
        const std::string name =
            model && id != Rules::allSpeakers ? storeOf(*model).person(id).name : "";
        labels.push_back(Rules::filterLabel(id, name));
    }
    // Swapped before the early return below, so that the next change is compared with the latest
    // lines even if ids and labels stayed the same this time.
    const Rules::LineSpeakers before = std::exchange(filterLines_, Rules::lineSpeakers(lines));
    if (ids == filterIDs_ && labels == filterLabels_) return;
    // Works on the old ids and the old index, so it comes before filterIDs_ is replaced. The same
    // speaker may sit at another index afterwards, and the selection then moves without the reader
    // touching it.
    const int kept =
        keepSelection ? Rules::keptSelection(filterIDs_, speakerFilter_, ids, before, lines) : 0;
    filterIDs_ = std::move(ids);
    filterLabels_ = std::move(labels);
    emit filtersChanged();
    if (kept != speakerFilter_) {
        speakerFilter_ = kept;
        emit viewStateChanged();
    }
}

// Gathers all that one paragraph draws and does. It reads the filter, the find matches, the
// dominant language and the marks from the members, so refresh has to fill those before it shows
// the rows.
TranscriptParagraphView DetailTranscriptTabModel::paragraphView(
    const TranscriptParagraph& paragraph, const std::string& turnSpeakerID) {
    const auto model = held();
    const std::weak_ptr<AppModel> weak = model;
    const std::string meetingID = meetingID_;
    TranscriptParagraphView::Inputs inputs;
    inputs.metrics = metrics_;
    inputs.showFiller = showFiller_;
    // dominant_ is empty while paragraphs are not grouped, and each paragraph then carries its own
    // tag.
    inputs.languageTag = Rules::languageTag(
        paragraph.language(Model::TranscriptParagraphRules{}.languageShare), dominant_);
    inputs.dimmed = Rules::dimmed(selectedFilterID(), turnSpeakerID);
    inputs.editing = editing_;
    inputs.find = findText_.trimmed().toStdString();
    if (currentMatch_ >= 0 && currentMatch_ < static_cast<int>(matches_.size())) {
        const FoundMatch& current = matches_[static_cast<std::size_t>(currentMatch_)];
        for (std::size_t i = 0; i < paragraph.lines.size(); ++i)
            if (paragraph.lines[i].id == current.lineID)
                inputs.currentFind = Model::FindMatch{i, current.occurrence};
    }
    if (model) {
        inputs.translationDisplayMode = translationOf(*model).translationDisplayMode.get();
        if (auto state = translationOf(*model).translationState(paragraph);
            state && state->hasContent())
            inputs.translation = std::move(state);
        inputs.selectionTranslation = translationOf(*model).selectionTranslation(paragraph.id());
    }

    Model::ParagraphActions& actions = inputs.actions;
    const std::vector<TranscriptLine> lines = paragraph.lines;
    // The actions hold a weak model and their own copies of the lines and the meeting id. They may
    // therefore outlive this call and the paragraph, and do nothing once the model is gone.
    actions.onTap = [weak, meetingID, lines](const std::string& lineID) {
        const auto m = weak.lock();
        if (!m) return;
        const auto found = std::find_if(lines.begin(), lines.end(),
                                        [&](const TranscriptLine& l) { return l.id == lineID; });
        // A line id not in the paragraph borrows the first line's time, while the citation keeps
        // the id it was given. The paragraph must have at least one line.
        const TranscriptLine& line = found == lines.end() ? lines.front() : *found;
        playbackOf(*m).openCitation(Model::Citation(lineID, Rules::citationTime(line), meetingID),
                                    true);
    };
    actions.onBookmark = [weak, meetingID](const std::string& lineID) {
        if (const auto m = weak.lock())
            storeOf(*m).toggleMark(Model::LineMark::bookmark, meetingID, lineID);
    };
    actions.onHighlight = [weak, meetingID](const std::string& lineID) {
        if (const auto m = weak.lock())
            storeOf(*m).toggleMark(Model::LineMark::highlight, meetingID, lineID);
    };
    actions.onAsk = [weak](const std::string&) {
        if (const auto m = weak.lock()) navigationOf(*m).setDetailTab(Model::DetailTab::chat);
    };
    if (model) {
        actions.translation = translationOf(*model).translationActions(
            paragraph,
            [weak, meetingID] {
                const auto m = weak.lock();
                // Read from the store when it is called, so the translation gets the transcript of
                // that moment and not the one the row was built from.
                return m ? storeOf(*m).transcript(meetingID) : std::vector<TranscriptLine>{};
            },
            meetingID);
        auto speakers =
            speakersOf(*model).paragraphSpeakerActions(Model::SpeakerScope::meeting(meetingID));
        actions.speakers = std::move(speakers.menu);
        actions.onMoveLines = std::move(speakers.move);
        actions.onNewSpeaker = std::move(speakers.new_);
    }
    return TranscriptParagraphView(
        paragraph,
        [this](const TranscriptLine& line) {
            // Reads the members when it is called, so bookmarks_, highlights_ and playing_ must
            // already belong to the meeting on show.
            return Rules::lineState(line.id, bookmarks_, highlights_, playing_);
        },
        std::move(inputs));
}

// Rebuilds the whole column in a fixed order: store values, filter segments, time width, narrowed
// lines, matches, turns, rows. Each step uses what the earlier ones left in the members, so moving
// one would build paragraph views from old state.
void DetailTranscriptTabModel::refresh() {
    // A callback run while rows are shown must not rebuild them under it;
    // no tab shows them between showings.
    if (refreshing_ || !showing_) return;
    refreshing_ = true;
    const auto model = held();
    std::vector<TranscriptLine> lines;
    if (model && !meetingID_.empty()) {
        const auto& store = storeOf(*model);
        lines = store.transcript(meetingID_);
        bookmarks_ = store.marks(Model::LineMark::bookmark, meetingID_);
        highlights_ = store.marks(Model::LineMark::highlight, meetingID_);
        playing_ = playbackOf(*model).playingLineID.get();
        // Only a meeting without lines can be waiting for its transcript; the audio questions
        // below are asked only in that case.
        waiting_ = lines.empty() ? Model::waitingTranscriptFraction(
                                       recordingOf(*model).transcriptProgress.get(), meetingID_)
                                 : std::nullopt;
        const PlayerContext player{model, meetingID_};
        audioLoss_ = waiting_ ? player.audioLoss() : Model::AudioLoss::none;
        eachTrackLost_ = waiting_ ? player.eachTrackLost() : std::string();
    } else {
        // Without a model or a meeting the members are emptied too, so the rest of the method runs
        // on no lines and clears the column.
        bookmarks_.clear();
        highlights_.clear();
        playing_.reset();
        waiting_.reset();
        audioLoss_ = Model::AudioLoss::none;
        eachTrackLost_.clear();
    }
    // Goes before the rows because paragraphView dims by the selected id, which this call may
    // move.
    refreshFilters(lines, true);
    // Measured over all lines and not just those shown, so the time column keeps its width when
    // bookmarks or a find hide some.
    metrics_ = DesignSystem::TranscriptRules::fittedToTimes(Model::TranscriptMetrics::standard,
                                                            Model::widestLineTimeText(lines));

    const bool grouped = model ? settingsOf(*model).groupTranscriptParagraphs.get() : true;
    std::vector<TranscriptLine> shown =
        bookmarksOnly_ ? Rules::bookmarkedLines(lines, bookmarks_) : lines;
    matches_.clear();
    // A find keeps the lines whose text as shown (glossary marks gone,
    // filler words as the view shows them) holds it the way the view marks
    // it, so that every line kept has a match to step to.
    if (const QString wanted = findText_.trimmed(); !wanted.isEmpty()) {
        // Needle and line text are folded by the same model code, so they can be compared
        // directly.
        const std::string needle = Model::foldedNeedle(wanted.toStdString());
        std::vector<TranscriptLine> found;
        for (TranscriptLine& line : shown) {
            // Folding is kept per line id and repeated only when the line is new, its text was
            // edited or the filler switch differs. Typing another letter then searches the stored
            // text.
            auto [at, made] = foldedLines_.try_emplace(line.id);
            FoldedLine& folded = at->second;
            if (made || folded.text != line.text || folded.showFiller != showFiller_) {
                const QString text = DesignSystem::shownLineText(line.segments(), showFiller_);
                folded = {line.text, showFiller_, Model::FoldedText(text.toStdString())};
            }
            const std::size_t count = folded.shown.matches(needle).size();
            if (count == 0) continue;
            // One entry per hit and not per line: a line holding the needle twice adds {id, 0} and
            // {id, 1}, and stepFind stops at both.
            for (std::size_t k = 0; k < count; ++k) matches_.push_back({line.id, k});
            // Moved out only after matches_ has copied the id. The emptied list is replaced just
            // below.
            found.push_back(std::move(line));
        }
        shown = std::move(found);
    }
    // Lines may have come or gone since: the current match stays in range.
    currentMatch_ =
        matches_.empty() ? -1 : std::clamp(currentMatch_, 0, static_cast<int>(matches_.size()) - 1);
    // This cache follows the narrowed lines and also answers turnRow and paragraphRow, while
    // viewportCache_ holds the whole transcript. Sharing one would mix the two groupings.
    const auto& paragraphs = columnCache_.paragraphs(shown, grouped);
    dominant_ = grouped ? columnCache_.dominantLanguage() : std::nullopt;
    turns_ = Model::TranscriptTurn::group(paragraphs);
    // Every paragraph of a turn is its speaker's, so the paragraph tells
    // whom the filter dims.
    rows_.show(meetingID_, turns_, [this](const TranscriptParagraph& paragraph) {
        return paragraphView(paragraph, paragraph.speakerID());
    });
    ++turnRevision_;
    // Lowered before the signal, so a slot that leads back into refresh is let through.
    refreshing_ = false;
    emit turnsChanged();
}

QString DetailTranscriptTabModel::pendingTitle() const {
    if (!waiting_) return {};
    // Lost audio comes before any progress, since a fraction would promise lines that cannot be
    // made. Then a fraction of 0 reads as pending, and one above 0 gives the progress text.
    // pendingBody takes the same order, so title and body agree.
    if (audioLoss_ != Model::AudioLoss::none) return QString::fromUtf8(Model::transcriptLostTitle);
    if (!(*waiting_ > 0)) return QString::fromUtf8(Model::transcriptPendingTitle);
    return QString::fromStdString(Model::transcriptProgressText(*waiting_));
}

QString DetailTranscriptTabModel::pendingBody() const {
    if (!waiting_) return {};
    if (audioLoss_ != Model::AudioLoss::none)
        return QString::fromStdString(Model::transcriptLossBody(audioLoss_, eachTrackLost_));
    if (!(*waiting_ > 0)) return QString::fromUtf8(Model::transcriptPendingBody);
    return QStringLiteral("The lines appear here once the transcript is made.");
}

QString DetailTranscriptTabModel::firstTurnID() const {
    return turns_.empty() ? QString() : QString::fromStdString(turns_.front().id());
}

TurnHeaderFace DetailTranscriptTabModel::turnHeader(const QString& turnID) const {
    const std::string id = turnID.toStdString();
    const auto turn = std::find_if(turns_.begin(), turns_.end(),
                                   [&](const Model::TranscriptTurn& t) { return t.id() == id; });
    const auto model = held();
    // A turn that has left the column gives an empty header, as QML may still ask by an id from
    // before the last rebuild.
    if (turn == turns_.end() || !model) return {};
    const std::string& speaker = turn->speakerID();
    const auto presence = storeOf(*model).speakerPresence(meetingID_, speaker);
    TurnHeaderFace header;
    header.speakerID = QString::fromStdString(speaker);
    header.firstLineID = QString::fromStdString(turn->paragraphs.front().lines.front().id);
    header.name = QString::fromStdString(storeOf(*model).person(speaker).name);
    header.renameable = Rules::editableSpeaker(speaker);
    header.presence =
        presence ? QString::fromUtf8(Model::label(*presence).data(),
                                     static_cast<qsizetype>(Model::label(*presence).size()))
                 : QString();
    return header;
}

int DetailTranscriptTabModel::lineCount(const QString& speakerID) const {
    const auto model = held();
    if (!model) return 0;
    const std::string id = speakerID.toStdString();
    // Counts in the stored transcript, so lines hidden by bookmarks or a find are included.
    const auto lines = storeOf(*model).transcript(meetingID_);
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const TranscriptLine& l) { return l.speakerID == id; }));
}

QString DetailTranscriptTabModel::popoverTurn() const {
    const auto model = held();
    return model ? App::qmlText(speakersOf(*model).renamePopoverGroup.get()) : QString();
}

void DetailTranscriptTabModel::toggleRename(const QString& turnID) {
    if (const auto model = held())
        speakersOf(*model).showRenamePopover(Rules::toggledPopover(
            speakersOf(*model).renamePopoverGroup.get(), turnID.toStdString()));
}

bool DetailTranscriptTabModel::dropOnSegment(int index, const QString& text) {
    const auto model = held();
    // This check also refuses an index outside the list, which is what allows the plain indexing
    // below.
    if (!model || !Rules::segmentTakesDrop(filterIDs_, index)) return false;
    // The edit's announcement makes the segments anew under the call.
    const std::string target = filterIDs_[static_cast<std::size_t>(index)];
    return speakersOf(*model).dropOnSpeaker(text.toStdString(), target,
                                            Model::SpeakerScope::meeting(meetingID_));
}

// Rows are paragraphs, so several can share a turn; the first of them is returned. -1 means the
// cache knows no turn for the line or no row shows it.
int DetailTranscriptTabModel::turnRow(const QString& lineID) const {
    const auto turnID = columnCache_.turnID(lineID.toStdString());
    if (!turnID) return -1;
    const auto& rows = rows_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].turnID == *turnID) return static_cast<int>(i);
    }
    return -1;
}

// Like turnRow, but finds the very paragraph that holds the line, which may be further down in the
// same turn.
int DetailTranscriptTabModel::paragraphRow(const QString& lineID) const {
    const auto paragraphID = columnCache_.paragraphID(lineID.toStdString());
    if (!paragraphID) return -1;
    const auto& rows = rows_.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id() == *paragraphID) return static_cast<int>(i);
    }
    return -1;
}

void DetailTranscriptTabModel::reportViewport(const QStringList& turnIDs) {
    const auto model = held();
    if (!model) return;
    std::vector<std::string> ids;
    for (const QString& id : turnIDs) ids.push_back(id.toStdString());
    // Kept and not just used once: a later change of the audio's length writes the viewport again
    // from these ids, and firstLineInView starts from them.
    viewportTurns_ = std::move(ids);
    writeViewport();
}

void DetailTranscriptTabModel::writeViewport() {
    const auto model = held();
    if (!model) return;
    const std::vector<std::string>& ids = viewportTurns_;
    // Takes all lines, because the end of the stretch is the start of the next turn in the
    // meeting. The next turn left by a find could lie much later.
    const auto lines = storeOf(*model).transcript(meetingID_);
    const auto turns = Model::TranscriptTurn::group(
        viewportCache_.paragraphs(lines, settingsOf(*model).groupTranscriptParagraphs.get()));
    const Rules::Viewport outcome =
        Rules::viewport(ids, turns, lines, playbackOf(*model).playbackDuration(meetingID_));
    switch (outcome.kind) {
        case Rules::Viewport::Kind::clear:
            layoutOf(*model).showTranscriptViewport(std::nullopt);
            break;
        case Rules::Viewport::Kind::set:
            layoutOf(*model).showTranscriptViewport(outcome.range);
            break;
        case Rules::Viewport::Kind::keep:
            break;
    }
}

void DetailTranscriptTabModel::clearViewport() {
    // The ids go as well, otherwise the next change of duration would bring the cleared viewport
    // back.
    viewportTurns_.clear();
    if (const auto model = held()) layoutOf(*model).showTranscriptViewport(std::nullopt);
}

void DetailTranscriptTabModel::startShowing() {
    // Set first, as refresh does nothing while it is false. Every showing starts with the filter,
    // switches and find at their defaults.
    showing_ = true;
    speakerFilter_ = 0;
    showFiller_ = false;
    editing_ = false;
    bookmarksOnly_ = false;
    playerSheet_ = false;
    findText_.clear();
    currentMatch_ = -1;
    findReturn_.reset();
    refresh();
    emit viewStateChanged();
}

void DetailTranscriptTabModel::endShowing() {
    // A second call returns here, so the rows are not cleared and announced twice.
    if (!showing_) return;
    // Lowered before the clearing, so a topic that fires meanwhile cannot fill the rows again
    // through refresh.
    showing_ = false;
    turns_.clear();
    matches_.clear();
    waiting_.reset();
    audioLoss_ = Model::AudioLoss::none;
    eachTrackLost_.clear();
    columnCache_ = {};
    viewportCache_ = {};
    foldedLines_.clear();
    // refresh would refuse to run by now, so the rows are emptied directly: turns_ has just been
    // cleared.
    rows_.show(meetingID_, turns_, [this](const TranscriptParagraph& paragraph) {
        return paragraphView(paragraph, paragraph.speakerID());
    });
    ++turnRevision_;
    emit turnsChanged();
}

void DetailTranscriptTabModel::appear() {
    const auto model = held();
    // Nothing is read or revealed until both the model and the meeting are set.
    if (!model || meetingID_.empty()) return;
    // Shown again, the meeting's audio may be back.
    playbackOf(*model).readAudioAgain(meetingID_);
    if (const auto& line = playbackOf(*model).playingLineID.get())
        emit revealRequested(QString::fromStdString(*line), false);
}

// The translation menu.

namespace {}  // namespace

bool DetailTranscriptTabModel::translating() const {
    const auto model = held();
    return model && translationsOf(*model).progress().isActive();
}

QString DetailTranscriptTabModel::translateLabel() const {
    const auto model = held();
    if (!model) return QString();
    return QString::fromStdString(
        Rules::translateFace(translationsOf(*model).progress(),
                             translationOf(*model).translationDisplayMode.get())
            .label);
}

QString DetailTranscriptTabModel::translateValue() const {
    const auto model = held();
    if (!model) return QString();
    return QString::fromStdString(
        Rules::translateFace(translationsOf(*model).progress(),
                             translationOf(*model).translationDisplayMode.get())
            .value);
}

QString DetailTranscriptTabModel::displayMode() const {
    const auto model = held();
    return model ? qtText(Model::rawValue(translationOf(*model).translationDisplayMode.get()))
                 : QString();
}

QList<TranscriptDisplayModeFace> DetailTranscriptTabModel::displayModes() const {
    using M = Model::TranslationDisplayMode;
    QList<TranscriptDisplayModeFace> modes;
    // The order here is the order in which the choices are handed to QML.
    for (const M mode : {M::inline_, M::sideBySide, M::translationOnly, M::off})
        modes.append(
            TranscriptDisplayModeFace(qtText(Model::rawValue(mode)), qtText(Model::label(mode))));
    return modes;
}

QString DetailTranscriptTabModel::destination() const {
    const auto model = held();
    return model ? qtText(Model::rawValue(translationOf(*model).translationDestination.get()))
                 : QString();
}

QList<TranscriptTargetFace> DetailTranscriptTabModel::destinations() const {
    const auto model = held();
    QList<TranscriptTargetFace> choices;
    if (!model) return choices;
    for (const auto choice : translationOf(*model).translationChoices())
        choices.append(
            TranscriptTargetFace(qtText(Model::rawValue(choice)), qtText(Model::label(choice))));
    return choices;
}

QString DetailTranscriptTabModel::engineLabel() const {
    const auto model = held();
    return model ? QString::fromStdString(translationOf(*model).translationEngine.get().label())
                 : QString();
}

void DetailTranscriptTabModel::translateAll() {
    const auto model = held();
    if (!model) return;
    // Translating while the display is off would show no result, so the mode goes to side by side
    // before the work starts. A mode the reader already chose is kept.
    if (translationOf(*model).translationDisplayMode.get() == Model::TranslationDisplayMode::off)
        translationOf(*model).showTranslations(Model::TranslationDisplayMode::sideBySide);
    translationOf(*model).translateAll();
}

void DetailTranscriptTabModel::setDisplayMode(const QString& mode) {
    const auto model = held();
    const auto parsed = Model::fromRawValue<Model::TranslationDisplayMode>(mode.toStdString());
    // A string that names no mode is ignored and the current one stays; setDestination treats an
    // unknown code the same way.
    if (model && parsed) translationOf(*model).showTranslations(*parsed);
}

void DetailTranscriptTabModel::setDestination(const QString& code) {
    const auto model = held();
    const auto parsed = Model::fromRawValue<Model::TranslationDestination>(code.toStdString());
    if (model && parsed) translationOf(*model).translateInto(*parsed);
}

}  // namespace OrvoUI::Screens
