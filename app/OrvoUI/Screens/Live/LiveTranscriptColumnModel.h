#pragma once
// The live transcript column for QML: the paragraph rows of the session's
// speaker turns (the last three in xs), each turn's header, the partial
// line (continuing the last paragraph, or in a block of its own), the
// popover's room, the empty state, the banner with its action, whether the
// same-voice hint shows, and the follow-the-end rule with the jump
// control's label.
//
// Rows come from one paragraph cache kept for the column's life and are
// handed over as a keyed diff on every change of the lines, the partial,
// the marks, the speakers' names and the translations, so one appended
// line changes one row. Holds the model weakly: once it is gone every
// property reads empty and the actions do nothing. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/App/ScreenModels/TranscriptParagraphModel.h"
#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/DesignSystem/Components/TranscriptMetricsValue.h"
#include "OrvoUI/DesignSystem/MetricsTable.h"
#include "OrvoUI/Model/Banner.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/TranscriptParagraphCache.h"
#include "OrvoUI/Screens/Live/FollowEndController.h"
#include "OrvoUI/Screens/Speakers/TurnHeaderFace.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Screens {

// The partial line in a block of its own under the turns; `shown` is false
// for none, with every text "".
class LivePartialBlockFace {
    Q_GADGET
    QML_VALUE_TYPE(livePartialBlock)
    Q_PROPERTY(bool shown READ shown CONSTANT)
    Q_PROPERTY(QString speakerID READ speakerID CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    // Its speaker is the one still being worked out.
    Q_PROPERTY(bool pending READ pending CONSTANT)

  public:
    LivePartialBlockFace() = default;
    LivePartialBlockFace(const Model::PartialLine& line, QString name, bool pending)
        : shown_(true),
          speakerID_(QString::fromStdString(line.speakerID)),
          name_(std::move(name)),
          time_(QString::fromStdString(line.time)),
          text_(QString::fromStdString(line.text)),
          pending_(pending) {}

    bool shown() const { return shown_; }
    QString speakerID() const { return speakerID_; }
    QString name() const { return name_; }
    QString time() const { return time_; }
    QString text() const { return text_; }
    bool pending() const { return pending_; }

  private:
    bool shown_ = false;
    QString speakerID_;
    QString name_;
    QString time_;
    QString text_;
    bool pending_ = false;
};

// The capture banner: `icon` and `tone` raw values, `action` the button's
// label, "" when it offers none; `shown` is false for none, which reads as
// the default banner.
class LiveBannerFace {
    Q_GADGET
    QML_VALUE_TYPE(liveBanner)
    Q_PROPERTY(bool shown READ shown CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)
    Q_PROPERTY(QString tone READ tone CONSTANT)

  public:
    LiveBannerFace() = default;
    explicit LiveBannerFace(std::optional<Model::Banner> value) : value_(std::move(value)) {}

    bool shown() const { return value_.has_value(); }
    QString icon() const;
    QString title() const { return QString::fromStdString(banner().title); }
    QString body() const { return QString::fromStdString(banner().body); }
    QString action() const { return QString::fromStdString(banner().action.value_or("")); }
    QString tone() const;

  private:
    Model::Banner banner() const { return value_.value_or(Model::Banner{}); }

