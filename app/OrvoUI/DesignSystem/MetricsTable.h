/*
 * Gives QML one singleton whose seven child objects each expose one group of constants. A read
 * goes from the table to a group object, then to a static getter that forwards the constant from
 * Metrics.h, so no number is repeated here. Insets, sizes, the spacing scale and eases are
 * converted to Qt value types on the way, and times to whole milliseconds. A new metric needs
 * three matching parts: the constant, a Q_PROPERTY and a getter; without the property, QML cannot
 * see it.
 */
#pragma once
// The metrics for QML, by group: Metrics.space.m, Metrics.radius.card,
// Metrics.inset.row.leading, Metrics.dim.toolbar, Metrics.icon.menuEntry,
// Metrics.transcript.turnGap,
// and the motion rules, whose timings QML animations take in milliseconds
// (`duration: Metrics.motion.fastDuration`):
//
//     NumberAnimation {
//         duration: Metrics.motion.panel(Environment.reduceMotion).duration
//         easing: Metrics.motion.easeOut
//     }
//
// Every value is constant; the motion functions are pure, so bindings that
// pass the Environment's settings follow them.

#include "OrvoUI/DesignSystem/Metrics.h"

#include <QtQml/qqmlregistration.h>
#include <QEasingCurve>
#include <QList>
#include <QObject>
#include <QSizeF>

namespace OrvoUI::DesignSystem {

// The QML form of EdgeInsets, filled by InsetMetrics::of(). It is a gadget, so QML receives a copy
// by value and there is no object to own or delete.
class QmlEdgeInsets {
    Q_GADGET
    QML_VALUE_TYPE(edgeInsets)
    Q_PROPERTY(qreal top MEMBER top CONSTANT FINAL)
    Q_PROPERTY(qreal leading MEMBER leading CONSTANT FINAL)
    Q_PROPERTY(qreal bottom MEMBER bottom CONSTANT FINAL)
    Q_PROPERTY(qreal trailing MEMBER trailing CONSTANT FINAL)

  public:
    // The sides run top, leading, bottom, trailing, as in EdgeInsets, not in QMargins' left, top,
    // right, bottom order. C++ writes these members directly, while the CONSTANT properties leave
    // them read-only to QML.
    qreal top = 0;
    qreal leading = 0;
    qreal bottom = 0;
    qreal trailing = 0;
};

// A timed animation: `duration` in milliseconds (0: at once) with its ease.
class QmlAnimation {
    Q_GADGET
    QML_VALUE_TYPE(motionAnimation)
    Q_PROPERTY(int duration MEMBER duration CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easing MEMBER easing CONSTANT FINAL)

  public:
    int duration = 0;
    // A default-constructed curve is linear; MotionMetrics::animation() replaces it together with
    // the duration, so the two belong to the same rule.
    QEasingCurve easing;
};

// Forwards the spacing steps. Like the other groups it is anonymous: QML can read it through the
// table but cannot create one by name.
class SpaceMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal xs READ xs CONSTANT FINAL)
    Q_PROPERTY(qreal s READ s CONSTANT FINAL)
    Q_PROPERTY(qreal m READ m CONSTANT FINAL)
    Q_PROPERTY(qreal l READ l CONSTANT FINAL)
    Q_PROPERTY(qreal xl READ xl CONSTANT FINAL)
    Q_PROPERTY(qreal xxl READ xxl CONSTANT FINAL)
    Q_PROPERTY(QList<qreal> scale READ scale CONSTANT FINAL)
    Q_PROPERTY(qreal xxs READ xxs CONSTANT FINAL)
    Q_PROPERTY(qreal tight READ tight CONSTANT FINAL)
    Q_PROPERTY(qreal snug READ snug CONSTANT FINAL)
    Q_PROPERTY(qreal group READ group CONSTANT FINAL)
    Q_PROPERTY(qreal block READ block CONSTANT FINAL)

  public:
    using QObject::QObject;
    // The getters are static because the groups hold no data of their own, so C++ can call them
    // without an instance. The namespace prefix is needed: a bare xs inside the class would name
    // this function, not the constant.
    static qreal xs() { return Space::xs; }
    static qreal s() { return Space::s; }
    static qreal m() { return Space::m; }
    static qreal l() { return Space::l; }
    static qreal xl() { return Space::xl; }
    static qreal xxl() { return Space::xxl; }
    // Copies the array into a new list on each call: 4, 8, 12, 16, 24, 32. The in-between steps,
    // such as snug at 6, have properties of their own but are not in this list.
    static QList<qreal> scale() { return {Space::scale.begin(), Space::scale.end()}; }
    static qreal xxs() { return Space::xxs; }
    static qreal tight() { return Space::tight; }
    static qreal snug() { return Space::snug; }
    static qreal group() { return Space::group; }
    static qreal block() { return Space::block; }
};

