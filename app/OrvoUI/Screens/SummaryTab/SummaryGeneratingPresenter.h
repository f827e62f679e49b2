#pragma once
// The summary generating card's QML side: the timeline's reading for the
// card's inputs, redrawn every half second counted from the job's start.
// The ticks wait on a main executor and read a wall clock, the clock of
// `since` (seconds since 1970, the model's `summaryJobStarted`): the
// model's, through `bridge`; a test's, through setClock(); else the view
// executor and the system's. A tick is scheduled only while `running`
// (bound to the card's visibility) and a card shows it: one made in QML
// counts once made, one its owner keeps across cards from each card's
// begin() to its end(). Main thread.

#include "OrvoUI/Screens/SummaryTab/SummaryGeneratingTimeline.h"

#include "OrvoRuntime/MainExecutor.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <stop_token>

Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")

namespace OrvoUI::App {
class AppBridge;
}

namespace OrvoUI::Screens {

// A step of the job's list: `icon` the icon's raw name.
class SummaryGeneratingStepFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryGeneratingStep)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)

  public:
    SummaryGeneratingStepFace() = default;
    explicit SummaryGeneratingStepFace(SummaryGeneratingTimeline::Step value)
        : value_(std::move(value)) {}

    int id() const { return value_.id; }
    QString icon() const;
    QString title() const { return QString::fromStdString(value_.title); }

  private:
    SummaryGeneratingTimeline::Step value_;
};

// A block of the page preview: `index` in the whole block list, `width` a
// share of the page's inner width, `kind` as the timeline's blocks.
class SummaryPreviewBlockFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryPreviewBlock)
    Q_PROPERTY(int index READ index CONSTANT)
    Q_PROPERTY(double width READ width CONSTANT)
    Q_PROPERTY(double height READ height CONSTANT)
    Q_PROPERTY(int kind READ kind CONSTANT)

  public:
    SummaryPreviewBlockFace() = default;
    explicit SummaryPreviewBlockFace(SummaryGeneratingTimeline::Item value) : value_(value) {}

    int index() const { return value_.index; }
    double width() const { return value_.width; }
    double height() const { return value_.height; }
    int kind() const { return value_.kind; }

  private:
    SummaryGeneratingTimeline::Item value_;
};

// A row of the page preview's blocks.
class SummaryPreviewRowFace {
    Q_GADGET
    QML_VALUE_TYPE(summaryPreviewRow)
    Q_PROPERTY(QList<OrvoUI::Screens::SummaryPreviewBlockFace> blocks READ blocks CONSTANT)

  public:
    SummaryPreviewRowFace() = default;
    explicit SummaryPreviewRowFace(QList<SummaryPreviewBlockFace> blocks)
        : blocks_(std::move(blocks)) {}

    QList<SummaryPreviewBlockFace> blocks() const { return blocks_; }

  private:
    QList<SummaryPreviewBlockFace> blocks_;
};

class SummaryGeneratingPresenter : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY inputsChanged)
    // "text" or "web"; an unknown one is "text".
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY inputsChanged)
    // A WebSummaryLayout's stored name; an unknown one is "brief".
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY inputsChanged)
    Q_PROPERTY(int lineCount READ lineCount WRITE setLineCount NOTIFY inputsChanged)
    // Seconds since 1970; anything but a finite number stands for none.
    Q_PROPERTY(QVariant since READ since WRITE setSince NOTIFY inputsChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY inputsChanged)

    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    // For the style.
    Q_PROPERTY(
        QList<OrvoUI::Screens::SummaryGeneratingStepFace> steps READ steps NOTIFY inputsChanged)
    // Of the page preview.
    Q_PROPERTY(QList<OrvoUI::Screens::SummaryPreviewRowFace> rows READ rows NOTIFY inputsChanged)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY inputsChanged)

    Q_PROPERTY(QString clock READ clock NOTIFY readingChanged)
    Q_PROPERTY(QString estimateText READ estimateText NOTIFY readingChanged)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY readingChanged)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY readingChanged)
    Q_PROPERTY(double progress READ progress NOTIFY readingChanged)
    Q_PROPERTY(int visibleBlocks READ visibleBlocks NOTIFY readingChanged)

  public:
    explicit SummaryGeneratingPresenter(QObject* parent = nullptr);
    ~SummaryGeneratingPresenter() override;

    App::AppBridge* bridge() const;
    void setBridge(App::AppBridge* bridge);
    QString style() const;
    void setStyle(const QString& style);
    QString layout() const;
    void setLayout(const QString& layout);
    int lineCount() const { return lineCount_; }
    void setLineCount(int count);
    QVariant since() const;
    void setSince(const QVariant& since);
    bool running() const { return running_; }
    void setRunning(bool running);

    // Where the ticks wait and the clock they read; both outlive the
    // presenter.
    void setClock(OrvoRuntime::MainExecutor* executor, std::function<double()> wallClock);

    const SummaryGeneratingTimeline::Reading& reading() const { return reading_; }
    QString title() const;
    QList<SummaryGeneratingStepFace> steps() const;
    QList<SummaryPreviewRowFace> rows() const;
    int blockCount() const;
    QString clock() const { return QString::fromStdString(reading_.clock); }
    QString estimateText() const { return QString::fromStdString(reading_.estimateText); }
    QString accessibilityLabel() const {
        return QString::fromStdString(reading_.accessibilityLabel);
    }
    int currentStep() const { return reading_.currentStep; }
    double progress() const { return reading_.progress; }
    int visibleBlocks() const { return reading_.visibleBlocks; }

    void classBegin() override {}
    void componentComplete() override;
    // A card made over a presenter made before it counts from now on, as
    // one made with its own did; once the card goes, nothing is counted.
    Q_INVOKABLE void begin() { componentComplete(); }
    Q_INVOKABLE void end();

  signals:
    void inputsChanged();
    void readingChanged();

  private:
    static QCoro::Task<void> beat(QPointer<SummaryGeneratingPresenter> self,
                                  OrvoRuntime::MainExecutor& executor, std::stop_token stop);
    OrvoRuntime::MainExecutor* executor() const;
    double wallNow() const;
    void changeInputs();
    void read();
    void restart();
    void stop();

    QPointer<App::AppBridge> bridge_;
    Model::SummaryStyle style_ = Model::SummaryStyle::text;
    Model::WebSummaryLayout layout_ = Model::WebSummaryLayout::brief;
    int lineCount_ = 0;
    std::optional<double> since_;
    bool running_ = false;
    bool complete_ = false;
    OrvoRuntime::MainExecutor* executor_ = nullptr;
    std::function<double()> wallClock_;
    SummaryGeneratingTimeline::Reading reading_;
    std::optional<std::stop_source> beating_;
};

}  // namespace OrvoUI::Screens
