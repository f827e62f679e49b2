#pragma once
// What a meeting's Summary tab shows of making and weighing its summaries,
// for QML: the empty card's variant, the job card, the generation
// composer's checks, the controls row with its versions menu, the version
// comparison and the speakers-changed note; and their actions.
//
// - Reaches the application model only through the bridge it is given,
//   held weakly; without one it shows nothing and every action does
//   nothing.
// - Reads the model and its store again after each change of theirs and
//   announces `changed` only when something it shows changed.
// - Actions that send to the AI go through the model's own checks: the
//   composer opens only once AI access is confirmed, and "Generate" starts
//   the model's generation without keeping it, so leaving the tab never
//   stops a job.
// Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/SummaryDiff.h"
#include "OrvoUI/Screens/SummaryTab/SummaryMakingRules.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <string>

namespace OrvoUI::Screens {

// An entry of the versions menu.
class SummaryVersionFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryVersion)
    Q_PROPERTY(int number READ number CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool current READ current CONSTANT)

  public:
    SummaryVersionFace() = default;
    explicit SummaryVersionFace(SummaryMakingRules::VersionEntry value)
        : value_(std::move(value)) {}

    int number() const { return static_cast<int>(value_.number); }
    QString title() const { return QString::fromStdString(value_.title); }
    bool current() const { return value_.current; }

    bool operator==(const SummaryVersionFace& other) const { return value_ == other.value_; }

  private:
    SummaryMakingRules::VersionEntry value_;
};

// A row of the comparison: an item `added` since the compared version, or
// removed, with its section's title.
class SummaryChangeFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryChange)
    Q_PROPERTY(bool added READ added CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString section READ section CONSTANT)

  public:
    SummaryChangeFace() = default;
    SummaryChangeFace(Model::SummaryDiff::Change change, bool added)
        : change_(std::move(change)), added_(added) {}

    bool added() const { return added_; }
    QString text() const { return QString::fromStdString(change_.text); }
    QString section() const { return QString::fromStdString(change_.section); }

    bool operator==(const SummaryChangeFace&) const = default;

  private:
    Model::SummaryDiff::Change change_;
    bool added_ = false;
};

class DetailSummaryTabState;

class SummaryMakingModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)

    Q_PROPERTY(bool aiAllowed READ aiAllowed NOTIFY changed)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    // While the meeting has no lines and waits for its transcript, what the
    // empty card says in place of its title and detail; "" otherwise.
    Q_PROPERTY(QString waitTitle READ waitTitle NOTIFY changed)
    Q_PROPERTY(QString waitDetail READ waitDetail NOTIFY changed)
    Q_PROPERTY(bool composerOpen READ composerOpen NOTIFY changed)
    Q_PROPERTY(bool jobGenerating READ jobGenerating NOTIFY changed)
    Q_PROPERTY(bool jobFailed READ jobFailed NOTIFY changed)
    // "failed", "signInRequired", "aiOff" or "nothingToSend"; "" without a
    // failure.
    Q_PROPERTY(QString errorCase READ errorCase NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    // Wall-clock seconds since 1970 at which the running job began;
    // undefined when none is recorded.
    Q_PROPERTY(QVariant jobStarted READ jobStarted NOTIFY changed)

    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(bool sourcesVisible READ sourcesVisible NOTIFY changed)
    // In the store's order.
    Q_PROPERTY(QList<OrvoUI::Screens::SummaryVersionFace> versions READ versions NOTIFY changed)
    Q_PROPERTY(QString faceLabel READ faceLabel NOTIFY changed)

    // 0 while no version is compared.
    Q_PROPERTY(int comparedVersion READ comparedVersion NOTIFY changed)
    Q_PROPERTY(QString compareTitle READ compareTitle NOTIFY changed)
    Q_PROPERTY(QString compareCounts READ compareCounts NOTIFY changed)
    // The added ones, then the removed ones.
    Q_PROPERTY(QList<OrvoUI::Screens::SummaryChangeFace> changes READ changes NOTIFY changed)
    Q_PROPERTY(bool speakersChanged READ speakersChanged NOTIFY changed)

  public:
    explicit SummaryMakingModel(QObject* parent = nullptr);

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);

    bool aiAllowed() const { return shown_.aiAllowed; }
    bool hasLines() const { return shown_.lineCount > 0; }
    int lineCount() const { return shown_.lineCount; }
    QString waitTitle() const { return shown_.waitTitle; }
    QString waitDetail() const { return shown_.waitDetail; }
    bool composerOpen() const { return shown_.composerOpen; }
    bool jobGenerating() const { return shown_.jobGenerating; }
    bool jobFailed() const { return shown_.jobFailed; }
    QString errorCase() const { return shown_.errorCase; }
    QString errorMessage() const { return shown_.errorMessage; }
    bool signingIn() const { return shown_.signingIn; }
    QVariant jobStarted() const { return shown_.jobStarted; }
    int modeIndex() const { return shown_.modeIndex; }
    bool sourcesVisible() const { return shown_.sourcesVisible; }
    QList<SummaryVersionFace> versions() const { return shown_.versions; }
    QString faceLabel() const { return shown_.faceLabel; }
    int comparedVersion() const { return shown_.comparedVersion; }
    QString compareTitle() const { return shown_.compareTitle; }
    QString compareCounts() const { return shown_.compareCounts; }
    QList<SummaryChangeFace> changes() const { return shown_.changes; }
    bool speakersChanged() const { return shown_.speakersChanged; }

    // "Generate summary", the failed card's retry and "Regenerate?": the
    // composer opens once AI access is confirmed, and nothing starts.
    Q_INVOKABLE void openComposer();
    // The AI-access consent of this meeting.
    Q_INVOKABLE void reviewAccess();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelComposer();
    // The instruction goes to the model unchanged; "" means none.
    Q_INVOKABLE void generate(const QString& instruction);

    Q_INVOKABLE void chooseMode(int index);
    // The overview's Edit: the document in place of the overview.
    Q_INVOKABLE void editDocument();
    // The tab's proposal sources and the chosen scope are cleared, then the
    // rail shows or hides.
    Q_INVOKABLE void toggleSources(OrvoUI::Screens::DetailSummaryTabState* tab);
    // Replaces any comparison of this meeting.
    Q_INVOKABLE void compareWith(int version);
    Q_INVOKABLE void restore(int version);
    // Ends this meeting's comparison only.
    Q_INVOKABLE void closeCompare();

  signals:
    void meetingIDChanged();
    void changed();

  private:
    struct Shown {
        bool aiAllowed = false;
        int lineCount = 0;
        QString waitTitle{};
        QString waitDetail{};
        bool composerOpen = false;
        bool jobGenerating = false;
        bool jobFailed = false;
        QString errorCase{};
        QString errorMessage{};
        bool signingIn = false;
        QVariant jobStarted{};
        int modeIndex = 0;
        bool sourcesVisible = false;
        QList<SummaryVersionFace> versions{};
        QString faceLabel{};
        int comparedVersion = 0;
        QString compareTitle{};
        QString compareCounts{};
        QList<SummaryChangeFace> changes{};
        bool speakersChanged = false;
        bool operator==(const Shown&) const = default;
    };

    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    Shown read() const;

    std::string meetingID_;
    Shown shown_{};
};

// The generation composer's rules for QML: whether "Generate" may send, and
// its counter.
class GenerationComposerRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    using QObject::QObject;

    Q_INVOKABLE static bool canGenerate(const QString& instruction, bool allowed);
    Q_INVOKABLE static QString counter(const QString& instruction);
};

}  // namespace OrvoUI::Screens
