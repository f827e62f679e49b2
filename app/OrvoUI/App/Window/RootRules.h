#pragma once
// The root view's rules as QML reads them (`RootRules`, a singleton of
// Orvo.App) over the plain ones of RootLayout.h: the frame's layout for a
// window size as a `rootLayout` value, what fills the window, which layers
// show, where a sheet sits, the names screens and sheets are registered and
// identified by, and the edges a press resizes.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/NavigationValues.h"
#include "OrvoUI/App/Window/RootLayout.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace OrvoUI::App {

class RootLayoutValue {
    Q_GADGET
    QML_VALUE_TYPE(rootLayout)
    Q_PROPERTY(OrvoUI::App::AppEnums::SizeClass sizeClass READ sizeClass CONSTANT)
    Q_PROPERTY(bool floats READ floats CONSTANT)  // xs and s, where the sidebar floats
    Q_PROPERTY(OrvoUI::App::AppEnums::SidebarMode mode READ mode CONSTANT)
    Q_PROPERTY(bool docked READ docked CONSTANT)
    Q_PROPERTY(bool full READ full CONSTANT)
    Q_PROPERTY(qreal sidebarWidth READ sidebarWidth CONSTANT)
    Q_PROPERTY(qreal contentWidth READ contentWidth CONSTANT)
    Q_PROPERTY(bool floatingSidebar READ floatingSidebar CONSTANT)
    Q_PROPERTY(bool controlGroup READ controlGroup CONSTANT)
    Q_PROPERTY(qreal toolbarInset READ toolbarInset CONSTANT)
    Q_PROPERTY(qreal stripHeight READ stripHeight CONSTANT)

  public:
    RootLayoutValue() = default;
    explicit RootLayoutValue(const RootLayout& layout) : value_(layout) {}

    const RootLayout& value() const { return value_; }
    AppEnums::SizeClass sizeClass() const {
        return convertEnum<AppEnums::SizeClass>(value_.context.sizeClass);
    }
    bool floats() const { return value_.context.atMostS(); }
    AppEnums::SidebarMode mode() const { return convertEnum<AppEnums::SidebarMode>(value_.mode); }
    bool docked() const { return value_.mode != Model::SidebarMode::hidden; }
    bool full() const { return value_.mode == Model::SidebarMode::full; }
    qreal sidebarWidth() const { return value_.sidebarWidth; }
    qreal contentWidth() const { return value_.context.contentWidth; }
    bool floatingSidebar() const { return value_.floatingSidebar; }
    bool controlGroup() const { return value_.controlGroup; }
    qreal toolbarInset() const { return value_.toolbarInset; }
    qreal stripHeight() const { return value_.stripHeight; }

    bool operator==(const RootLayoutValue& other) const {
        return value_.context == other.value_.context && value_.mode == other.value_.mode &&
               value_.sidebarWidth == other.value_.sidebarWidth &&
               value_.floatingSidebar == other.value_.floatingSidebar;
    }

  private:
    RootLayout value_;
};

// Where a sheet stands in a short window (`SheetPlacement`).
class SheetPlacementValue {
    Q_GADGET
    QML_VALUE_TYPE(sheetPlacement)
    Q_PROPERTY(qreal top READ top CONSTANT)
    Q_PROPERTY(qreal frameHeight READ frameHeight CONSTANT)
    Q_PROPERTY(bool scrolls READ scrolls CONSTANT)

  public:
    SheetPlacementValue() = default;
    explicit SheetPlacementValue(const SheetPlacement& placement) : value_(placement) {}

    qreal top() const { return value_.top; }
    qreal frameHeight() const { return value_.frameHeight; }
    bool scrolls() const { return value_.scrolls; }

    bool operator==(const SheetPlacementValue& other) const {
        return value_.top == other.value_.top && value_.frameHeight == other.value_.frameHeight &&
               value_.scrolls == other.value_.scrolls;
    }

  private:
    SheetPlacement value_;
};

class RootRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal controlGroupWidth READ controlGroupWidth CONSTANT)
    Q_PROPERTY(qreal controlGroupHeight READ controlGroupHeight CONSTANT)
    Q_PROPERTY(qreal minimumWidth READ minimumWidth CONSTANT)
    Q_PROPERTY(qreal minimumHeight READ minimumHeight CONSTANT)

  public:
    // What fills the window.
    enum Content { Gate, Settings, Onboarding, Frame };
    Q_ENUM(Content)

    using QObject::QObject;

    static qreal controlGroupWidth() { return RootLayout::controlGroupWidth; }
    static qreal controlGroupHeight() { return RootLayout::controlGroupHeight; }
    static qreal minimumWidth() { return RootLayout::minimumWidth; }
    static qreal minimumHeight() { return RootLayout::minimumHeight; }

    // Enumerations are taken as their numbers (`chosen` an
    // `AppEnums.SidebarMode`, `kind` an `AppEnums.Screen` or `.Sheet`).
    // `panelWidths` is the layout area's map; the sidebar's width is looked
    // up under the derived class's key.
    Q_INVOKABLE static OrvoUI::App::RootLayoutValue derive(qreal width, qreal height, bool overlay,
                                                           bool hasOverride, int chosen,
                                                           const QVariantMap& panelWidths);
    // The `AppEnums.SizeClass` of a window width.
    Q_INVOKABLE static int sizeClassOf(qreal width);
    // A `Content`, from an `AppEnums.AccountGate` and an `AppEnums.Screen`.
    Q_INVOKABLE static int content(int gate, int screen);
    Q_INVOKABLE static bool showsSheet(int content);
    // `sheet` counts only while `sheetOpen`.
    Q_INVOKABLE static bool showsToast(int content, bool toast, bool sheetOpen,
                                       const OrvoUI::App::SheetKind& sheet);
    Q_INVOKABLE static bool scrimCloses(const OrvoUI::App::SheetKind& sheet);
    // 0 for the sheets that place themselves.
    Q_INVOKABLE static qreal sheetTopPadding(const OrvoUI::App::SheetKind& sheet);
    // `SheetPlacement::room` and `::place`.
    Q_INVOKABLE static qreal sheetRoom(qreal areaHeight, qreal topPadding);
    Q_INVOKABLE static OrvoUI::App::SheetPlacementValue placeSheet(qreal areaHeight,
                                                                   qreal topPadding,
                                                                   qreal sheetHeight);
    Q_INVOKABLE static QString screenName(int kind);
    // What a screen's panel is announced by (`screenTitle` in RootLayout.h).
    Q_INVOKABLE static QString screenTitle(int kind);
    // The fade of a screen made in `madeMilliseconds` (ScreenFade).
    Q_INVOKABLE static int screenFade(double madeMilliseconds);
    Q_INVOKABLE static QString sheetName(const OrvoUI::App::SheetKind& sheet);
};

}  // namespace OrvoUI::App
