#pragma once
// `AppBridge.analytics`: the user's consent to usage analytics, a new
// analytics identity, and the hooks views report through (a search's
// results, an export, a switched setting). The hooks only hand facts to the
// model, which builds the events; rows and formats the model does not report
// send nothing, and say so.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/BridgeArea.h"

#include <QString>

namespace OrvoUI::App {

class AnalyticsArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool shareDiagnostics READ shareDiagnostics WRITE setShareDiagnostics NOTIFY
                   shareDiagnosticsChanged)

  public:
    explicit AnalyticsArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool shareDiagnostics() const;
    void setShareDiagnostics(bool share);

    // Its toast says so.
    Q_INVOKABLE void resetAnalyticsID();
    Q_INVOKABLE void trackSearch(int resultCount, OrvoUI::App::AppEnums::SearchScope scope);
    // By the export sheet's format label ("Markdown", "PDF", ...); whether
    // the format is one that is reported.
    Q_INVOKABLE bool trackExport(const QString& formatLabel,
                                 OrvoUI::App::AppEnums::ExportDestination destination);
    // By the settings row's key ("launch", "noise", ...); whether the row is
    // one that is reported.
    Q_INVOKABLE bool trackToggle(const QString& rowKey, bool on);

  signals:
    void shareDiagnosticsChanged();
};

}  // namespace OrvoUI::App