    std::optional<Model::Banner> value_;
};

class LiveTranscriptColumnModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The window's width; the width class follows it.
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY layoutChanged)
    Q_PROPERTY(QString sizeClass READ sizeClassLabel NOTIFY layoutChanged)
    // Around the rows.
    Q_PROPERTY(OrvoUI::DesignSystem::QmlEdgeInsets insets READ insets NOTIFY layoutChanged)
    Q_PROPERTY(double gutter READ gutter NOTIFY layoutChanged)
    Q_PROPERTY(
        OrvoUI::DesignSystem::TranscriptMetricsValue metrics READ metrics NOTIFY layoutChanged)
    Q_PROPERTY(OrvoUI::App::TranscriptParagraphModel* rows READ rows CONSTANT)
    // Moves whenever the turns' headers may read differently.
    Q_PROPERTY(int turnRevision READ turnRevision NOTIFY turnsChanged)
    Q_PROPERTY(int lineTotal READ lineTotal NOTIFY turnsChanged)
    Q_PROPERTY(
        OrvoUI::Screens::LivePartialBlockFace partialBlock READ partialBlock NOTIFY turnsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY contentStateChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY contentStateChanged)
    Q_PROPERTY(QString emptyBody READ emptyBody NOTIFY contentStateChanged)
    Q_PROPERTY(bool emptySpinner READ emptySpinner NOTIFY contentStateChanged)
    Q_PROPERTY(bool emptyStartButton READ emptyStartButton NOTIFY contentStateChanged)
    Q_PROPERTY(bool hintShown READ hintShown NOTIFY contentStateChanged)
    Q_PROPERTY(OrvoUI::Screens::LiveBannerFace banner READ banner NOTIFY bannerChanged)
    Q_PROPERTY(QString popoverTurn READ popoverTurn NOTIFY popoverTurnChanged)
    Q_PROPERTY(double popoverRoom READ popoverRoom NOTIFY popoverTurnChanged)
    Q_PROPERTY(bool scrolledUp READ scrolledUp NOTIFY followChanged)
    // Scrolled up with no catch-up answer on screen.
    Q_PROPERTY(bool jumpShown READ jumpShown NOTIFY followChanged)
    Q_PROPERTY(QString jumpLabel READ jumpLabel NOTIFY followChanged)

  public:
    explicit LiveTranscriptColumnModel(QObject* parent = nullptr);

    // Follows a model directly, for tests and benchmarks without a bridge.
    void setModel(const std::shared_ptr<Model::AppModel>& model);
    // What opens the desktop's sound settings; the system's by default.
    void setLauncher(std::shared_ptr<App::ProgramLauncher> launcher);

    double windowWidth() const { return windowWidth_; }
    void setWindowWidth(double width);
    Model::SizeClass sizeClassValue() const { return Model::sizeClass(windowWidth_); }
    QString sizeClassLabel() const;
    DesignSystem::QmlEdgeInsets insets() const;
    double gutter() const;
    DesignSystem::TranscriptMetricsValue metrics() const;
    // The width class's sizes with the time column fitted to the times shown.
    Model::TranscriptMetrics metricsValue() const;
    App::TranscriptParagraphModel* rows() { return &rows_; }
    int turnRevision() const { return turnRevision_; }
    int lineTotal() const { return static_cast<int>(lineCount_); }
    LivePartialBlockFace partialBlock() const;
    bool empty() const;
    QString emptyTitle() const;
    QString emptyBody() const;
    bool emptySpinner() const;
    bool emptyStartButton() const;
    bool hintShown() const;
    LiveBannerFace banner() const;
    QString popoverTurn() const;
    double popoverRoom() const;
    bool scrolledUp() const { return follow_.scrolledUp(); }
    bool jumpShown() const;
    QString jumpLabel() const;

    // The header of a turn shown; a default-made one for a turn the column
    // does not hold.
    Q_INVOKABLE OrvoUI::Screens::TurnHeaderFace turnHeader(const QString& turnID) const;
    // The speaker's live lines.
    Q_INVOKABLE int lineCount(const QString& speakerID) const;
    Q_INVOKABLE void toggleRename(const QString& turnID);
    // The row of the turn's first paragraph; -1 for a turn not shown.
    Q_INVOKABLE int turnRow(const QString& turnID) const;
    // A scroll geometry update: the content's height with the popover's
    // room, where the visible part ends, the view's height, and whether
    // the user is moving the list. True when the list is to be pinned to
    // its end; never while a rename popover is open.
    Q_INVOKABLE bool geometry(double contentHeight, double visibleEnd, double viewHeight,
                              bool userScrolling);
    // The jump control: following again; the list scrolls to its end.
    Q_INVOKABLE void followEnd();
    Q_INVOKABLE void runBannerAction();
    Q_INVOKABLE void dismissBanner();

  signals:
    void layoutChanged();
    void turnsChanged();
    void contentStateChanged();
    void bannerChanged();
    void popoverTurnChanged();
    void followChanged();
    // Each new scroll request of the model, also for the same edge.
    void scrollRequested(bool top);

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // `linesOnly`: only the lines or the partial changed, so the paragraphs
    // drawn before that are unchanged keep their values.
    void refresh(bool linesOnly = false);
    Model::TranscriptParagraphView paragraphView(const Model::TranscriptParagraph& paragraph);

    std::shared_ptr<App::ProgramLauncher> launcher_ = App::ProgramLauncher::system();
    double windowWidth_ = 1100;
    // The widest time beside a finished line: past the first hour the time
    // column grows to hold it.
    std::string widestTime_;
    Model::TranscriptParagraphCache cache_;
    FollowEndController follow_;
    std::vector<Model::TranscriptTurn> turns_;
    // Each turn's place in turns_, for the headers that ask on every change.
    std::unordered_map<std::string, std::size_t> turnIndex_;
    // Per refresh: each speaker's presence as the headers show it. A session
    // may read it from every line, and every turn's header asks.
    mutable std::unordered_map<std::string, std::optional<Model::SpeakerPresence>> presences_;
    App::TranscriptParagraphModel rows_;
    int turnRevision_ = 0;
    std::int64_t lineCount_ = 0;
    bool hasPartial_ = false;
    bool partialInBlock_ = false;
    // Per refresh: what the paragraph views read.
    std::set<std::string> bookmarks_;
    std::set<std::string> highlights_;
    std::optional<Model::LineLanguage> dominant_;
    std::optional<std::string> partialParagraph_;
    std::optional<Model::PartialLine> partial_;
    bool grouped_ = true;
    bool refreshing_ = false;
    // The values last drawn by paragraph id, and what all of them read
    // besides their own lines and partial.
    struct DrawnWith {
        std::optional<Model::LineLanguage> dominant;
        Model::SizeClass sizeClass = Model::SizeClass::m;
        std::optional<std::string> meetingID;
        double gutter = 0;
        bool operator==(const DrawnWith&) const = default;
    };
    std::unordered_map<std::string, DesignSystem::TranscriptParagraphValue> drawn_;
    std::optional<DrawnWith> drawnWith_;
};

}  // namespace OrvoUI::Screens
