/*
 * Passes the main window's layout between QML and the model and keeps no state of its own. The
 * getters convert the model's enums, strings and optionals into types QML can use; the setters and
 * operations hand the request on. No signal is emitted here directly: the table turns the model's
 * topics into signals, so QML hears of what the model accepted and not of what was asked. Where a
 * getter names a fallback, it fits a window of class M at normal scale and is used when there is
 * no model.
 */
#include "OrvoUI/App/Areas/LayoutArea.h"

#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"
#include "OrvoUI/Model/Panel.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using LayoutTopic = Model::AppModelLayoutTopic;
using NavigationTopic = Model::AppModelNavigationTopic;
using Route = BridgeArea::Route;

}  // namespace

LayoutArea::LayoutArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("layout", std::move(model), parent) {
    // Some topics have two rows because a second property is derived from them. sidebarMode
    // depends on the width class, the override and the overlay, so a new sizeClass emits both
    // sizeClassChanged and sidebarModeChanged; without the second row, bindings to the mode would
    // keep the old value. Properties can also share a signal: hasSidebarOverride goes with
    // sidebarOverride, uiScalePercent with uiScale.
    static constexpr Entry<LayoutArea> table[] = {
        {LayoutTopic::sizeClass, &LayoutArea::sizeClassChanged},
        {LayoutTopic::sizeClass, &LayoutArea::sidebarModeChanged},
        {LayoutTopic::sidebarOverride, &LayoutArea::sidebarOverrideChanged},
        {LayoutTopic::sidebarOverride, &LayoutArea::sidebarModeChanged},
        {LayoutTopic::sidebarOverlay, &LayoutArea::sidebarOverlayChanged},
        {LayoutTopic::sidebarOverlay, &LayoutArea::sidebarModeChanged},
        {LayoutTopic::summaryTranscriptVisible, &LayoutArea::summaryTranscriptVisibleChanged},
        {LayoutTopic::summaryTranscriptVisible, &LayoutArea::inspectorOpenChanged},
        {LayoutTopic::openInspectors, &LayoutArea::openInspectorsChanged},
        {LayoutTopic::openInspectors, &LayoutArea::inspectorOpenChanged},
        {LayoutTopic::panelWidths, &LayoutArea::panelWidthsChanged},
        {LayoutTopic::uiScale, &LayoutArea::uiScaleChanged},
        {LayoutTopic::transcriptViewport, &LayoutArea::transcriptViewportChanged},
        {LayoutTopic::scrollRequest, &LayoutArea::scrollRequestChanged},
        {LayoutTopic::transcriptReveal, &LayoutArea::transcriptRevealChanged},
        {LayoutTopic::findRequest, &LayoutArea::findRequestChanged},
        // Which inspector and whether a transcript can scroll depend on the
        // screen on show.
        {NavigationTopic::screen, &LayoutArea::inspectorOpenChanged, Route::follows},
        {NavigationTopic::screen, &LayoutArea::canScrollTranscriptChanged, Route::follows},
    };
    setTable(table);
}

AppEnums::SizeClass LayoutArea::sizeClass() const {
    return read<AppEnums::SizeClass>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::SizeClass>(layoutOf(m).sizeClass.get());
        },
        AppEnums::SizeClass::M);
}

// sizeClassChanged comes from the table when the model announces the topic, not from this setter.
void LayoutArea::setSizeClass(AppEnums::SizeClass sizeClass) {
    act([sizeClass](AppModel& m) {
        layoutOf(m).adoptSizeClass(convertEnum<Model::SizeClass>(sizeClass));
    });
}

bool LayoutArea::hasSidebarOverride() const {
    return read<bool>(
        [](const AppModel& m) { return layoutOf(m).sidebarOverride.get().has_value(); });
}

AppEnums::SidebarMode LayoutArea::sidebarOverride() const {
    return read<AppEnums::SidebarMode>([](const AppModel& m) {
        // An absent override reads as Full, the same answer as an override set to full;
        // `hasSidebarOverride` tells the two apart.
        return convertEnum<AppEnums::SidebarMode>(
            layoutOf(m).sidebarOverride.get().value_or(Model::SidebarMode::full));
    });
}