// Forwards the corner radii. Some values coincide, such as card and window at 12 or chip and
// menuEntry at 5, but each has its own constant, so one can change without moving the other.
class RadiusMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal tag READ tag CONSTANT FINAL)
    Q_PROPERTY(qreal control READ control CONSTANT FINAL)
    Q_PROPERTY(qreal button READ button CONSTANT FINAL)
    Q_PROPERTY(qreal popover READ popover CONSTANT FINAL)
    Q_PROPERTY(qreal card READ card CONSTANT FINAL)
    Q_PROPERTY(qreal window READ window CONSTANT FINAL)
    Q_PROPERTY(qreal sheet READ sheet CONSTANT FINAL)
    Q_PROPERTY(qreal pill READ pill CONSTANT FINAL)
    Q_PROPERTY(qreal chip READ chip CONSTANT FINAL)
    Q_PROPERTY(qreal frame READ frame CONSTANT FINAL)
    Q_PROPERTY(qreal banner READ banner CONSTANT FINAL)
    Q_PROPERTY(qreal menuEntry READ menuEntry CONSTANT FINAL)

  public:
    using QObject::QObject;
    static qreal tag() { return Radius::tag; }
    static qreal control() { return Radius::control; }
    static qreal button() { return Radius::button; }
    static qreal popover() { return Radius::popover; }
    static qreal card() { return Radius::card; }
    static qreal window() { return Radius::window; }
    static qreal sheet() { return Radius::sheet; }
    static qreal pill() { return Radius::pill; }
    static qreal chip() { return Radius::chip; }
    static qreal frame() { return Radius::frame; }
    static qreal banner() { return Radius::banner; }
    static qreal menuEntry() { return Radius::menuEntry; }
};

// Mixes two shapes: card, banner, toolbar and row are four-sided values, while sheetTop, menu,
// alert and sheetSide are single numbers. A binding must name a side for the first kind, as in
// Metrics.inset.row.leading.
class InsetMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(OrvoUI::DesignSystem::QmlEdgeInsets card READ card CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::QmlEdgeInsets banner READ banner CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::QmlEdgeInsets toolbar READ toolbar CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::QmlEdgeInsets row READ row CONSTANT FINAL)
    Q_PROPERTY(qreal sheetTop READ sheetTop CONSTANT FINAL)
    Q_PROPERTY(qreal menu READ menu CONSTANT FINAL)
    Q_PROPERTY(qreal alert READ alert CONSTANT FINAL)
    Q_PROPERTY(qreal sheetSide READ sheetSide CONSTANT FINAL)

  public:
    using QObject::QObject;
    static QmlEdgeInsets card() { return of(Inset::card); }
    // Reads 9 for top and bottom and 12 for leading and trailing; each call builds a fresh value.
    static QmlEdgeInsets banner() { return of(Inset::banner); }
    static QmlEdgeInsets toolbar() { return of(Inset::toolbar); }
    static QmlEdgeInsets row() { return of(Inset::row); }
    static qreal sheetTop() { return Inset::sheetTop; }
    static qreal menu() { return Inset::menu; }
    static qreal alert() { return Inset::alert; }
    static qreal sheetSide() { return Inset::sheetSide; }

  private:
    // Copies side by side, so a side added to EdgeInsets must be added in QmlEdgeInsets and in
    // this function too, or QML will not get it.
    static QmlEdgeInsets of(const EdgeInsets& insets);
};

