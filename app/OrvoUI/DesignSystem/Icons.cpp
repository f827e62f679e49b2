/*
 * Maps each icon to the way it is drawn, through one constant table whose rows hold either a code
 * point of the icon font or the file name of an SVG. A lookup by name first turns the raw value
 * into an Icon, then uses that enumerator as the row number, so the table's order matters and is
 * checked while compiling. The methods for QML build on the same lookup and turn its result into a
 * character or a URL. An unknown name comes out as an empty result rather than an error. Nothing
 * here changes at run time.
 */
#include "OrvoUI/DesignSystem/Icons.h"

#include <array>
#include <cstddef>
#include <string>

namespace OrvoUI::DesignSystem {

namespace {

using Model::Icon;

// Drawing needs just the last two fields, which art() copies out. The icon is kept so that the
// check below can compare each row's place with the enum.
struct IconEntry {
    Icon icon;
    // Zero means the icon has no glyph and is drawn from its SVG.
    char32_t codepoint;
    // Points to a string literal, which lives as long as the program, so an IconArt can carry the
    // bare pointer without copying or freeing it.
    const char* svg;
};

// Code points of the Material Icons font; the names it lacks are our own
// SVGs in icons/.
constexpr IconEntry iconTable[] = {
    {Icon::mic, 0xe029, nullptr},
    {Icon::graphicEq, 0xe1b8, nullptr},
    {Icon::stopCircle, 0xef71, nullptr},
    {Icon::pause, 0xe034, nullptr},
    {Icon::bookmarkAdd, 0xe598, nullptr},
    {Icon::inkHighlighter, 0, "ink_highlighter.svg"},
    {Icon::autoAwesome, 0xe65f, nullptr},
    {Icon::lock, 0xe897, nullptr},
    {Icon::cloud, 0xe2bd, nullptr},
    {Icon::taskAlt, 0xe2e6, nullptr},
    {Icon::article, 0xef42, nullptr},
    {Icon::menuBook, 0xea19, nullptr},
    {Icon::group, 0xe7ef, nullptr},
    {Icon::search, 0xe8b6, nullptr},
    {Icon::iosShare, 0xe6b8, nullptr},
    {Icon::pictureInPicture, 0xe911, nullptr},
    {Icon::headphones, 0xf01f, nullptr},
    {Icon::memory, 0xe322, nullptr},
    {Icon::wifiOff, 0xe648, nullptr},
    {Icon::key, 0xe73c, nullptr},
    {Icon::playArrow, 0xe037, nullptr},
    {Icon::replay10, 0xe059, nullptr},
    {Icon::sideNavigation, 0, "side_navigation.svg"},
    {Icon::rightPanelOpen, 0, "right_panel_open.svg"},
    {Icon::home, 0xe88a, nullptr},
    {Icon::recordDot, 0xe837, nullptr},
    {Icon::folderOpen, 0xe2c8, nullptr},
    {Icon::today, 0xe8df, nullptr},
    {Icon::dateRange, 0xe916, nullptr},
    {Icon::star, 0xe838, nullptr},
    {Icon::starOutline, 0xf06f, nullptr},
    {Icon::category, 0xe574, nullptr},
    {Icon::sell, 0xf05b, nullptr},
    {Icon::settings, 0xe8b8, nullptr},
    {Icon::chevronLeft, 0xe5cb, nullptr},
    {Icon::chevronRight, 0xe5cc, nullptr},
    {Icon::expandMore, 0xe5cf, nullptr},
    {Icon::expandLess, 0xe5ce, nullptr},
    {Icon::unfoldMore, 0xe5d7, nullptr},
    {Icon::unfoldLess, 0xe5d6, nullptr},
    {Icon::moreHoriz, 0xe5d3, nullptr},
    {Icon::close, 0xe5cd, nullptr},
    {Icon::cancel, 0xe5c9, nullptr},
    {Icon::add, 0xe145, nullptr},
    {Icon::check, 0xe5ca, nullptr},
    {Icon::checkCircle, 0xe86c, nullptr},
    {Icon::radioUnchecked, 0xe836, nullptr},
    {Icon::addCircle, 0xe147, nullptr},
    {Icon::removeCircle, 0xe15c, nullptr},
    {Icon::dragIndicator, 0xe945, nullptr},
    {Icon::micNone, 0xe02a, nullptr},
    {Icon::micOff, 0xe02b, nullptr},
    {Icon::volumeUp, 0xe050, nullptr},
    {Icon::volumeOff, 0xe04f, nullptr},
    {Icon::stop, 0xe047, nullptr},
    {Icon::bookmark, 0xe866, nullptr},
    {Icon::bookmarks, 0xe98b, nullptr},
    {Icon::contentCopy, 0xe14d, nullptr},
    {Icon::edit, 0xe3c9, nullptr},
    {Icon::addTask, 0xf23a, nullptr},
    {Icon::arrowDownward, 0xe5db, nullptr},
    {Icon::arrowUpward, 0xe5d8, nullptr},
    {Icon::arrowForward, 0xe5c8, nullptr},
    {Icon::pushPin, 0xf10d, nullptr},
    {Icon::refresh, 0xe5d5, nullptr},
    {Icon::topic, 0xf1c8, nullptr},
    {Icon::gavel, 0xe90e, nullptr},
    {Icon::help, 0xe887, nullptr},
    {Icon::delete_, 0xe872, nullptr},
    {Icon::scheduleSend, 0xea0a, nullptr},
    {Icon::summarize, 0xf071, nullptr},
    {Icon::segment, 0xe94b, nullptr},
    {Icon::keyOff, 0xeb84, nullptr},
    {Icon::savings, 0xe2eb, nullptr},
    {Icon::hourglassTop, 0xea5b, nullptr},
    {Icon::calendarToday, 0xe935, nullptr},
    {Icon::forward10, 0xe056, nullptr},
    {Icon::filterAlt, 0xef4f, nullptr},
    {Icon::info, 0xe88e, nullptr},
    {Icon::viewColumn2, 0, "view_column_2.svg"},
    {Icon::history, 0xe889, nullptr},
    {Icon::opacity, 0xe91c, nullptr},
    {Icon::openInFull, 0xf1ce, nullptr},
    {Icon::personAdd, 0xe7fe, nullptr},
    {Icon::merge, 0xeb98, nullptr},
    {Icon::translate, 0xe8e2, nullptr},
    {Icon::visibilityOff, 0xe8f5, nullptr},
    {Icon::description, 0xe873, nullptr},
    {Icon::subject, 0xe8d2, nullptr},
    {Icon::send, 0xe163, nullptr},
    {Icon::viewList, 0xe8ef, nullptr},
    {Icon::viewKanban, 0xeb7f, nullptr},
    {Icon::editSquare, 0, "edit_square.svg"},
    {Icon::noteAdd, 0xe89c, nullptr},
    {Icon::formatListBulleted, 0xe241, nullptr},
    {Icon::download, 0xf090, nullptr},
    {Icon::assignment, 0xe85d, nullptr},
    {Icon::groups, 0xf233, nullptr},
    {Icon::handshake, 0xebcb, nullptr},
    {Icon::lan, 0xeb2f, nullptr},
    {Icon::notes, 0xe26c, nullptr},
    {Icon::accountBalance, 0xe84f, nullptr},
    {Icon::bolt, 0xea0b, nullptr},
    {Icon::science, 0xea4b, nullptr},
    {Icon::title, 0xe264, nullptr},
    {Icon::uploadFile, 0xe9fc, nullptr},
    {Icon::businessCenter, 0xeb3f, nullptr},
    {Icon::code, 0xe86f, nullptr},
    {Icon::verified, 0xef76, nullptr},
    {Icon::pending, 0xef64, nullptr},
    {Icon::doNotDisturb, 0xe644, nullptr},
    {Icon::tune, 0xe429, nullptr},
    {Icon::markdown, 0, "markdown.svg"},
    {Icon::pictureAsPdf, 0xe415, nullptr},
    {Icon::dataObject, 0xead3, nullptr},
    {Icon::subtitles, 0xe048, nullptr},
    {Icon::mail, 0xe158, nullptr},
    {Icon::tag, 0xe9ef, nullptr},
    {Icon::confirmationNumber, 0xe638, nullptr},
    {Icon::save, 0xe161, nullptr},
    {Icon::progressActivity, 0, "progress_activity.svg"},
    {Icon::shield, 0xe9e0, nullptr},
    {Icon::speaker, 0xe32d, nullptr},
    {Icon::block, 0xe14b, nullptr},
    {Icon::palette, 0xe40a, nullptr},
    {Icon::recordVoiceOver, 0xe91f, nullptr},
    {Icon::extensionIcon, 0xe87b, nullptr},
    {Icon::keyboard, 0xe312, nullptr},
    {Icon::hardDrive, 0, "hard_drive.svg"},
    {Icon::cloudUpload, 0xe2c3, nullptr},
    {Icon::powerSettings, 0xe8ac, nullptr},
    {Icon::webAsset, 0xe069, nullptr},
    {Icon::downloading, 0xf001, nullptr},
    {Icon::lightMode, 0xe518, nullptr},
    {Icon::darkMode, 0xe51c, nullptr},
    {Icon::error, 0xe000, nullptr},
    {Icon::schedule, 0xe8b5, nullptr},
    {Icon::folder, 0xe2c7, nullptr},
    {Icon::createNewFolder, 0xe2cc, nullptr},
    {Icon::inbox, 0xe156, nullptr},
    {Icon::allInbox, 0xe97f, nullptr},
    {Icon::lightbulb, 0xe0f0, nullptr},
};

constexpr bool listsEveryIconInOrder() {
    constexpr auto& cases = platform::allCases<Icon>();
    // Compared first, so that the loop can index both lists by the same number without running
    // past the end of the shorter one.
    if (std::size(iconTable) != cases.size()) return false;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (iconTable[i].icon != cases[i]) return false;
        // The two tests are equal when a row has both a glyph and a file, or neither. For mic,
        // 0xe029 with a null svg gives false and true, which differ, so the row passes; 0 with a
        // null svg gives true and true, and is refused.
        if ((iconTable[i].codepoint == 0) == (iconTable[i].svg == nullptr)) return false;
    }
    return true;
}
// Adding, removing or moving an Icon without the same change to the table stops the build here,
// before a wrong picture could be drawn.
static_assert(listsEveryIconInOrder(),
              "the icon table lists every Icon in order, each with a code point or an SVG");

}  // namespace

