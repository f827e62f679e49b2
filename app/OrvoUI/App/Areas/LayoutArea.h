#pragma once
// `AppBridge.layout`: the main window's layout state that outlives a screen:
// the width class, how the sidebar shows, the open inspectors and the
// panels' widths, the interface scale and the one-shot transcript requests.
// The operations that take a width class take the window's current one when
// called without it. Nothing here fails: widths are clamped into their
// panel's range and the scale into its bounds by the model.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/TranscriptValues.h"

#include <QStringList>
#include <QVariantMap>

namespace OrvoUI::App {

class LayoutArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    // Written by the root view from the window's width.
    Q_PROPERTY(OrvoUI::App::AppEnums::SizeClass sizeClass READ sizeClass WRITE setSizeClass NOTIFY
                   sizeClassChanged)
    Q_PROPERTY(bool hasSidebarOverride READ hasSidebarOverride NOTIFY sidebarOverrideChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::SidebarMode sidebarOverride READ sidebarOverride NOTIFY
                   sidebarOverrideChanged)
    Q_PROPERTY(bool sidebarOverlay READ sidebarOverlay WRITE setSidebarOverlay NOTIFY
                   sidebarOverlayChanged)
    // The sidebar's mode in the current width class.
    Q_PROPERTY(
        OrvoUI::App::AppEnums::SidebarMode sidebarMode READ sidebarMode NOTIFY sidebarModeChanged)
    Q_PROPERTY(bool summaryTranscriptVisible READ summaryTranscriptVisible WRITE
                   setSummaryTranscriptVisible NOTIFY summaryTranscriptVisibleChanged)
    // The raw values of the open inspector panels.
    Q_PROPERTY(QStringList openInspectors READ openInspectors NOTIFY openInspectorsChanged)
    // The inspector of the screen on show.
    Q_PROPERTY(
        bool inspectorOpen READ inspectorOpen WRITE setInspectorOpen NOTIFY inspectorOpenChanged)
    // The user's widths by panel key ("sidebar.M").
    Q_PROPERTY(QVariantMap panelWidths READ panelWidths NOTIFY panelWidthsChanged)
    Q_PROPERTY(double uiScale READ uiScale WRITE setUIScale NOTIFY uiScaleChanged)
    Q_PROPERTY(int uiScalePercent READ uiScalePercent NOTIFY uiScaleChanged)
    Q_PROPERTY(OrvoUI::App::FractionRange transcriptViewport READ transcriptViewport NOTIFY
                   transcriptViewportChanged)
    Q_PROPERTY(
        OrvoUI::App::ScrollRequest scrollRequest READ scrollRequest NOTIFY scrollRequestChanged)
    Q_PROPERTY(OrvoUI::App::TranscriptReveal transcriptReveal READ transcriptReveal NOTIFY
                   transcriptRevealChanged)
    // Moves on each request to find in the transcript on screen.
    Q_PROPERTY(qint64 findRequest READ findRequest NOTIFY findRequestChanged)
    Q_PROPERTY(bool canScrollTranscript READ canScrollTranscript NOTIFY canScrollTranscriptChanged)

  public:
    explicit LayoutArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    AppEnums::SizeClass sizeClass() const;
    void setSizeClass(AppEnums::SizeClass sizeClass);
    bool hasSidebarOverride() const;
    AppEnums::SidebarMode sidebarOverride() const;
    bool sidebarOverlay() const;
    void setSidebarOverlay(bool overlay);
    AppEnums::SidebarMode sidebarMode() const;
    bool summaryTranscriptVisible() const;
    void setSummaryTranscriptVisible(bool visible);
    QStringList openInspectors() const;
    bool inspectorOpen() const;
    void setInspectorOpen(bool open);
    QVariantMap panelWidths() const;
    double uiScale() const;
    void setUIScale(double scale);
    int uiScalePercent() const;
    FractionRange transcriptViewport() const;
    ScrollRequest scrollRequest() const;
    TranscriptReveal transcriptReveal() const;
    qint64 findRequest() const;
    bool canScrollTranscript() const;

    Q_INVOKABLE OrvoUI::App::AppEnums::SidebarMode sidebarModeIn(
        OrvoUI::App::AppEnums::SizeClass sizeClass) const;
    Q_INVOKABLE void toggleSidebar();
    Q_INVOKABLE void toggleSidebarIn(OrvoUI::App::AppEnums::SizeClass sizeClass);
    Q_INVOKABLE void collapsePanel(OrvoUI::App::AppEnums::Panel panel);
    // In the current width class. A binding that should follow the widths
    // reads panelWidths too.
    Q_INVOKABLE double panelWidth(OrvoUI::App::AppEnums::Panel panel) const;
    Q_INVOKABLE void setPanelWidth(OrvoUI::App::AppEnums::Panel panel, double width, bool persist);
    // The panel's raw name ("sidebar"), and what its divider is called to
    // assistive tools ("Sidebar width").
    Q_INVOKABLE QString panelName(OrvoUI::App::AppEnums::Panel panel) const;
    Q_INVOKABLE QString dividerLabel(OrvoUI::App::AppEnums::Panel panel) const;
    Q_INVOKABLE void toggleInspector();
    Q_INVOKABLE void adjustUIScale(double step);
    Q_INVOKABLE void scrollTranscript(OrvoUI::App::AppEnums::ScrollEdge edge);
    Q_INVOKABLE void revealTranscriptLine(const QString& lineID);
    // Fractions of the playback; the transcript tab writes what it shows.
    Q_INVOKABLE void setTranscriptViewport(double lower, double upper);
    Q_INVOKABLE void clearTranscriptViewport();

  signals:
    void sizeClassChanged();
    void sidebarOverrideChanged();
    void sidebarOverlayChanged();
    void sidebarModeChanged();
    void summaryTranscriptVisibleChanged();
    void openInspectorsChanged();
    void inspectorOpenChanged();
    void panelWidthsChanged();
    void uiScaleChanged();
    void transcriptViewportChanged();
    void scrollRequestChanged();
    void transcriptRevealChanged();
    void findRequestChanged();
    void canScrollTranscriptChanged();
};

}  // namespace OrvoUI::App
