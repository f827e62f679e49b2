/*
 * Carries calls from QML to the plain rules of RootLayout.h: each method turns numbers, maps and
 * sheet values into model types, asks the rule and turns the answer back into something QML can
 * hold. Nothing is stored, so calls may come in any order and the caller passes everything an
 * answer depends on. Enumerations cross as ints by a plain cast, so the numbers on both sides have
 * to agree.
 */
#include "OrvoUI/App/Window/RootRules.h"

#include "OrvoUI/Model/Panel.h"

#include <QVariant>

namespace OrvoUI::App {

namespace {

RootContent contentOf(int content) {
    return static_cast<RootContent>(content);
}

}  // namespace

RootLayoutValue RootRules::derive(qreal width, qreal height, bool overlay, bool hasOverride,
                                  int chosen, const QVariantMap& panelWidths) {
    const Model::SizeClass sizeClass = Model::sizeClass(width);
    const auto stored =
        panelWidths.constFind(QString::fromStdString(Model::key(Model::Panel::sidebar, sizeClass)));
    // Stays empty when the class has no entry or its type cannot become a double, so that
    // RootLayout::derive falls back to its default width instead of taking 0 for a stored one.
    std::optional<double> storedWidth;
    if (stored != panelWidths.constEnd() && stored->canConvert<double>())
        storedWidth = stored->toDouble();
    std::optional<Model::SidebarMode> choice;
    if (hasOverride) choice = static_cast<Model::SidebarMode>(chosen);
    return RootLayoutValue(RootLayout::derive({width, height}, overlay, choice, storedWidth));
}

int RootRules::sizeClassOf(qreal width) {
    return static_cast<int>(Model::sizeClass(width));
}

int RootRules::content(int gate, int screen) {
    return static_cast<int>(rootContent(gate != static_cast<int>(AppEnums::AccountGate::None),
                                        static_cast<Model::Screen::Kind>(screen)));
}

bool RootRules::showsSheet(int content) {
    // Unqualified, the name would find this member, which hides the free function.
    return App::showsSheet(contentOf(content));
}

bool RootRules::showsToast(int content, bool toast, bool sheetOpen, const SheetKind& sheet) {
    // A closed sheet is passed as none, so the value it last held cannot hide the toast.
    return App::showsToast(contentOf(content), toast,
                           sheetOpen ? std::optional(sheet.value()) : std::nullopt);
}

bool RootRules::scrimCloses(const SheetKind& sheet) {
    return App::scrimCloses(sheet.value());
}

qreal RootRules::sheetTopPadding(const SheetKind& sheet) {
    return App::sheetTopPadding(sheet.value().kind).value_or(0);
}

qreal RootRules::sheetRoom(qreal areaHeight, qreal topPadding) {
    return SheetPlacement::room(areaHeight, topPadding);
}

SheetPlacementValue RootRules::placeSheet(qreal areaHeight, qreal topPadding, qreal sheetHeight) {
    return SheetPlacementValue(SheetPlacement::place(areaHeight, topPadding, sheetHeight));
}

int RootRules::screenFade(double madeMilliseconds) {
    return ScreenFade::milliseconds(madeMilliseconds);
}

QString RootRules::screenName(int kind) {
    const auto name = accessibilityName(static_cast<Model::Screen::Kind>(kind));
    // A string_view need not end in a NUL, so its size goes along.
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString RootRules::screenTitle(int kind) {
    const auto title = App::screenTitle(static_cast<Model::Screen::Kind>(kind));
    return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
}

QString RootRules::sheetName(const SheetKind& sheet) {
    const auto name = App::sheetName(sheet.value().kind);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace OrvoUI::App
