#pragma once
// The C++ side of WebSummaryView.qml: holds the coordinator, locks the web
// view down (an off-the-record profile whose requests are refused unless
// they are the page's own data: URLs, one bridge object on the web channel,
// the page's message shim injected at document creation) and forwards the
// view's loads, navigations and menu actions to the coordinator. The lock-down
// is the web engine module's (WebEngineModule.h); without the module the
// view is never given a page, and `unavailable` says why.

#include "OrvoUI/Screens/WebSummary/WebEngineModule.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryCoordinator.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

namespace OrvoUI::Screens {

class WebSummaryBridge;

class WebSummaryHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* view READ view WRITE setView NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(
        bool increasedContrast READ increasedContrast WRITE setIncreasedContrast NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY changed)
    Q_PROPERTY(bool staticMotion READ staticMotion WRITE setStaticMotion NOTIFY changed)
    Q_PROPERTY(bool showCitations READ showCitations NOTIFY changed)
    Q_PROPERTY(bool hasPartHandler READ hasPartHandler NOTIFY changed)
    Q_PROPERTY(QString unavailable READ unavailable CONSTANT)

  public:
    explicit WebSummaryHost(QObject* parent = nullptr);
    ~WebSummaryHost() override;

    // The page and the caller's callbacks (the appearance comes from the
    // properties above); reloads only when the document changes.
    void setContent(const WebSummaryCoordinator::Inputs& inputs,
                    WebSummaryCoordinator::Callbacks callbacks);
    void setRendererFactory(MermaidRendererFactory factory);

    QObject* view() const { return view_; }
    void setView(QObject* view);
    bool dark() const { return inputs_.dark; }
    void setDark(bool value);
    bool increasedContrast() const { return inputs_.increasedContrast; }
    void setIncreasedContrast(bool value);
    bool reduceMotion() const { return inputs_.reduceMotion; }
    void setReduceMotion(bool value);
    bool staticMotion() const { return inputs_.staticMotion; }
    void setStaticMotion(bool value);
    bool showCitations() const { return coordinator_->showCitations(); }
    bool hasPartHandler() const { return coordinator_->hasPartHandler(); }
    // Empty while the web engine module is at hand; else why it is not.
    QString unavailable() const { return unavailable_; }

    Q_INVOKABLE bool acceptNavigation(const QUrl& url, bool mainFrame);
    Q_INVOKABLE void loadFinished();
    Q_INVOKABLE void toggleCitations();
    Q_INVOKABLE void editSelection();

    WebSummaryCoordinator& coordinator() { return *coordinator_; }
    // The page's side of the bridge, run at document creation.
    static QString bridgeScript();

  signals:
    void changed();

  private:
    void refresh();
    void setFlag(bool WebSummaryCoordinator::Inputs::*field, bool value);

    QPointer<QObject> view_;
    WebSummaryCoordinator::Inputs inputs_;
    WebSummaryCoordinator::Callbacks callbacks_;
    bool hasContent_ = false;
    MermaidRendererFactory factory_;
    const WebEngine::Entry* engine_ = nullptr;
    QString unavailable_;
    // The lock-down's objects of the view now shown, and so ended with it.
    QPointer<QObject> lock_;
    WebSummaryBridge* bridge_ = nullptr;
    std::unique_ptr<WebSummaryCoordinator> coordinator_;
};

}  // namespace OrvoUI::Screens
