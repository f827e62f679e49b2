#pragma once
// What a diagram view shows: its source drawn by one renderer it keeps for
// its life, 0.4 s after the source or the appearance last changed (so a
// change within that time draws once), and the renderer's latest output.
// `MermaidRenderers` hands the views their executor and renderer factory;
// `AppDiagrams` is where the app's own reach its routes.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Screens/Mermaid/MermaidRenderer.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

#include <memory>
#include <stop_token>
#include <string>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::Screens {

class MermaidRenderers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("MermaidRenderers come from C++")

  public:
    MermaidRenderers(OrvoRuntime::MainExecutor& executor, MermaidRendererFactory factory,
                     QObject* parent = nullptr)
        : QObject(parent), executor_(executor), factory_(std::move(factory)) {}

    OrvoRuntime::MainExecutor& executor() const { return executor_; }
    std::shared_ptr<MermaidRenderer> make() const { return factory_(); }

  private:
    OrvoRuntime::MainExecutor& executor_;
    MermaidRendererFactory factory_;
};

// The renderers the app's views draw diagrams with: made by the composition
// root and installed on its engine before the engine loads QML that reads
// them. An engine without any (tests, snapshots) reads null, and its views
// draw no diagram.
class AppDiagrams : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(OrvoUI::Screens::MermaidRenderers* renderers READ renderers CONSTANT)

  public:
    explicit AppDiagrams(MermaidRenderers* renderers, QObject* parent = nullptr)
        : QObject(parent), renderers_(renderers) {}

    // The renderers `engine` gives QML from now on; they stay the caller's
    // and must outlive the engine's use of them.
    static void install(QQmlEngine& engine, MermaidRenderers& renderers);
    static AppDiagrams* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    MermaidRenderers* renderers() const { return renderers_; }

  private:
    QPointer<MermaidRenderers> renderers_;
};

class MermaidDiagramState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(OrvoUI::Screens::MermaidRenderers* renderers READ renderers WRITE setRenderers NOTIFY
                   inputChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY inputChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputChanged)
    Q_PROPERTY(Status status READ status NOTIFY outputChanged)
    Q_PROPERTY(QString message READ message NOTIFY outputChanged)

  public:
    enum Status { Rendering, Image, Failed };
    Q_ENUM(Status)

    explicit MermaidDiagramState(QObject* parent = nullptr);
    ~MermaidDiagramState() override;

    MermaidRenderers* renderers() const { return renderers_; }
    void setRenderers(MermaidRenderers* renderers);
    QString source() const { return source_; }
    void setSource(const QString& source);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    Status status() const;
    QString message() const { return output_.message; }
    // The drawing while the status is Image (a MermaidPicture shows it).
    QImage picture() const { return output_.image; }

    void classBegin() override {}
    void componentComplete() override;

  signals:
    void inputChanged();
    void outputChanged();
    // A new drawing was scheduled: the shown picture is out of date.
    void restarted();

  private:
    void schedule();
    void show(const MermaidRenderOutput& output);
    static QCoro::Task<void> drawLater(QPointer<MermaidDiagramState> self,
                                       OrvoRuntime::MainExecutor& executor, std::stop_token stop);

    QPointer<MermaidRenderers> renderers_;
    QString source_;
    bool dark_ = false;
    bool complete_ = false;
    // The source and appearance last scheduled: "source|dark".
    QString key_;
    std::stop_source pending_;
    std::shared_ptr<MermaidRenderer> renderer_;
    MermaidRenderOutput output_;
};

}  // namespace OrvoUI::Screens