// Forwards the fixed dimensions, plain numbers except for the two window sizes. Equal values are
// still separate: hitTarget and sidebarRow are both 28, compactControl and menuRow both 26, so
// pick the one named for the place.
class DimMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal toolbar READ toolbar CONSTANT FINAL)
    Q_PROPERTY(qreal toolbarShort READ toolbarShort CONSTANT FINAL)
    Q_PROPERTY(qreal sidebar READ sidebar CONSTANT FINAL)
    Q_PROPERTY(qreal rail READ rail CONSTANT FINAL)
    Q_PROPERTY(qreal readingWidth READ readingWidth CONSTANT FINAL)
    Q_PROPERTY(qreal hitTarget READ hitTarget CONSTANT FINAL)
    Q_PROPERTY(qreal compactControl READ compactControl CONSTANT FINAL)
    Q_PROPERTY(qreal menuRow READ menuRow CONSTANT FINAL)
    Q_PROPERTY(qreal sidebarRow READ sidebarRow CONSTANT FINAL)
    Q_PROPERTY(qreal hairline READ hairline CONSTANT FINAL)
    Q_PROPERTY(qreal focusGap READ focusGap CONSTANT FINAL)
    Q_PROPERTY(qreal focusRing READ focusRing CONSTANT FINAL)
    Q_PROPERTY(qreal smallControl READ smallControl CONSTANT FINAL)
    Q_PROPERTY(qreal messageWidth READ messageWidth CONSTANT FINAL)
    Q_PROPERTY(qreal nameChip READ nameChip CONSTANT FINAL)
    Q_PROPERTY(qreal progressBar READ progressBar CONSTANT FINAL)
    Q_PROPERTY(QSizeF minWindow READ minWindow CONSTANT FINAL)
    Q_PROPERTY(QSizeF firstLaunchWindow READ firstLaunchWindow CONSTANT FINAL)
    Q_PROPERTY(qreal hiddenSidebarInset READ hiddenSidebarInset CONSTANT FINAL)

  public:
    using QObject::QObject;
    static qreal toolbar() { return Dim::toolbar; }
    static qreal toolbarShort() { return Dim::toolbarShort; }
    static qreal sidebar() { return Dim::sidebar; }
    static qreal rail() { return Dim::rail; }
    static qreal readingWidth() { return Dim::readingWidth; }
    static qreal hitTarget() { return Dim::hitTarget; }
    static qreal compactControl() { return Dim::compactControl; }
    static qreal menuRow() { return Dim::menuRow; }
    static qreal sidebarRow() { return Dim::sidebarRow; }
    static qreal hairline() { return Dim::hairline; }
    static qreal focusGap() { return Dim::focusGap; }
    // The ring lies outside the gap, so together they reach 4 past the control's edge; a parent
    // that clips closer than that cuts the ring off.
    static qreal focusRing() { return Dim::focusRing; }
    static qreal smallControl() { return Dim::smallControl; }
    static qreal messageWidth() { return Dim::messageWidth; }
    static qreal nameChip() { return Dim::nameChip; }
    static qreal progressBar() { return Dim::progressBar; }
    // Extent is unknown to QML, so width and height are passed on as a QSizeF, here 420 by 480.
    static QSizeF minWindow() { return {Dim::minWindow.width, Dim::minWindow.height}; }
    static QSizeF firstLaunchWindow() {
        return {Dim::firstLaunchWindow.width, Dim::firstLaunchWindow.height};
    }
    static qreal hiddenSidebarInset() { return Dim::hiddenSidebarInset; }
};

// Holds icon sides apart from the other groups; menuEntry here is 14, whereas the radius group's
// menuEntry is the 5 point corner of the highlight.
class IconMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal menuEntry READ menuEntry CONSTANT FINAL)

  public:
    using QObject::QObject;
    static qreal menuEntry() { return IconSide::menuEntry; }
};

// Forwards the row measures that the live and detail transcripts share, so a change here moves
// both. A header takes 26 and the room under it 6, so a turn's first paragraph starts 32 below the
// header's top, or 46 below the previous turn once turnGap is added.
class TranscriptRowMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal turnGap READ turnGap CONSTANT FINAL)
    Q_PROPERTY(qreal paragraphGap READ paragraphGap CONSTANT FINAL)
    Q_PROPERTY(qreal headerHeight READ headerHeight CONSTANT FINAL)
    Q_PROPERTY(qreal headerGap READ headerGap CONSTANT FINAL)

  public:
    using QObject::QObject;
    static qreal turnGap() { return TranscriptRows::turnGap; }
    static qreal paragraphGap() { return TranscriptRows::paragraphGap; }
    static qreal headerHeight() { return TranscriptRows::headerHeight; }
    static qreal headerGap() { return TranscriptRows::headerGap; }
};

