#pragma once
// What the floating overlay shows in its three modes and its catch-up card,
// worked out from the application model (the live session, the store, the
// catch-up turn, the overlay's mode), and the operations its controls call.
// The overlay's QML binds to it and lays out only.
//
// `overlayContent` is the plain rule; `FloatingOverlayModel` follows the
// model through the bridge and tells `changed` only when what it shows
// moved. It holds the model weakly and shows defaults once it is gone;
// operations then do nothing. Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/OverlayMode.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {

// One row of the standard mode's lines block.
struct OverlayLineRow {
    std::string id;  // the line's id; "partial" for the line being recognised
    std::string name;
    std::string initials;
    std::int64_t slot = 1;
    std::string text;
    bool dim = false;

    bool operator==(const OverlayLineRow&) const = default;
};

struct OverlayCitation {
    std::string lineID;
    std::string time;
    std::string meetingID;

    bool operator==(const OverlayCitation&) const = default;
};

// A line of the lines block; the markups are the texts escaped for the
// row's one styled text.
class OverlayLineFace {
    Q_GADGET
    QML_VALUE_TYPE(overlayLineFace)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString initials READ initials CONSTANT)
    Q_PROPERTY(int slot READ slot CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString nameMarkup READ nameMarkup CONSTANT)
    Q_PROPERTY(QString textMarkup READ textMarkup CONSTANT)
    Q_PROPERTY(bool dim READ dim CONSTANT)

  public:
    OverlayLineFace() = default;
    explicit OverlayLineFace(OverlayLineRow row) : value_(std::move(row)) {}

    QString id() const { return QString::fromStdString(value_.id); }
    QString name() const { return QString::fromStdString(value_.name); }
    QString initials() const { return QString::fromStdString(value_.initials); }
    int slot() const { return static_cast<int>(value_.slot); }
    QString text() const { return QString::fromStdString(value_.text); }
    QString nameMarkup() const { return name().toHtmlEscaped(); }
    QString textMarkup() const { return text().toHtmlEscaped(); }
    bool dim() const { return value_.dim; }

    bool operator==(const OverlayLineFace& other) const { return value_ == other.value_; }

  private:
    OverlayLineRow value_;
};

// A citation chip of the answer: the line it opens and its time.
class OverlayCitationFace {
    Q_GADGET
    QML_VALUE_TYPE(overlayCitationFace)
    Q_PROPERTY(QString lineID READ lineID CONSTANT)
    Q_PROPERTY(QString time READ time CONSTANT)

  public:
    OverlayCitationFace() = default;
    explicit OverlayCitationFace(OverlayCitation citation) : value_(std::move(citation)) {}

    QString lineID() const { return QString::fromStdString(value_.lineID); }
    QString time() const { return QString::fromStdString(value_.time); }

    bool operator==(const OverlayCitationFace& other) const { return value_ == other.value_; }

  private:
    OverlayCitation value_;
};

enum class CatchUpCardState { empty, waiting, answered, failed };

struct OverlayContent {
    bool sample = false;
    Model::LiveState state = Model::LiveState::idle;
    std::string clock;            // formatShortClock of the elapsed seconds
    std::string accessibleLabel;  // "Orvo overlay, recording 12:34"
    std::string title;
    // Compact: the latest speech, or a placeholder with no name.
    std::string latestName;
    std::string latestText;
    std::string compactPlaceholder;  // "" when there is speech to show
    // Standard: the last two final lines, oldest first, then the partial.
    std::vector<OverlayLineRow> lines;
    std::string standardPlaceholder;  // "" when a row is shown
    bool hasFinalLines = false;
    // The catch-up card of the live (not sample) ask mode.
    CatchUpCardState card = CatchUpCardState::empty;
    std::string question;
    std::string body;
    bool bodyDim = false;  // the answer was not found in the transcript
    std::vector<OverlayCitation> citations;
    bool showsAsk = false;

    bool operator==(const OverlayContent&) const = default;
};

OverlayContent overlayContent(const Model::AppModel& model);

// "Orvo overlay, " and "paused", "recording" or "not recording", a space
// and the clock.
std::string overlayAccessibleLabel(Model::LiveState state, std::int64_t elapsedSeconds);

class FloatingOverlayModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sample READ sample NOTIFY changed)
    // "idle", "recording" or "paused".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(QString clock READ clock NOTIFY changed)
    Q_PROPERTY(QString accessibleLabel READ accessibleLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString latestName READ latestName NOTIFY changed)
    Q_PROPERTY(QString latestText READ latestText NOTIFY changed)
    Q_PROPERTY(QString compactPlaceholder READ compactPlaceholder NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Surfaces::OverlayLineFace> lines READ lines NOTIFY changed)
    Q_PROPERTY(QString standardPlaceholder READ standardPlaceholder NOTIFY changed)
    Q_PROPERTY(QString pauseIcon READ pauseIcon NOTIFY changed)
    Q_PROPERTY(QString pauseHelp READ pauseHelp NOTIFY changed)
    Q_PROPERTY(QString bookmarkHelp READ bookmarkHelp CONSTANT)
    // "empty", "waiting", "answered" or "failed".
    Q_PROPERTY(QString cardState READ cardState NOTIFY changed)
    Q_PROPERTY(QString question READ question NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    Q_PROPERTY(bool bodyDim READ bodyDim NOTIFY changed)
    Q_PROPERTY(QList<OrvoUI::Surfaces::OverlayCitationFace> citations READ citations NOTIFY changed)
    Q_PROPERTY(bool showsAsk READ showsAsk NOTIFY changed)
    // The sample card's fixed answer: StyledText of our own words only.
    Q_PROPERTY(QString sampleAnswer READ sampleAnswer CONSTANT)

  public:
    explicit FloatingOverlayModel(QObject* parent = nullptr);
    explicit FloatingOverlayModel(const std::shared_ptr<Model::AppModel>& model,
                                  QObject* parent = nullptr);

    // Given by tests; otherwise those attached to the engine.
    void setWindows(SurfaceWindows* windows) { windows_ = windows; }
    const OverlayContent& content() const { return content_; }

    bool sample() const { return content_.sample; }
    QString state() const;
    bool paused() const { return content_.state == Model::LiveState::paused; }
    bool recording() const { return content_.state == Model::LiveState::recording; }
    QString clock() const { return QString::fromStdString(content_.clock); }
    QString accessibleLabel() const { return QString::fromStdString(content_.accessibleLabel); }
    QString title() const { return QString::fromStdString(content_.title); }
    QString latestName() const { return QString::fromStdString(content_.latestName); }
    QString latestText() const { return QString::fromStdString(content_.latestText); }
    QString compactPlaceholder() const {
        return QString::fromStdString(content_.compactPlaceholder);
    }
    QList<OverlayLineFace> lines() const;
    QString standardPlaceholder() const {
        return QString::fromStdString(content_.standardPlaceholder);
    }
    QString pauseIcon() const;
    QString pauseHelp() const;
    QString bookmarkHelp() const;
    QString cardState() const;
    QString question() const { return QString::fromStdString(content_.question); }
    QString body() const { return QString::fromStdString(content_.body); }
    bool bodyDim() const { return content_.bodyDim; }
    QList<OverlayCitationFace> citations() const;
    bool showsAsk() const { return content_.showsAsk; }
    static QString sampleAnswer();

    // The controls.
    Q_INVOKABLE void expand();
    Q_INVOKABLE void compact();
    Q_INVOKABLE void bookmark();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openMainWindow();
    // Puts the overlay away, as any transient window goes on Escape; the
    // recording and a catch-up turn stay as they are.
    Q_INVOKABLE void close();
    Q_INVOKABLE void catchMeUp();
    Q_INVOKABLE void ask();
    Q_INVOKABLE void done();
    Q_INVOKABLE void openCitation(int index);

  signals:
    void changed();

  private:
    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    void setMode(Model::OverlayMode mode);
    // Asks the catch-up question; when it only opened the consent flow,
    // the main window comes forward so that its sheet can be seen.
    void askMiss(Model::AppModel& model);

    SurfaceWindows* windows_ = nullptr;
    OverlayContent content_;
    bool shown_ = false;
};

}  // namespace OrvoUI::Surfaces
