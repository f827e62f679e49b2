#pragma once
// The keys that move a long list's current row further than the arrows do
// (Home, End, Page Up, Page Down, Ctrl+Home, Ctrl+End): one table of
// presses and where each leaves the current row, which the tests of every
// list screen run over their own list of many rows of one height. After
// each case the current row lies wholly in view and the keys are where the
// arrows leave them: on the list or inside its current row.

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace OrvoUI::Screens::ListKeysTable {

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Where a case leaves the current row: `pages` pages and `rows` rows on
// from the first row the keys stop on, from the row after it where each
// case starts (the first may stand apart from the rows under it), or from
// the last row.
enum class From { first, start, last };

struct Case {
    const char* what;
    std::vector<Press> presses;
    From from;
    int pages;
    int rows = 0;
};

inline const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"End", {{Qt::Key_End}}, From::last, 0},
        {"End, Home", {{Qt::Key_End}, {Qt::Key_Home}}, From::first, 0},
        {"Ctrl+End", {{Qt::Key_End, Qt::ControlModifier}}, From::last, 0},
        {"End, Ctrl+Home", {{Qt::Key_End}, {Qt::Key_Home, Qt::ControlModifier}}, From::first, 0},
        {"Page Down", {{Qt::Key_PageDown}}, From::start, 1},
        {"Page Down twice", {{Qt::Key_PageDown}, {Qt::Key_PageDown}}, From::start, 2},
        {"Page Down, Page Up", {{Qt::Key_PageDown}, {Qt::Key_PageUp}}, From::start, 0},
        {"Page Down twice, Page Up",
         {{Qt::Key_PageDown}, {Qt::Key_PageDown}, {Qt::Key_PageUp}},
         From::start,
         1},
        {"End, Page Up", {{Qt::Key_End}, {Qt::Key_PageUp}}, From::last, -1},
        {"End, Page Down stays at the end", {{Qt::Key_End}, {Qt::Key_PageDown}}, From::last, 0},
        {"Page Down, Page Up twice stays at the top",
         {{Qt::Key_PageDown}, {Qt::Key_PageUp}, {Qt::Key_PageUp}},
         From::first,
         0},
        // The arrows go on from the row the keys reached.
        {"End, Up", {{Qt::Key_End}, {Qt::Key_Up}}, From::last, 0, -1},
        {"Page Down, Down", {{Qt::Key_PageDown}, {Qt::Key_Down}}, From::start, 1, 1},
    };
    return table;
}

struct List {
    // The ListView.
    QQuickItem* view = nullptr;
    // The first row the keys stop on (a list may start with a title that is
    // no stop).
    int first = 0;
    // A key pressed on the window, and what follows it settled.
    std::function<void(Qt::Key, Qt::KeyboardModifiers)> press;
    std::function<void()> settle;
};

// A list of a rig whose QML harness presses the keys and settles (and
// draws, so that the view has laid its rows out).
template <class Harness>
List harnessList(QQuickItem* view, Harness& harness, int first = 0) {
    return {
        view, first,
        [&harness](Qt::Key key, Qt::KeyboardModifiers modifiers) { harness.key(key, modifiers); },
        [&harness] {
            harness.settle();
            harness.grab();
        }};
}

inline QQuickItem* itemAt(QQuickItem* view, int index) {
    QQuickItem* found = nullptr;
    QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                              Q_ARG(int, index));
    return found;
}

inline int current(QQuickItem* view) {
    return view->property("currentIndex").toInt();
}

// Runs every case from the row after the first, the list scrolled to its
// top and holding the keys.
inline void expectListKeys(const List& list) {
    QQuickItem* view = list.view;
    ASSERT_NE(view, nullptr);
    const int count = view->property("count").toInt();
    const int last = count - 1;
    const int start = list.first + 1;
    const auto reset = [&] {
        QMetaObject::invokeMethod(view, "positionViewAtBeginning");
        view->setProperty("currentIndex", start);
        view->forceActiveFocus();
        list.settle();
    };
    reset();
    QQuickItem* row = itemAt(view, start);
    ASSERT_NE(row, nullptr);
    ASSERT_GT(row->height(), 0);
    // A page is as many rows as the view is high.
    const int page = static_cast<int>(std::floor(view->height() / row->height()));
    ASSERT_GE(page, 2) << "the fixture's view holds too few rows";
    ASSERT_GT(last - list.first, 3 * page) << "the fixture's list is too short";

    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        reset();
        ASSERT_EQ(current(view), start);
        for (const Press& p : c.presses) list.press(p.key, p.modifiers);
        list.settle();
        const int from = c.from == From::first ? list.first : c.from == From::start ? start : last;
        const int wanted = std::clamp(from + c.pages * page + c.rows, list.first, last);
        EXPECT_EQ(current(view), wanted);

        QQuickItem* shown = itemAt(view, current(view));
        ASSERT_NE(shown, nullptr);
        const double top = view->property("contentY").toDouble();
        EXPECT_GE(shown->y(), top - 0.5) << "the current row starts above the view";
        EXPECT_LE(shown->y() + shown->height(), top + view->height() + 0.5)
            << "the current row ends below the view";

        QQuickItem* focused = view->window()->activeFocusItem();
        EXPECT_TRUE(focused == view || focused == shown || shown->isAncestorOf(focused))
            << "the keys left the list's current row";
    }
}

}  // namespace OrvoUI::Screens::ListKeysTable
