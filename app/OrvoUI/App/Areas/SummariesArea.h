#pragma once
// `AppBridge.summaries`: a meeting's summary jobs, written or page, and part
// rewrites of its page; version restores and comparison; how each meeting's
// summary shows and the three kept view preferences; and the summary
// translations being drafted or finished, whether one runs, and the
// summaries saved in this run. Maps are keyed by meeting id.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"

#include <QStringList>
#include <QVariantMap>

namespace OrvoUI::App {

class SummariesArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    // Announced on every assignment: the drafts have no equality.
    Q_PROPERTY(QStringList translationDrafts READ translationDrafts NOTIFY translationDraftsChanged)
    Q_PROPERTY(QStringList translatedKeys READ translatedKeys NOTIFY translatedKeysChanged)
    Q_PROPERTY(QStringList savedDocuments READ savedDocuments NOTIFY savedDocumentsChanged)
    Q_PROPERTY(bool translationBusy READ translationBusy NOTIFY translationBusyChanged)
    // Each job as {generating: bool, error: the failure's message, "" while
    // generating}.
    Q_PROPERTY(QVariantMap jobs READ jobs NOTIFY jobsChanged)
    // Wall-clock seconds since 1970 at which each running job began.
    Q_PROPERTY(QVariantMap jobStarted READ jobStarted NOTIFY jobStartedChanged)
    Q_PROPERTY(QString generationRequest READ generationRequest WRITE setGenerationRequest NOTIFY
                   generationRequestChanged)
    Q_PROPERTY(QString rewriteRequest READ rewriteRequest WRITE setRewriteRequest NOTIFY
                   rewriteRequestChanged)
    Q_PROPERTY(QStringList partBusy READ partBusy NOTIFY partBusyChanged)
    // The version each meeting's current one is compared with.
    Q_PROPERTY(QVariantMap compare READ compare NOTIFY compareChanged)
    Q_PROPERTY(QString sourceScope READ sourceScope WRITE setSourceScope NOTIFY sourceScopeChanged)
    Q_PROPERTY(bool sourcesVisible READ sourcesVisible WRITE setSourcesVisible NOTIFY
                   sourcesVisibleChanged)
    // The choices as AppEnums values.
    Q_PROPERTY(QVariantMap styleChoices READ styleChoices NOTIFY styleChoicesChanged)
    Q_PROPERTY(QVariantMap layoutChoices READ layoutChoices NOTIFY layoutChoicesChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::WebSummaryLayout defaultLayout READ defaultLayout WRITE
                   setDefaultLayout NOTIFY defaultLayoutChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::SummaryViewMode viewMode READ viewMode WRITE setViewMode
                   NOTIFY viewModeChanged)
    Q_PROPERTY(
        bool showCitations READ showCitations WRITE setShowCitations NOTIFY showCitationsChanged)

  public:
    explicit SummariesArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    QStringList translationDrafts() const;
    QStringList translatedKeys() const;
    QStringList savedDocuments() const;
    bool translationBusy() const;
    QVariantMap jobs() const;
    QVariantMap jobStarted() const;
    QString generationRequest() const;
    void setGenerationRequest(const QString& meetingID);
    QString rewriteRequest() const;
    void setRewriteRequest(const QString& meetingID);
    QStringList partBusy() const;
    QVariantMap compare() const;
    QString sourceScope() const;
    void setSourceScope(const QString& scope);
    bool sourcesVisible() const;
    void setSourcesVisible(bool visible);
    QVariantMap styleChoices() const;
    QVariantMap layoutChoices() const;
    AppEnums::WebSummaryLayout defaultLayout() const;
    void setDefaultLayout(AppEnums::WebSummaryLayout layout);
    AppEnums::SummaryViewMode viewMode() const;
    void setViewMode(AppEnums::SummaryViewMode mode);
    bool showCitations() const;
    void setShowCitations(bool show);

    Q_INVOKABLE void generateSummary(const QString& meetingID, const QString& instruction);
    Q_INVOKABLE void generateWebSummary(const QString& meetingID, const QString& instruction);
    Q_INVOKABLE void editWebSelection(const QString& meetingID, const QString& selection,
                                      const QString& instruction);
    Q_INVOKABLE void requestRegenerate(const QString& meetingID);
    Q_INVOKABLE void restoreVersion(const QString& meetingID, int version);
    // A version below 1 ends the comparison.
    Q_INVOKABLE void setCompare(const QString& meetingID, int version);
    Q_INVOKABLE OrvoUI::App::AppEnums::SummaryStyle summaryStyle(const QString& meetingID) const;
    Q_INVOKABLE void chooseStyle(const QString& meetingID,
                                 OrvoUI::App::AppEnums::SummaryStyle style);
    Q_INVOKABLE OrvoUI::App::AppEnums::WebSummaryLayout webLayout(const QString& meetingID) const;
    Q_INVOKABLE void chooseWebLayout(OrvoUI::App::AppEnums::WebSummaryLayout layout,
                                     const QString& meetingID);

  signals:
    void translationDraftsChanged();
    void translatedKeysChanged();
    void savedDocumentsChanged();
    void translationBusyChanged();
    void jobsChanged();
    void jobStartedChanged();
    void generationRequestChanged();
    void rewriteRequestChanged();
    void partBusyChanged();
    void compareChanged();
    void sourceScopeChanged();
    void sourcesVisibleChanged();
    void styleChoicesChanged();
    void layoutChoicesChanged();
    void defaultLayoutChanged();
    void viewModeChanged();
    void showCitationsChanged();
};

}  // namespace OrvoUI::App