bool LayoutArea::sidebarOverlay() const {
    return read<bool>([](const AppModel& m) { return layoutOf(m).sidebarOverlay.get(); });
}

void LayoutArea::setSidebarOverlay(bool overlay) {
    act([overlay](AppModel& m) { layoutOf(m).showSidebarOverlay(overlay); });
}

// The two steps also agree without a model: `sizeClass` then answers M and `sidebarModeIn` answers
// Rail.
AppEnums::SidebarMode LayoutArea::sidebarMode() const {
    return sidebarModeIn(sizeClass());
}

// The class given need not be the window's current one, so a caller can ask how the sidebar would
// show at another width.
AppEnums::SidebarMode LayoutArea::sidebarModeIn(AppEnums::SizeClass sizeClass) const {
    // Without a model, the default of class m.
    return read<AppEnums::SidebarMode>(
        [sizeClass](const AppModel& m) {
            return convertEnum<AppEnums::SidebarMode>(
                layoutOf(m).sidebarMode(convertEnum<Model::SizeClass>(sizeClass)));
        },
        AppEnums::SidebarMode::Rail);
}

bool LayoutArea::summaryTranscriptVisible() const {
    return read<bool>([](const AppModel& m) { return layoutOf(m).summaryTranscriptVisible.get(); });
}

void LayoutArea::setSummaryTranscriptVisible(bool visible) {
    act([visible](AppModel& m) { layoutOf(m).showSummaryTranscript(visible); });
}

QStringList LayoutArea::openInspectors() const {
    return read<QStringList>([](const AppModel& m) {
        QStringList panels;
        // The strings come from Model::rawValue, as does that of `panelName`, so QML can look for
        // a panel in this list by its panelName.
        for (Model::Panel panel : layoutOf(m).openInspectors.get()) {
            panels.push_back(QString::fromUtf8(Model::rawValue(panel)));
        }
        return panels;
    });
}

// The answer can change while openInspectors stays the same, because another screen brings another
// inspector.
bool LayoutArea::inspectorOpen() const {
    return read<bool>([](const AppModel& m) { return layoutOf(m).inspectorOpen(); });
}

void LayoutArea::setInspectorOpen(bool open) {
    act([open](AppModel& m) { layoutOf(m).setInspectorOpen(open); });
}

// Holds just the entries the model has stored, so a panel may be absent; `panelWidth` gives a
// usable number in either case. An entry "sidebar.M" of 240 is read in QML as
// panelWidths["sidebar.M"].
QVariantMap LayoutArea::panelWidths() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap widths;
        for (const auto& [key, width] : layoutOf(m).panelWidths.get()) {
            widths.insert(QString::fromStdString(key), width);
        }
        return widths;
    });
}

double LayoutArea::uiScale() const {
    return read<double>([](const AppModel& m) { return layoutOf(m).uiScale.get(); }, 1.0);
}

// Since the model clamps the scale, the value read back can differ from the one written.
void LayoutArea::setUIScale(double scale) {
    act([scale](AppModel& m) { layoutOf(m).scaleUI(scale); });
}

// The fallback of 100 matches the 1.0 of `uiScale`, so the two properties agree without a model as
// well.
int LayoutArea::uiScalePercent() const {
    return read<int>([](const AppModel& m) { return layoutOf(m).uiScalePercent(); }, 100);
}

FractionRange LayoutArea::transcriptViewport() const {
    return read<FractionRange>(
        [](const AppModel& m) { return FractionRange(layoutOf(m).transcriptViewport.get()); });
}

qint64 LayoutArea::findRequest() const {
    return read<qint64>([](const AppModel& m) { return qint64(layoutOf(m).findRequest.get()); });
}

// With no request the optional is empty and a default-constructed one takes its place, so QML gets
// a value and not null. `transcriptReveal` does the same.
ScrollRequest LayoutArea::scrollRequest() const {
    return read<ScrollRequest>([](const AppModel& m) {
        return ScrollRequest(layoutOf(m).scrollRequest.get().value_or(Model::ScrollRequest{}));
    });
}

