#pragma once
// A stored meeting's transcript tab for QML: the tab's own view state
// (speaker filter, filler words, edit mode, bookmarks only, the find
// field's text, player sheet),
// the filter bar's choices, the paragraph rows of the speaker turns, the
// turn headers, the translation menu's face, and the requests the list acts
// on (scroll to an edge, reveal a line, follow the playing line).
//
// A part of the detail screen's model, which outlives the tab: each showing
// of the tab starts with the view state a new tab has, and only while one
// shows are the rows built, since a long transcript's paragraphs are not
// worth making again on every change the other tabs see.
//
// The column's paragraphs come from one cache fed the shown lines (all, or
// the bookmarked ones); reveals look up that cache. The viewport is worked
// out from a second cache fed all lines, so with bookmarks only the two
// never evict each other's paragraphs. Rows are rebuilt as a keyed diff on
// every change of the store's meeting data and people, the marks, the
// playing line, the translation state and the view state: a new playing
// line changes the two paragraphs it leaves and enters.
//
// Holds the model weakly: once it is gone every property reads empty and
// the actions do nothing. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/TranscriptParagraphModel.h"
#include "OrvoUI/DesignSystem/Components/TranscriptMetricsValue.h"
#include "OrvoUI/Model/FoldedSearch.h"
#include "OrvoUI/Model/TranscriptParagraphCache.h"
#include "OrvoUI/Model/TranscriptProgress.h"
#include "OrvoUI/Screens/Speakers/TurnHeaderFace.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Screens {

// A display mode of the translate menu: `mode` its raw value, `name` the
// entry's text.
class TranscriptDisplayModeFace {
    Q_GADGET
    QML_VALUE_TYPE(transcriptDisplayMode)
    Q_PROPERTY(QString mode READ mode CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)

  public:
    TranscriptDisplayModeFace() = default;
    TranscriptDisplayModeFace(QString mode, QString name)
        : mode_(std::move(mode)), name_(std::move(name)) {}

    QString mode() const { return mode_; }
    QString name() const { return name_; }

    bool operator==(const TranscriptDisplayModeFace&) const = default;

  private:
    QString mode_;
    QString name_;
};

// A language the translate menu offers: `code` its raw value.
class TranscriptTargetFace {
    Q_GADGET
    QML_VALUE_TYPE(transcriptTarget)
    Q_PROPERTY(QString code READ code CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)

  public:
    TranscriptTargetFace() = default;
    TranscriptTargetFace(QString code, QString label)
        : code_(std::move(code)), label_(std::move(label)) {}

    QString code() const { return code_; }
    QString label() const { return label_; }

    bool operator==(const TranscriptTargetFace&) const = default;

  private:
    QString code_;
    QString label_;
};

class DetailTranscriptTabModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    // An index into filterIDs; one outside it acts as "all".
    Q_PROPERTY(int speakerFilter READ speakerFilter WRITE setSpeakerFilter NOTIFY viewStateChanged)
    Q_PROPERTY(bool showFiller READ showFiller WRITE setShowFiller NOTIFY viewStateChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY viewStateChanged)
    Q_PROPERTY(bool bookmarksOnly READ bookmarksOnly WRITE setBookmarksOnly NOTIFY viewStateChanged)
    // The column shows only the lines holding it; empty shows all.
    Q_PROPERTY(QString findText READ findText WRITE setFindText NOTIFY viewStateChanged)
    // How many matches of the find the lines shown hold, and the index of
    // the current one among them; -1 for none.
    Q_PROPERTY(int matchCount READ matchCount NOTIFY turnsChanged)
    Q_PROPERTY(int currentMatch READ currentMatch NOTIFY turnsChanged)
    // Kept until the sheet's Done, even while a wide window hides it.
    Q_PROPERTY(bool playerSheet READ playerSheet WRITE setPlayerSheet NOTIFY viewStateChanged)
    Q_PROPERTY(QStringList filterIDs READ filterIDs NOTIFY filtersChanged)
    // The segments' identifiers, "detail.speakerFilter." and the id.
    Q_PROPERTY(QStringList segmentIDs READ segmentIDs NOTIFY filtersChanged)
    // {label} per filter id, for the segmented control.
    Q_PROPERTY(QVariantList filterOptions READ filterOptions NOTIFY filtersChanged)
    Q_PROPERTY(OrvoUI::App::TranscriptParagraphModel* rows READ rows CONSTANT)
    // Moves whenever the turns' headers may read differently.
    Q_PROPERTY(int turnRevision READ turnRevision NOTIFY turnsChanged)
    // The turn the column starts with, which stands without a gap above
    // it; empty when no turn shows.
    Q_PROPERTY(QString firstTurnID READ firstTurnID NOTIFY turnsChanged)
    Q_PROPERTY(QString popoverTurn READ popoverTurn NOTIFY popoverTurnChanged)
    Q_PROPERTY(bool translating READ translating NOTIFY translateChanged)
    Q_PROPERTY(QString translateLabel READ translateLabel NOTIFY translateChanged)
    Q_PROPERTY(QString translateValue READ translateValue NOTIFY translateChanged)
    // The display mode's raw value ("inline", "sideBySide", ...).
    Q_PROPERTY(QString displayMode READ displayMode NOTIFY translateChanged)
    // In the menu's order.
    Q_PROPERTY(
        QList<OrvoUI::Screens::TranscriptDisplayModeFace> displayModes READ displayModes CONSTANT)
    Q_PROPERTY(QString destination READ destination NOTIFY translateChanged)
    // The targets offered.
    Q_PROPERTY(QList<OrvoUI::Screens::TranscriptTargetFace> destinations READ destinations NOTIFY
                   translateChanged)
    Q_PROPERTY(QString engineLabel READ engineLabel NOTIFY translateChanged)
    // In place of the lines of a meeting whose transcript is still to be
    // made from its audio, or can no longer be once that audio is gone or
    // found unreadable; empty otherwise.
    Q_PROPERTY(QString pendingTitle READ pendingTitle NOTIFY turnsChanged)
    Q_PROPERTY(QString pendingBody READ pendingBody NOTIFY turnsChanged)
    // The sizes the paragraphs are drawn at, the time column wide enough for
    // the meeting's latest time, whatever the filter or find shows.
    Q_PROPERTY(
        OrvoUI::DesignSystem::TranscriptMetricsValue metrics READ metrics NOTIFY turnsChanged)

  public:
    explicit DetailTranscriptTabModel(QObject* parent = nullptr);

    // Follows a model directly, for tests without a bridge.
    void setModel(const std::shared_ptr<Model::AppModel>& model);
    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);

    int speakerFilter() const { return speakerFilter_; }
    QString pendingTitle() const;
    QString pendingBody() const;
    void setSpeakerFilter(int index);
    bool showFiller() const { return showFiller_; }
    void setShowFiller(bool on);
    bool editing() const { return editing_; }
    void setEditing(bool on);
    bool bookmarksOnly() const { return bookmarksOnly_; }
    void setBookmarksOnly(bool on);
    bool playerSheet() const { return playerSheet_; }
    void setPlayerSheet(bool on);
    QString findText() const { return findText_; }
    void setFindText(const QString& text);
    int matchCount() const { return static_cast<int>(matches_.size()); }
    int currentMatch() const { return currentMatch_; }

    QStringList filterIDs() const;
    QStringList segmentIDs() const;
    QVariantList filterOptions() const;
    App::TranscriptParagraphModel* rows() { return &rows_; }
    int turnRevision() const { return turnRevision_; }
    QString firstTurnID() const;
    QString popoverTurn() const;
    bool translating() const;
    QString translateLabel() const;
    QString translateValue() const;
    QString displayMode() const;
    QList<TranscriptDisplayModeFace> displayModes() const;
    QString destination() const;
    QList<TranscriptTargetFace> destinations() const;
    QString engineLabel() const;
    DesignSystem::TranscriptMetricsValue metrics() const {
        return DesignSystem::TranscriptMetricsValue(metrics_);
    }

    const std::vector<std::string>& filterIDList() const { return filterIDs_; }
    // The filter id the speaker filter stands on.
    std::string selectedFilterID() const;

    Q_INVOKABLE QString filterLabel(const QString& filterID) const;
    // The header of a turn shown, renameable unless its speaker is "me",
    // "pending" or "unknown"; a default-made one for a turn the column
    // does not hold.
    Q_INVOKABLE OrvoUI::Screens::TurnHeaderFace turnHeader(const QString& turnID) const;
    // The speaker's lines over the whole meeting, bookmarks only or not.
    Q_INVOKABLE int lineCount(const QString& speakerID) const;
    Q_INVOKABLE void toggleRename(const QString& turnID);
    Q_INVOKABLE bool dropOnSegment(int index, const QString& text);
    // The row of the turn holding the line (its first) and of the line's
    // paragraph; -1 when the column does not hold the line.
    Q_INVOKABLE int turnRow(const QString& lineID) const;
    Q_INVOKABLE int paragraphRow(const QString& lineID) const;
    Q_INVOKABLE void reportViewport(const QStringList& turnIDs);
    Q_INVOKABLE void clearViewport();
    // A new showing of the tab: every speaker, no filler words, no editing,
    // every line, no find and no player sheet, and the rows built and kept
    // fresh until the showing ends.
    Q_INVOKABLE void startShowing();
    // The tab went: its rows go, and are not rebuilt until the next showing.
    Q_INVOKABLE void endShowing();
    // The list came on screen: playback is prepared, then the playing line
    // is revealed at once.
    Q_INVOKABLE void appear();
    // The next match of the find becomes the current one, or the one
    // before; past the last comes the first. Its line is revealed.
    Q_INVOKABLE void stepFind(bool backwards);
    Q_INVOKABLE void translateAll();
    Q_INVOKABLE void setDisplayMode(const QString& mode);
    Q_INVOKABLE void setDestination(const QString& code);

  signals:
    void meetingIDChanged();
    void viewStateChanged();
    void filtersChanged();
    void turnsChanged();
    void popoverTurnChanged();
    void translateChanged();
    // Each new request, also for the same edge or line.
    void scrollRequested(bool top);
    // The find text changed, and with it the rows: the list shows what it
    // found from the first. A find that ends reveals instead the line of
    // its current match, or the line the list showed first when it began.
    void foundChanged();
    void revealRequested(const QString& lineID, bool animated);
    // Find in the transcript was asked for: the find field takes the keys.
    void findRequested();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    std::optional<std::string> firstLineInView() const;
    void refreshFilters(const std::vector<Model::TranscriptLine>& lines, bool keepSelection);
    // The waveform's outline of the turns last reported as visible.
    void writeViewport();
    Model::TranscriptParagraphView paragraphView(const Model::TranscriptParagraph& paragraph,
                                                 const std::string& turnSpeakerID);

    std::string meetingID_;
    int speakerFilter_ = 0;
    bool showFiller_ = false;
    bool editing_ = false;
    bool bookmarksOnly_ = false;
    bool playerSheet_ = false;
    QString findText_;
    // Each match of the find in the lines shown, in order: its line and
    // which of the line's matches it is.
    struct FoundMatch {
        std::string lineID;
        std::size_t occurrence = 0;
    };
    std::vector<FoundMatch> matches_;
    int currentMatch_ = -1;
    // The turns the list last said it shows, and the first line of the
    // first of them when the find began: where the find gives the reader
    // back when it ends without a match.
    std::vector<std::string> viewportTurns_;
    std::optional<std::string> findReturn_;
    // Each line's text as shown, folded once for every key of a find, by
    // line id; remade when the line's text or the filler words' showing
    // changed since.
    struct FoldedLine {
        std::string text;
        bool showFiller = false;
        Model::FoldedText shown;
    };
    std::unordered_map<std::string, FoldedLine> foldedLines_;
    std::vector<std::string> filterIDs_{"all"};
    std::vector<std::string> filterLabels_{"All"};
    // The lines the filter ids were last worked out from: who spoke them
    // tells a renamed speaker from one merged away.
    std::unordered_map<std::string, std::string> filterLines_;
    Model::TranscriptParagraphCache columnCache_;
    Model::TranscriptParagraphCache viewportCache_;
    std::vector<Model::TranscriptTurn> turns_;
    App::TranscriptParagraphModel rows_;
    int turnRevision_ = 0;
    Model::TranscriptMetrics metrics_ = Model::TranscriptMetrics::standard;
    // Per refresh: the marks and the playing line the line states read.
    std::set<std::string> bookmarks_;
    std::set<std::string> highlights_;
    std::optional<std::string> playing_;
    std::optional<Model::LineLanguage> dominant_;
    // How far the transcript of a meeting without lines has got, while it
    // waits for one.
    std::optional<double> waiting_;
    // While it waits, why no transcript can come from its audio and none
    // may be promised.
    Model::AudioLoss audioLoss_ = Model::AudioLoss::none;
    // With it, what became of each track when they were lost differently.
    std::string eachTrackLost_;
    bool refreshing_ = false;
    bool showing_ = false;
};

}  // namespace OrvoUI::Screens