IconArt Icons::art(Icon icon) {
    // The enumerator's number is the row, with no search and no range check, so Icon's values must
    // count up from 0 in the order of the rows.
    const IconEntry& entry = iconTable[static_cast<std::size_t>(icon)];
    return {entry.codepoint, entry.svg};
}

std::optional<IconArt> Icons::art(const QString& name) {
    const std::string raw = name.toStdString();
    const auto icon = Model::fromRawValue<Icon>(raw);
    // Passed on as no value, so callers can tell an unknown name from a known icon;
    // IconGlyph::setName() warns on it.
    if (!icon) return std::nullopt;
    return art(*icon);
}

QString Icons::svgPath(const IconArt& art) {
    // Without this an icon drawn from the font would yield the bare folder as its path.
    if (!art.svg) return {};
    // For "edit_square.svg" this gives ":/orvo/icons/edit_square.svg", the form Qt's file classes
    // read from the embedded resources.
    return QStringLiteral(":/orvo/icons/") + QString::fromLatin1(art.svg);
}

Icons* Icons::create(QQmlEngine*, QJSEngine*) {
    // The object has no parent and holds no state, so every instance answers alike from the table.
    return new Icons;
}

bool Icons::contains(const QString& name) const {
    // True for glyph and SVG icons alike, so a contained name may still give an empty glyph();
    // svg() is then the one that answers.
    return art(name).has_value();
}

QString Icons::glyph(const QString& name) const {
    const auto found = art(name);
    // A code point of 0 must be caught here, since converting it would give a string of one null
    // character, which is not empty.
    if (!found || found->codepoint == 0) return {};
    return QString::fromUcs4(&found->codepoint, 1);
}

QString Icons::svg(const QString& name) const {
    const auto found = art(name);
    if (!found || !found->svg) return {};
    // The path already starts with ":/", so putting "qrc" before it makes the URL
    // "qrc:/orvo/icons/edit_square.svg" that QML loads, while C++ code reads the path without it.
    return QStringLiteral("qrc") + svgPath(*found);
}

}  // namespace OrvoUI::DesignSystem