// Offers the motion rules in two units and converts the C++ eases and animations for QML. It keeps
// no state: what depends on a setting takes that setting as an argument, so a binding that passes
// it is evaluated again when the setting changes.
class MotionMetrics : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    // Seconds, as the design writes them.
    Q_PROPERTY(qreal fast READ fast CONSTANT FINAL)
    Q_PROPERTY(qreal standard READ standard CONSTANT FINAL)
    Q_PROPERTY(qreal slow READ slow CONSTANT FINAL)
    // The same in milliseconds, as a QML animation's duration takes them.
    Q_PROPERTY(int fastDuration READ fastDuration CONSTANT FINAL)
    Q_PROPERTY(int standardDuration READ standardDuration CONSTANT FINAL)
    Q_PROPERTY(int slowDuration READ slowDuration CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easeOut READ easeOut CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easeIn READ easeIn CONSTANT FINAL)
    Q_PROPERTY(QEasingCurve easeInOut READ easeInOut CONSTANT FINAL)

  public:
    using QObject::QObject;
    // In seconds, so not for a QML animation's duration, which is a whole number of milliseconds
    // and cannot hold 0.15.
    static qreal fast() { return Motion::fast; }
    static qreal standard() { return Motion::standard; }
    static qreal slow() { return Motion::slow; }
    // Derived from the seconds, so the two units cannot drift apart: 0.15, 0.18 and 0.2 become
    // 150, 180 and 200.
    static int fastDuration() { return milliseconds(Motion::fast); }
    static int standardDuration() { return milliseconds(Motion::standard); }
    static int slowDuration() { return milliseconds(Motion::slow); }
    // The control points (0, 0) and (0.58, 1) come from Metrics.h; curve() adds the end point.
    static QEasingCurve easeOut() { return curve(Motion::easeOut); }
    static QEasingCurve easeIn() { return curve(Motion::easeIn); }
    static QEasingCurve easeInOut() { return curve(Motion::easeInOut); }

    // Returns duration and ease together; bind both from a call with the same argument, or the
    // timing of one setting is paired with the ease of the other.
    Q_INVOKABLE static OrvoUI::DesignSystem::QmlAnimation panel(bool reduceMotion);
    // `still`: reduce motion or static motion, which apply it at once.
    Q_INVOKABLE static OrvoUI::DesignSystem::QmlAnimation spring(qreal response, qreal damping,
                                                                 bool still);
    // How far below its place a rising view enters: 0 under reduce motion,
    // where it only fades.
    Q_INVOKABLE static qreal riseOffset(bool reduceMotion);

    // These three are public for C++ callers but not invokable, so QML cannot call them; their
    // arguments are the plain C++ types.
    static QEasingCurve curve(const Easing& easing);
    static QmlAnimation animation(const Animation& animation);
    static int milliseconds(double seconds);
};

// The singleton that QML knows as Metrics. The engine creates it through the default constructor,
// so that constructor must stay public and take no arguments.
class MetricsTable : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Metrics)
    QML_SINGLETON
    Q_PROPERTY(OrvoUI::DesignSystem::SpaceMetrics* space READ space CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::RadiusMetrics* radius READ radius CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::InsetMetrics* inset READ inset CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::DimMetrics* dim READ dim CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::IconMetrics* icon READ icon CONSTANT FINAL)
    Q_PROPERTY(
        OrvoUI::DesignSystem::TranscriptRowMetrics* transcript READ transcript CONSTANT FINAL)
    Q_PROPERTY(OrvoUI::DesignSystem::MotionMetrics* motion READ motion CONSTANT FINAL)

  public:
    MetricsTable();

    // The pointers lead to members of the table: they stay valid as long as it does, and callers
    // must not delete them.
    SpaceMetrics* space() { return &space_; }
    RadiusMetrics* radius() { return &radius_; }
    InsetMetrics* inset() { return &inset_; }
    DimMetrics* dim() { return &dim_; }
    IconMetrics* icon() { return &icon_; }
    TranscriptRowMetrics* transcript() { return &transcript_; }
    MotionMetrics* motion() { return &motion_; }

  private:
    // Held by value and also parented to the table. Members are destroyed before the QObject base,
    // and each leaves its parent's child list as it goes, so the base finds none of them left to
    // delete.
    SpaceMetrics space_;
    RadiusMetrics radius_;
    InsetMetrics inset_;
    DimMetrics dim_;
    IconMetrics icon_;
    TranscriptRowMetrics transcript_;
    MotionMetrics motion_;
};

}  // namespace OrvoUI::DesignSystem