TranscriptReveal LayoutArea::transcriptReveal() const {
    return read<TranscriptReveal>([](const AppModel& m) {
        return TranscriptReveal(
            layoutOf(m).transcriptReveal.get().value_or(Model::TranscriptReveal{}));
    });
}

bool LayoutArea::canScrollTranscript() const {
    return read<bool>([](const AppModel& m) { return layoutOf(m).canScrollTranscript(); });
}

void LayoutArea::toggleSidebar() {
    toggleSidebarIn(sizeClass());
}

void LayoutArea::toggleSidebarIn(AppEnums::SizeClass sizeClass) {
    act([sizeClass](AppModel& m) {
        layoutOf(m).toggleSidebar(convertEnum<Model::SizeClass>(sizeClass));
    });
}

void LayoutArea::collapsePanel(AppEnums::Panel panel) {
    act([panel](AppModel& m) {
        // The class is read inside `act`, from the model itself, so the collapse applies to the
        // class in force when it runs.
        layoutOf(m).collapsePanel(convertEnum<Model::Panel>(panel), layoutOf(m).sizeClass.get());
    });
}

double LayoutArea::panelWidth(AppEnums::Panel panel) const {
    // Converted before the read because the fallback needs it as well: the panel's default width
    // in class m, the class that `sizeClass` answers without a model.
    const Model::Panel p = convertEnum<Model::Panel>(panel);
    return read<double>(
        [p](const AppModel& m) { return layoutOf(m).panelWidth(p, layoutOf(m).sizeClass.get()); },
        Model::defaultWidth(p, Model::SizeClass::m));
}

// A width belongs to the panel and the current width class together, so the same panel may have
// another one once the window changes class. Read it back with `panelWidth` to learn the width in
// use, which may have been clamped.
void LayoutArea::setPanelWidth(AppEnums::Panel panel, double width, bool persist) {
    act([=](AppModel& m) {
        layoutOf(m).setPanelWidth(convertEnum<Model::Panel>(panel), layoutOf(m).sizeClass.get(),
                                  width, persist);
    });
}

// Reads nothing from the model, so it answers the same when that is gone.
QString LayoutArea::panelName(AppEnums::Panel panel) const {
    return QString::fromUtf8(Model::rawValue(convertEnum<Model::Panel>(panel)));
}

QString LayoutArea::dividerLabel(AppEnums::Panel panel) const {
    // There is no default: a panel added without a case here gets the empty string below, and its
    // divider no name for assistive tools. These texts go through tr and can be translated, unlike
    // the fixed raw names of `panelName`.
    switch (convertEnum<Model::Panel>(panel)) {
        case Model::Panel::sidebar:
            return tr("Sidebar width");
        case Model::Panel::liveInspector:
            return tr("Live summary width");
        case Model::Panel::transcriptInspector:
            return tr("Transcript inspector width");
        case Model::Panel::askSources:
            return tr("Sources width");
    }
    return {};
}

void LayoutArea::toggleInspector() {
    act([](AppModel& m) { layoutOf(m).toggleInspector(); });
}

void LayoutArea::adjustUIScale(double step) {
    act([step](AppModel& m) { layoutOf(m).adjustUIScale(step); });
}

void LayoutArea::scrollTranscript(AppEnums::ScrollEdge edge) {
    act([edge](AppModel& m) {
        layoutOf(m).scrollTranscript(convertEnum<Model::ScrollRequest::Edge>(edge));
    });
}

void LayoutArea::revealTranscriptLine(const QString& lineID) {
    act([&lineID](AppModel& m) { layoutOf(m).revealTranscriptLine(lineID.toStdString()); });
}

// The two fractions become one closed range: 0.25 and 0.5 say that the second quarter of the
// playback is on show.
void LayoutArea::setTranscriptViewport(double lower, double upper) {
    act([=](AppModel& m) { layoutOf(m).showTranscriptViewport(Model::ClosedRange{lower, upper}); });
}

// Passes nullopt and not a range such as 0 to 0, which would still stand for a place at the start
// of the playback.
void LayoutArea::clearTranscriptViewport() {
    act([](AppModel& m) { layoutOf(m).showTranscriptViewport(std::nullopt); });
}

}  // namespace OrvoUI::App
