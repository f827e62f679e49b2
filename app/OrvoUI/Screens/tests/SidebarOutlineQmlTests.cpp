// The sidebar's library outline in the sidebar on an offscreen window over
// the bridge and the kit's fakes: the entries' identifiers and spoken
// names, the empty state, the workspace menu from the keyboard, drops on an
// entry's meetings with the landing gap, drops on the entries' heads, the
// spring-loaded opening on the view executor's virtual time, the lit look
// under reduce motion, and renders (written for looking at when
// ORVO_SIDEBAR_RENDERS names a folder).

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

QByteArray outlineSidebarScene(const char* mode) {
    return QByteArray(R"(
        import QtQuick
        import Orvo.App
        import Orvo.Screens
        Rectangle {
            width: 240; height: 760
            color: "white"
            RootPresenter {
                id: windowPresenter
                bridge: AppBridge
            }
            SidebarView {
                presenter: windowPresenter.sidebar
                height: parent.height
                mode: )") +
           mode + R"(
                meetingsSection: "qrc:/Orvo/Screens/Sidebar/SidebarMeetingsSection.qml"
                foldersSection: "qrc:/Orvo/Screens/Sidebar/SidebarFoldersSection.qml"
            }
        })";
}

// A sidebar whose mode and meetings section the test sets, the sections
// loaded from their files as the app's routes name them.
const char* outlineSwitchingScene = R"(
    import QtQuick
    import Orvo.App
    Rectangle {
        id: scene
        width: 240; height: 760
        color: "white"
        property bool railed: false
        property url meetingsFile
        readonly property RootPresenter windowPresenter: RootPresenter {
            bridge: AppBridge
        }
        SidebarView {
            presenter: scene.windowPresenter.sidebar
            height: parent.height
            mode: scene.railed ? AppEnums.SidebarMode.Rail : AppEnums.SidebarMode.Full
            meetingsSection: scene.meetingsFile
            foldersSection: "qrc:/Orvo/Screens/Sidebar/SidebarFoldersSection.qml"
        }
    })";

Model::Meeting outlineRowMeeting(std::string id, std::optional<std::string> folder) {
    Model::Meeting m;
    m.id = id;
    m.title = "Meeting " + id;
    m.when = "Today, 10:00";
    m.folderID = std::move(folder);
    return m;
}

enum class OutlineSeed {
    // Design (f1) with d1 to d3, Sales (f2) with s1, u1 in no workspace.
    counts,
    // Design (f1) with m1 to m5, Sales (f2) with s1.
    fiveInDesign,
    // u1 alone, no workspace.
    noWorkspace,
    // Ten thousand meetings in no workspace, Design (f1) and Sales (f2) empty.
    tenThousand,
};

struct OutlineScene {
    explicit OutlineScene(OutlineSeed seed, DesignSystem::EnvironmentOverrides environment = {},
                          const char* mode = "AppEnums.SidebarMode.Full")
        : OutlineScene(seed, environment, outlineSidebarScene(mode)) {}
    OutlineScene(OutlineSeed seed, DesignSystem::EnvironmentOverrides environment,
                 const QByteArray& qml) {
        if (seed != OutlineSeed::noWorkspace) {
            testing.store->addFolder(
                Model::MeetingFolder{"f1", "Design", std::nullopt, std::nullopt, 0});
            testing.store->addFolder(
                Model::MeetingFolder{"f2", "Sales", std::nullopt, std::nullopt, 1});
        }
        switch (seed) {
            case OutlineSeed::counts:
                for (const char* id : {"d1", "d2", "d3"})
                    testing.store->addMeeting(outlineRowMeeting(id, "f1"));
                testing.store->addMeeting(outlineRowMeeting("s1", "f2"));
                testing.store->addMeeting(outlineRowMeeting("u1", std::nullopt));
                break;
            case OutlineSeed::fiveInDesign:
                for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
                    testing.store->addMeeting(outlineRowMeeting(id, "f1"));
                testing.store->addMeeting(outlineRowMeeting("s1", "f2"));
                break;
            case OutlineSeed::noWorkspace:
                testing.store->addMeeting(outlineRowMeeting("u1", std::nullopt));
                break;
            case OutlineSeed::tenThousand:
                for (int i = 0; i < 10000; ++i)
                    testing.store->addMeeting(
                        outlineRowMeeting("n" + std::to_string(i), std::nullopt));
                break;
        }
        Staging::set(layoutOf(*testing).sizeClass, Model::SizeClass::l);
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(qml);
        settle();
    }

    void settle() {
        testing.executor.drain();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) { return harness.findItem(name); }
    bool shows(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    QString name(const QString& objectName) {
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(item(objectName));
        return spoken ? spoken->text(QAccessible::Name) : QString("<none>");
    }
    // The head row whose main button has this identifier.
    QQuickItem* head(const QString& navigationID) {
        QQuickItem* button = item(navigationID);
        return button ? button->parentItem() : nullptr;
    }
    QPoint centreOf(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }

    // At the target's centre as it is drawn before the drag: the gap the
    // drag opens moves rows, not the pointer.
    void dragEnter(QQuickItem* target, QMimeData* data) { dragEnterAt(centreOf(target), data); }
    void dragEnterAt(QPoint at, QMimeData* data) {
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &enter);
        dragMoveTo(at, data);
    }
    void dragMoveTo(QPoint at, QMimeData* data) {
        QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &move);
        settle();
    }
    void dragLeave() {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(harness.window(), &leave);
        settle();
    }
    void dropOn(QQuickItem* target, QMimeData* data) { dropAt(centreOf(target), data); }
    void dropAt(QPoint at, QMimeData* data) {
        dragEnterAt(at, data);
        dropHere(at, data);
    }
    // Where the drag has come to.
    void dropHere(QPoint at, QMimeData* data) {
        QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(harness.window(), &drop);
        settle();
    }
    void render(const std::string& file) {
        const char* folder = std::getenv("ORVO_SIDEBAR_RENDERS");
        if (!folder) return;
        QDir().mkpath(QString::fromLocal8Bit(folder));
        harness.grab().save(QString::fromLocal8Bit(folder) + "/outline-" +
                            QString::fromStdString(file) + ".png");
    }
    std::vector<std::string> designOrder() {
        std::vector<std::string> ids;
        for (const Model::Meeting& m :
             workspacesOf(*testing).sidebarMeetings(Model::FolderScope::folder("f1")))
            ids.push_back(m.id);
        return ids;
    }

    AppModelTesting testing;
    Testing::QmlHarness harness;
    App::AppBridge bridge{testing.model};
    QObject* root = nullptr;
};

DesignSystem::EnvironmentOverrides outlineDark() {
    DesignSystem::EnvironmentOverrides overrides;
    overrides.colorScheme = DesignSystem::ColorScheme::dark;
    // Drawn at rest, never halfway through a fade.
    overrides.staticMotion = true;
    return overrides;
}

DesignSystem::EnvironmentOverrides outlineStill() {
    DesignSystem::EnvironmentOverrides overrides;
    overrides.staticMotion = true;
    return overrides;
}

int outlineItemsNamed(QQuickItem* root, const QString& name) {
    int count = root->objectName() == name ? 1 : 0;
    for (QQuickItem* child : root->childItems()) count += outlineItemsNamed(child, name);
    return count;
}

// The list's delegate that holds this meeting row's button.
QQuickItem* outlineDelegateOf(QQuickItem* button) {
    QQuickItem* item = button;
    while (item && !item->property("gapOffset").isValid()) item = item->parentItem();
    return item;
}

// The identifiers of the meeting rows made under `root`, in the order of
// the item tree (the order Tab takes).
void outlineMeetingRows(QQuickItem* root, QStringList& out) {
    if (root->objectName().startsWith("sidebar.meeting.")) out.append(root->objectName());
    for (QQuickItem* child : root->childItems()) outlineMeetingRows(child, out);
}
QStringList outlineMeetingRows(OutlineScene& scene) {
    QStringList out;
    outlineMeetingRows(scene.harness.window()->contentItem(), out);
    return out;
}

// The text item under `root` that shows `text`.
QQuickItem* outlineText(QQuickItem* root, const QString& text) {
    if (!root) return nullptr;
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("QQuickText") && child->property("text").toString() == text)
            return child;
        if (QQuickItem* found = outlineText(child, text)) return found;
    }
    return nullptr;
}

std::unique_ptr<QMimeData> plainTextDrag(const QString& text) {
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

TEST(SidebarOutlineQml, EntriesCarryTheirIdentifiersAndSpeakTheirCounts) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                    [](Model::SidebarOutlineState& o) { o.expandedFolderIDs = {"f1"}; });
    scene.settle();
    for (const char* id :
         {"sidebar.meetings", "sidebar.meetingsDisclosure", "sidebar.library.all",
          "sidebar.foldersDisclosure", "sidebar.folders.new", "sidebar.library.folder.f1",
          "sidebar.folderDisclosure.f1", "sidebar.library.folder.f2",
          "sidebar.meetingChildren.unfiled", "sidebar.meetingChildren.f1", "sidebar.meeting.u1",
          "sidebar.meeting.d2"}) {
        EXPECT_TRUE(scene.shows(id)) << id;
    }
    // Sales is closed: its meetings are not made.
    EXPECT_EQ(scene.item("sidebar.meeting.s1"), nullptr);
    EXPECT_EQ(scene.name("sidebar.library.folder.f1"), "Design, 3 meetings");
    EXPECT_EQ(scene.name("sidebar.library.folder.f2"), "Sales, 1 meeting");
    EXPECT_EQ(scene.name("sidebar.meetings"), "Meetings, 5 meetings");
    EXPECT_EQ(scene.name("sidebar.library.all"), "All meetings, 5 meetings");
    EXPECT_EQ(scene.name("sidebar.folderDisclosure.f1"), "Design list");
    EXPECT_EQ(scene.name("sidebar.meeting.d2"), "Meeting d2");
    QAccessibleInterface* disclosure =
        QAccessible::queryAccessibleInterface(scene.item("sidebar.folderDisclosure.f2"));
    ASSERT_NE(disclosure, nullptr);
    EXPECT_EQ(disclosure->text(QAccessible::Description), "Collapsed");

    workspacesOf(*scene.testing).moveMeeting("s1", std::nullopt);
    scene.settle();
    EXPECT_EQ(scene.name("sidebar.library.folder.f2"), "Sales, 0 meetings");
    EXPECT_EQ(scene.name("sidebar.meetings"), "Meetings, 5 meetings");
    // Only one control per identifier: the plain Meetings row is not made.
    const int meetingsRows =
        outlineItemsNamed(scene.harness.window()->contentItem(), "sidebar.meetings");
    EXPECT_EQ(meetingsRows, 1);
    scene.render("open-light");
}

// A right-to-left workspace name or meeting title starts beside its glyph,
// as every other does, rather than at the side its direction would pick.
TEST(SidebarOutlineQml, RightToLeftNamesStartBesideTheirGlyph) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    const QString folder = QString::fromUtf8("التصميم");
    const QString title = QString::fromUtf8("اجتماع التخطيط Sprint 14");
    scene.testing.store->renameFolder("f1", folder.toStdString());
    scene.testing.store->setTitle("d1", title.toStdString());
    Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                    [](Model::SidebarOutlineState& o) { o.expandedFolderIDs = {"f1"}; });
    scene.settle();
    const struct {
        const char* row;
        QString text;
    } cases[] = {{"sidebar.library.folder.f1", folder}, {"sidebar.meeting.d1", title}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        QQuickItem* row = scene.item(c.row);
        ASSERT_NE(row, nullptr);
        QQuickItem* text = outlineText(row->parentItem(), c.text);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
    }
}

TEST(SidebarOutlineQml, WithoutWorkspacesOnlyTheHeaderAndCreateAWorkspaceShow) {
    OutlineScene scene(OutlineSeed::noWorkspace);
    ASSERT_NE(scene.root, nullptr);
    auto* section =
        scene.item("sidebar.foldersDisclosure")->parentItem()->parentItem()->parentItem();
    ASSERT_NE(section, nullptr);
    auto* create = section->property("createButton").value<QQuickItem*>();
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(create)->text(QAccessible::Name),
              "Create a workspace");
    EXPECT_EQ(section->property("entries").value<QQuickItem*>()->property("count").toInt(), 0);
    create->forceActiveFocus();
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    EXPECT_EQ(navigationOf(*scene.testing).sheet.get(), Model::SheetKind::newFolder(std::nullopt));

    Staging::set(navigationOf(*scene.testing).sheet, std::nullopt);
    scene.harness.click(scene.item("sidebar.foldersDisclosure"));
    scene.settle();
    EXPECT_FALSE(workspacesOf(*scene.testing).sidebarOutline.get().foldersExpanded);
    EXPECT_FALSE(create->isVisible());
    EXPECT_TRUE(scene.shows("sidebar.folders.new"));
}

// The texts of a menu's entries in order, `mark` after each whose `flag`
// property reads `flagged`.
QStringList outlineEntryTexts(QObject* menu, const char* flag, bool flagged, const QString& mark) {
    QStringList texts;
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, i));
        if (!entry || entry->property("text").toString().isEmpty()) continue;
        texts.append(entry->property("text").toString() +
                     (entry->property(flag).toBool() == flagged ? mark : QString()));
    }
    return texts;
}

// The entries of the open workspace menu of `navigationID`'s row, as text
// with "-" for a disabled one.
QStringList outlineMenuEntries(OutlineScene& scene, const QString& navigationID) {
    QQuickItem* button = scene.item(navigationID);
    button->forceActiveFocus();
    scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    scene.settle();
    QStringList entries;
    for (QObject* child : button->parentItem()->findChildren<QObject*>()) {
        if (!child->inherits("QQuickMenu") || !child->property("visible").toBool()) continue;
        entries += outlineEntryTexts(child, "enabled", false, QStringLiteral("-"));
        QMetaObject::invokeMethod(child, "close");
    }
    scene.settle();
    return entries;
}

TEST(SidebarOutlineQml, TheWorkspaceMenuMovesOnlyWhereTheWorkspaceCanGo) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    EXPECT_EQ(
        outlineMenuEntries(scene, "sidebar.library.folder.f1"),
        (QStringList{"Ask across this workspace", "Rename…", "Move Up-", "Move Down", "Delete…"}));
    EXPECT_EQ(
        outlineMenuEntries(scene, "sidebar.library.folder.f2"),
        (QStringList{"Ask across this workspace", "Rename…", "Move Up", "Move Down-", "Delete…"}));
    workspacesOf(*scene.testing).deleteFolder("f2");
    scene.settle();
    EXPECT_EQ(
        outlineMenuEntries(scene, "sidebar.library.folder.f1"),
        (QStringList{"Ask across this workspace", "Rename…", "Move Up-", "Move Down-", "Delete…"}));
}

TEST(SidebarOutlineQml, ADragOverARowOpensTheGapAndTheDropStoresTheOrder) {
    OutlineScene scene(OutlineSeed::fiveInDesign, outlineStill());
    ASSERT_NE(scene.root, nullptr);
    Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                    [](Model::SidebarOutlineState& o) { o.expandedFolderIDs = {"f1"}; });
    scene.settle();
    QQuickItem* list = scene.item("sidebar.meetingChildren.f1");
    ASSERT_NE(list, nullptr);
    const qreal height = list->height();
    const auto offsets = [&] {
        std::vector<double> out;
        for (const char* id : {"m1", "m2", "m3", "m4", "m5"})
            out.push_back(outlineDelegateOf(scene.item(QString("sidebar.meeting.") + id))
                              ->property("gapOffset")
                              .toDouble());
        return out;
    };

    const auto third = App::meetingDragData("m3");
    QQuickItem* first = scene.item("sidebar.meeting.m1");
    const QPoint onFirst = scene.centreOf(first);
    scene.dragEnter(first, third.get());
    EXPECT_EQ(offsets(), (std::vector<double>{28, 28, 28, 28, 28}));
    EXPECT_EQ(list->height(), height + 28);
    scene.render("drag-gap-light");
    scene.dropAt(onFirst, third.get());
    EXPECT_EQ(scene.designOrder(), (std::vector<std::string>{"m3", "m1", "m2", "m4", "m5"}));
    EXPECT_EQ(offsets(), (std::vector<double>{0, 0, 0, 0, 0}));
    EXPECT_EQ(list->height(), height);

    // The end zone puts it last; its own row changes nothing.
    QQuickItem* end = list->property("endZone").value<QQuickItem*>();
    const auto second = App::meetingDragData("m1");
    scene.dropOn(end, second.get());
    EXPECT_EQ(scene.designOrder(), (std::vector<std::string>{"m3", "m2", "m4", "m5", "m1"}));
    scene.dropOn(scene.item("sidebar.meeting.m4"), App::meetingDragData("m4").get());
    EXPECT_EQ(scene.designOrder(), (std::vector<std::string>{"m3", "m2", "m4", "m5", "m1"}));
    EXPECT_FALSE(toastsOf(*scene.testing).toast().has_value());

    // From another workspace, before the second row: filed with one toast.
    scene.dropOn(scene.item("sidebar.meeting.m2"), App::meetingDragData("s1").get());
    EXPECT_EQ(scene.designOrder(), (std::vector<std::string>{"m3", "s1", "m2", "m4", "m5", "m1"}));
    EXPECT_EQ(toastsOf(*scene.testing).toast(), "Moved to “Design”");
    EXPECT_EQ(scene.name("sidebar.library.folder.f2"), "Sales, 0 meetings");

    // Text dragged in from another program moves nothing.
    toastsOf(*scene.testing).dismissToast(false);
    const auto plain = plainTextDrag("orvo-meeting:m5");
    scene.dropOn(first, plain.get());
    EXPECT_EQ(scene.designOrder(), (std::vector<std::string>{"m3", "s1", "m2", "m4", "m5", "m1"}));
    EXPECT_FALSE(toastsOf(*scene.testing).toast().has_value());
    EXPECT_EQ(list->height(), height + 28);  // s1 is one more row
}

// A row dragged through its list, the pointer moving in small steps as a
// hand does: the gap opens under the pointer, with no row drawn there, and
// the drop puts the meeting in it, going down as well as up.
TEST(SidebarOutlineQml, ADraggedRowLandsInTheGapUnderThePointerGoingUpOrDown) {
    const struct {
        const char* what;
        int from;  // the rows, 0 for m1
        int to;
        std::vector<double> offsets;
        std::vector<std::string> order;
    } cases[] = {
        {"down two rows", 0, 2, {0, 0, 28, 28, 28}, {"m2", "m1", "m3", "m4", "m5"}},
        {"down to the last row", 0, 4, {0, 0, 0, 0, 28}, {"m2", "m3", "m4", "m1", "m5"}},
        {"up two rows", 4, 2, {0, 0, 28, 28, 28}, {"m1", "m2", "m5", "m3", "m4"}},
        {"up to the first row", 3, 0, {28, 28, 28, 28, 28}, {"m4", "m1", "m2", "m3", "m5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OutlineScene scene(OutlineSeed::fiveInDesign, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                        [](Model::SidebarOutlineState& o) { o.expandedFolderIDs = {"f1"}; });
        scene.settle();
        std::vector<QQuickItem*> rows;
        std::vector<QPoint> places;
        for (const char* id : {"m1", "m2", "m3", "m4", "m5"}) {
            rows.push_back(scene.item(QString("sidebar.meeting.") + id));
            ASSERT_NE(rows.back(), nullptr);
            places.push_back(scene.centreOf(rows.back()));
        }
        const auto dragged = App::meetingDragData("m" + std::to_string(c.from + 1));
        QPoint at = places[c.from];
        scene.dragEnterAt(at, dragged.get());
        const int step = places[c.to].y() > at.y() ? 3 : -3;
        while (at.y() != places[c.to].y()) {
            at.setY(step > 0 ? std::min(at.y() + step, places[c.to].y())
                             : std::max(at.y() + step, places[c.to].y()));
            scene.dragMoveTo(at, dragged.get());
        }
        std::vector<double> offsets;
        for (QQuickItem* row : rows) {
            offsets.push_back(outlineDelegateOf(row)->property("gapOffset").toDouble());
            const QRectF drawn = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            EXPECT_FALSE(drawn.contains(at))
                << row->objectName().toStdString() << " is drawn under the pointer";
        }
        EXPECT_EQ(offsets, c.offsets);
        scene.dropHere(at, dragged.get());
        EXPECT_EQ(scene.designOrder(), c.order);
    }
}

TEST(SidebarOutlineQml, ARestingDragOpensAClosedEntryAfterItsDelayOnly) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    const auto drag = App::meetingDragData("u1");
    QQuickItem* design = scene.head("sidebar.library.folder.f1");
    QQuickItem* sales = scene.head("sidebar.library.folder.f2");
    ASSERT_NE(design, nullptr);
    const auto open = [&](const char* id) {
        return workspacesOf(*scene.testing).sidebarOutline.get().expandedFolderIDs.contains(id);
    };

    scene.dragEnter(design, drag.get());
    EXPECT_TRUE(design->property("targeted").toBool());
    scene.harness.executor().advance(0.44);
    scene.settle();
    EXPECT_FALSE(open("f1"));
    scene.harness.executor().advance(0.01);
    scene.settle();
    EXPECT_TRUE(open("f1"));
    scene.render("spring-open-light");
    scene.dragLeave();

    // Leaving after 0.3 s opens nothing, even once the time has passed.
    scene.dragEnter(sales, drag.get());
    scene.harness.executor().advance(0.3);
    scene.dragLeave();
    EXPECT_FALSE(sales->property("targeted").toBool());
    scene.harness.executor().advance(1);
    scene.settle();
    EXPECT_FALSE(open("f2"));

    // An open entry stays open.
    scene.dragEnter(scene.head("sidebar.library.folder.f1"), drag.get());
    scene.harness.executor().advance(1);
    scene.dragLeave();
    EXPECT_TRUE(open("f1"));
}

TEST(SidebarOutlineQml, TheClosedSectionsOpenFromADragAndMeetingsUnfilesADrop) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    Staging::update(workspacesOf(*scene.testing).sidebarOutline, [](Model::SidebarOutlineState& o) {
        o.meetingsExpanded = false;
        o.foldersExpanded = false;
    });
    scene.settle();
    EXPECT_EQ(scene.item("sidebar.library.folder.f1"), nullptr);
    EXPECT_EQ(scene.item("sidebar.meetingChildren.unfiled"), nullptr);
    scene.render("closed-light");

    // Entering the Workspaces header opens the section at once.
    QQuickItem* header = scene.item("sidebar.foldersDisclosure")->parentItem()->parentItem();
    scene.dragEnter(header, App::meetingDragData("d1").get());
    EXPECT_TRUE(workspacesOf(*scene.testing).sidebarOutline.get().foldersExpanded);
    EXPECT_TRUE(scene.shows("sidebar.library.folder.f1"));
    scene.dragLeave();

    scene.dropOn(scene.head("sidebar.meetings"), App::meetingDragData("d1").get());
    EXPECT_EQ(scene.testing.store->meeting("d1")->folderID, std::nullopt);
    EXPECT_EQ(toastsOf(*scene.testing).toast(), "Moved to Unfiled");
    EXPECT_TRUE(workspacesOf(*scene.testing).sidebarOutline.get().meetingsExpanded);
    EXPECT_TRUE(scene.shows("sidebar.meeting.d1"));

    // Plain text changes nothing.
    toastsOf(*scene.testing).dismissToast(false);
    scene.dropOn(scene.head("sidebar.meetings"), plainTextDrag("orvo-meeting:s1").get());
    EXPECT_EQ(scene.testing.store->meeting("s1")->folderID, "f2");
    EXPECT_FALSE(toastsOf(*scene.testing).toast().has_value());
}

TEST(SidebarOutlineQml, UnderReduceMotionTargetingLightsTheRowAtOnceWithoutGrowing) {
    DesignSystem::EnvironmentOverrides reduce;
    reduce.reduceMotion = true;
    OutlineScene scene(OutlineSeed::counts, reduce);
    ASSERT_NE(scene.root, nullptr);
    QQuickItem* design = scene.head("sidebar.library.folder.f1");
    auto* fill = design->property("fill").value<QQuickItem*>();
    auto* border = design->property("border").value<QQuickItem*>();
    auto* glyph = design->property("glyph").value<QQuickItem*>();
    const QColor idle = fill->property("color").value<QColor>();
    scene.dragEnter(design, App::meetingDragData("u1").get());
    EXPECT_EQ(border->opacity(), 1);
    EXPECT_NE(fill->property("color").value<QColor>(), idle);
    EXPECT_EQ(design->scale(), 1);
    EXPECT_EQ(glyph->scale(), 1);
    scene.dragLeave();
    EXPECT_EQ(border->opacity(), 0);
    EXPECT_EQ(fill->property("color").value<QColor>(), idle);
}

TEST(SidebarOutlineQml, MeetingRowsTakeTabReturnAndOpenTheirMeeting) {
    OutlineScene scene(OutlineSeed::counts);
    ASSERT_NE(scene.root, nullptr);
    QQuickItem* row = scene.item("sidebar.meeting.u1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 27);
    row->forceActiveFocus();
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    EXPECT_EQ(navigationOf(*scene.testing).screen.get(),
              Model::Screen::detail("u1", Model::DetailTab::summary));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(row)->state().selected);
    // Shift+F10 opens the meeting's shared menu.
    EXPECT_EQ(scene.harness.find("meetings.menu"), nullptr);
    scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
    scene.settle();
    QObject* menu = scene.harness.find("meetings.menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->property("visible").toBool());
    QMetaObject::invokeMethod(menu, "close");
    scene.settle();
    row->forceActiveFocus();

    // Tab goes on to the next control; the workspace head opens its list.
    scene.harness.key(Qt::Key_Tab);
    scene.settle();
    QQuickItem* focused = scene.harness.window()->activeFocusItem();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, row);
    scene.item("sidebar.library.folder.f1")->forceActiveFocus();
    scene.harness.key(Qt::Key_Return);
    scene.settle();
    EXPECT_EQ(navigationOf(*scene.testing).screen.get().kind, Model::Screen::Kind::meetings);
    EXPECT_EQ(libraryOf(*scene.testing).libraryFolder.get(), Model::FolderScope::folder("f1"));
    scene.item("sidebar.folderDisclosure.f1")->forceActiveFocus();
    scene.harness.key(Qt::Key_Space);
    scene.settle();
    EXPECT_TRUE(scene.shows("sidebar.meeting.d1"));
    scene.render("selected-light");
}

// The meeting row around one of its items: the first item up from it that
// has the row's property named.
QQuickItem* meetingRowOf(QQuickItem* item, const char* property) {
    while (item && item->metaObject()->indexOfProperty(property) < 0) item = item->parentItem();
    return item;
}

TEST(SidebarOutlineQml, ARightClickOnAMeetingRowOpensItsMenuAndALeftClickTheMeeting) {
    struct Case {
        Qt::MouseButton button;
        bool menu;
        bool opens;
    };
    for (const Case& c : {Case{Qt::RightButton, true, false}, Case{Qt::LeftButton, false, true}}) {
        SCOPED_TRACE(c.button == Qt::RightButton ? "right" : "left");
        OutlineScene scene(OutlineSeed::counts, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        QQuickItem* row = scene.item("sidebar.meeting.u1");
        ASSERT_NE(row, nullptr);
        // The row makes its drag's preview at the press, not with the row.
        QQuickItem* meetingRow = meetingRowOf(row, "preview");
        ASSERT_NE(meetingRow, nullptr);
        EXPECT_EQ(meetingRow->property("preview").value<QQuickItem*>(), nullptr);
        const Model::Screen before = navigationOf(*scene.testing).screen.get();
        QTest::mouseClick(scene.harness.window(), c.button, Qt::NoModifier, scene.centreOf(row));
        scene.settle();
        EXPECT_NE(meetingRow->property("preview").value<QQuickItem*>(), nullptr);
        QObject* menu = scene.harness.find("meetings.menu");
        EXPECT_EQ(menu != nullptr && menu->property("visible").toBool(), c.menu);
        EXPECT_EQ(navigationOf(*scene.testing).screen.get(),
                  c.opens ? Model::Screen::detail("u1", Model::DetailTab::summary) : before);
    }
}

// A meeting row is made still: its swipe is made at the pointer's first
// hover, and then moves the row as the fingers do and takes its meeting.
TEST(SidebarOutlineQml, AMeetingRowMakesItsSwipeAtTheFirstHoverAndTheSwipeDeletes) {
    OutlineScene scene(OutlineSeed::counts, outlineStill());
    ASSERT_NE(scene.root, nullptr);
    QQuickItem* button = scene.item("sidebar.meeting.u1");
    ASSERT_NE(button, nullptr);
    QQuickItem* meetingRow = meetingRowOf(button, "swipe");
    ASSERT_NE(meetingRow, nullptr);
    EXPECT_EQ(meetingRow->property("swipe").value<QQuickItem*>(), nullptr);

    const QPoint at = scene.centreOf(button);
    // From off the row, wherever an earlier test left the pointer.
    QTest::mouseMove(scene.harness.window(), at + QPoint(0, 200));
    scene.settle();
    EXPECT_EQ(meetingRow->property("swipe").value<QQuickItem*>(), nullptr);
    QTest::mouseMove(scene.harness.window(), at);
    scene.settle();
    auto* swipe = meetingRow->property("swipe").value<QQuickItem*>();
    ASSERT_NE(swipe, nullptr);
    EXPECT_TRUE(swipe->property("swipe").value<QObject*>()->property("armed").toBool());

    ulong time = 1000;
    const auto wheel = [&](QPoint pixels, Qt::ScrollPhase phase) {
        QWheelEvent event(at, scene.harness.window()->mapToGlobal(at), pixels, QPoint(),
                          Qt::NoButton, Qt::NoModifier, phase, false);
        event.setTimestamp(time += 16);
        QCoreApplication::sendEvent(scene.harness.window(), &event);
    };
    wheel({}, Qt::ScrollBegin);
    for (int i = 0; i < 10; ++i) wheel({-20, 0}, Qt::ScrollUpdate);
    scene.settle();
    EXPECT_GT(button->mapToItem(meetingRow, QPointF(0, 0)).x(), 100);
    wheel({}, Qt::ScrollEnd);
    // Past the distance: the row leaves, and its meeting is the one deleted.
    const QObject* state = swipe->property("swipe").value<QObject*>();
    EXPECT_TRUE(state->property("leaving").toBool());
    EXPECT_EQ(state->property("deleteArgument").toString(), "u1");
}

// The outline section holding `item`: the first of its holders made with
// a sidebar presenter.
QObject* outlineSectionOf(QQuickItem* item) {
    while (item && !item->property("sidebar").isValid()) item = item->parentItem();
    return item;
}

// The Meetings row is an outline entry in the full column and a plain row
// on the rail: turned under the keys, the column gives them to the other
// form of the row, ringed, both ways.
TEST(SidebarOutlineQml, TheKeysStayOnTheMeetingsRowAsTheColumnTurns) {
    OutlineScene scene(OutlineSeed::counts, outlineStill(), QByteArray(outlineSwitchingScene));
    ASSERT_NE(scene.root, nullptr);
    scene.root->setProperty("meetingsFile",
                            QUrl("qrc:/Orvo/Screens/Sidebar/SidebarMeetingsSection.qml"));
    scene.settle();
    scene.harness.window()->requestActivate();
    QQuickItem* outlineRow = scene.item("sidebar.meetings");
    ASSERT_NE(outlineRow, nullptr);
    outlineRow->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    for (const bool railed : {true, false}) {
        SCOPED_TRACE(railed ? "to the rail" : "back to the full column");
        scene.root->setProperty("railed", railed);
        scene.settle();
        QQuickItem* now = scene.harness.window()->activeFocusItem();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName().toStdString(), "sidebar.meetings");
        EXPECT_TRUE(now->isVisible());
        EXPECT_TRUE(Testing::showsFocusRing(now));
    }
}

// The texts of the workspace submenu of an open meeting menu, a checked one
// with a "*" after it.
QStringList outlineMoveEntries(QObject* meetingMenu) {
    QStringList texts;
    for (QObject* child : meetingMenu->findChildren<QObject*>()) {
        if (child->inherits("QQuickMenu") && child->property("firstFolderIndex").isValid())
            texts += outlineEntryTexts(child, "marked", true, QStringLiteral("*"));
    }
    return texts;
}

TEST(SidebarOutlineQml, SectionsAreMadeWithTheSidebarsPresenterEachTimeTheyShow) {
    OutlineScene scene(OutlineSeed::counts, outlineStill(), QByteArray(outlineSwitchingScene));
    ASSERT_NE(scene.root, nullptr);
    auto* sidebar = scene.root->property("windowPresenter")
                        .value<QObject*>()
                        ->property("sidebar")
                        .value<QObject*>();
    ASSERT_NE(sidebar, nullptr);
    QObject* outline = sidebar->property("outline").value<QObject*>();
    ASSERT_NE(outline, nullptr);
    // Until the routes name its file the plain Meetings row stands in.
    EXPECT_TRUE(scene.shows("sidebar.meetings"));
    EXPECT_EQ(scene.item("sidebar.library.all"), nullptr);
    scene.root->setProperty("meetingsFile",
                            QUrl("qrc:/Orvo/Screens/Sidebar/SidebarMeetingsSection.qml"));
    scene.settle();

    for (const char* pass : {"given late", "back from the rail"}) {
        SCOPED_TRACE(pass);
        ASSERT_TRUE(scene.shows("sidebar.library.all"));
        QObject* meetings = outlineSectionOf(scene.item("sidebar.library.all"));
        QObject* folders = outlineSectionOf(scene.item("sidebar.foldersDisclosure"));
        ASSERT_NE(meetings, nullptr);
        ASSERT_NE(folders, nullptr);
        EXPECT_NE(meetings, folders);
        for (QObject* section : {meetings, folders}) {
            EXPECT_EQ(section->property("sidebar").value<QObject*>(), sidebar);
            EXPECT_EQ(section->property("outline").value<QObject*>(), outline);
        }
        EXPECT_EQ(scene.name("sidebar.meetings"), "Meetings, 5 meetings");

        // The unfiled meeting's row and menu ask the sidebar's entries and
        // workspaces.
        QQuickItem* row = scene.item("sidebar.meeting.u1");
        ASSERT_NE(row, nullptr);
        row->forceActiveFocus();
        scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
        scene.settle();
        QObject* menu = scene.harness.find("meetings.menu");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(outlineMoveEntries(menu),
                  (QStringList{"Unfiled*", "Design", "Sales", "New workspace…"}));
        QMetaObject::invokeMethod(menu, "close");
        scene.settle();

        // The rail's loaders let their sections go.
        scene.root->setProperty("railed", true);
        scene.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(scene.item("sidebar.library.all"), nullptr);
        EXPECT_EQ(scene.item("sidebar.meeting.u1"), nullptr);
        scene.root->setProperty("railed", false);
        scene.settle();
    }
}

// A big library: only the rows near the sidebar's view are made, wherever
// it scrolls, each where its place in the list puts it; the sections after
// the list are reached; Down and Up walk the rows one by one in the list's
// order while Tab stops at one of them, and the row with the keys stays made
// while the view goes elsewhere.
TEST(SidebarOutlineQml, OnlyTheRowsNearTheViewAreMadeInABigLibrary) {
    OutlineScene scene(OutlineSeed::tenThousand, outlineStill());
    ASSERT_NE(scene.root, nullptr);
    std::vector<std::string> order;
    for (const Model::Meeting& m :
         workspacesOf(*scene.testing).sidebarMeetings(Model::FolderScope::unfiled()))
        order.push_back(m.id);
    ASSERT_EQ(order.size(), 10000u);
    QQuickItem* sidebar = scene.item("sidebar");
    ASSERT_NE(sidebar, nullptr);
    auto* scroller = sidebar->property("scroller").value<QQuickItem*>();
    ASSERT_NE(scroller, nullptr);
    QQuickItem* list = scene.item("sidebar.meetingChildren.unfiled");
    ASSERT_NE(list, nullptr);
    // The list is as high as all its rows and the end zone.
    EXPECT_EQ(list->height(), 10000 * 28 + 8);
    // Four views' worth of rows at most.
    const int bound = static_cast<int>(4 * scroller->height() / 28);
    const auto rowOf = [&](const std::string& id) {
        return scene.item(QString::fromStdString("sidebar.meeting." + id));
    };
    const auto scrollTo = [&](qreal y) {
        scroller->setProperty("contentY", y);
        scene.settle();
    };
    const qreal end = scroller->property("contentHeight").toReal() - scroller->height();
    const qreal listTop =
        list->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
    struct Case {
        const char* where;
        qreal contentY;
        std::size_t shown;    // a meeting whose row is in view
        std::size_t missing;  // one whose row is far from it
    };
    for (const Case& c : {Case{"top", 0, 0, 500}, Case{"middle", listTop + 5000 * 28, 5010, 0},
                          Case{"end", end, 9999, 5010}}) {
        SCOPED_TRACE(c.where);
        scrollTo(c.contentY);
        const QStringList made = outlineMeetingRows(scene);
        EXPECT_GT(made.size(), 0);
        EXPECT_LE(made.size(), bound);
        QQuickItem* shown = rowOf(order[c.shown]);
        ASSERT_NE(shown, nullptr);
        const QPointF at = shown->mapToItem(list, QPointF(0, 0));
        EXPECT_EQ(at.y(), static_cast<qreal>(c.shown) * 28);
        EXPECT_EQ(rowOf(order[c.missing]), nullptr);
        // The rows made follow the list's order.
        const int first = static_cast<int>(
            std::find(order.begin(), order.end(), made.front().mid(16).toStdString()) -
            order.begin());
        for (int i = 0; i < made.size(); ++i)
            EXPECT_EQ(made[i].mid(16).toStdString(), order[static_cast<std::size_t>(first + i)]);
    }
    // At the end the sections below the list are in view.
    QQuickItem* library = scene.item("sidebar.workspace");
    ASSERT_NE(library, nullptr);
    const qreal libraryY = library->mapToItem(scroller, QPointF(0, 0)).y();
    EXPECT_GE(libraryY, 0);
    EXPECT_LE(libraryY + library->height(), scroller->height());

    // Down walks the rows in order past the ones made at first, the view
    // following, and Up walks back.
    const auto focusedName = [&] {
        QQuickItem* focused = scene.harness.window()->activeFocusItem();
        return focused ? focused->objectName().toStdString() : std::string();
    };
    scrollTo(0);
    scene.harness.window()->requestActivate();
    rowOf(order[0])->forceActiveFocus(Qt::TabFocusReason);
    scene.settle();
    for (std::size_t i = 1; i <= 122; ++i) {
        scene.harness.key(Qt::Key_Down);
        scene.settle();
        QQuickItem* focused = scene.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        ASSERT_EQ(focused->objectName().toStdString(), "sidebar.meeting." + order[i]);
        EXPECT_TRUE(Testing::showsFocusRing(focused));
        const qreal y = focused->mapToItem(scroller, QPointF(0, 0)).y();
        EXPECT_GE(y, 0);
        EXPECT_LE(y + focused->height(), scroller->height());
    }
    EXPECT_LE(outlineMeetingRows(scene).size(), bound);
    for (std::size_t i = 121; i >= 119; --i) {
        scene.harness.key(Qt::Key_Up);
        scene.settle();
        ASSERT_EQ(focusedName(), "sidebar.meeting." + order[i]);
    }
    // The list is one Tab stop: Tab leaves it whatever row has the keys,
    // and Shift+Tab comes back to that row.
    scene.harness.key(Qt::Key_Tab);
    scene.settle();
    EXPECT_FALSE(focusedName().starts_with("sidebar.meeting."));
    scene.harness.key(Qt::Key_Tab, Qt::ShiftModifier);
    scene.settle();
    EXPECT_EQ(focusedName(), "sidebar.meeting." + order[119]);

    // The row with the keys stays while the view goes to the end.
    scrollTo(end);
    QQuickItem* kept = rowOf(order[119]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(scene.harness.window()->activeFocusItem(), kept);
    EXPECT_LE(outlineMeetingRows(scene).size(), bound + 1);
    EXPECT_NE(rowOf(order[9999]), nullptr);
}

TEST(SidebarOutlineQml, TheMeetingWithTheKeysCanGoFromABigLibrary) {
    // Its row goes, and the keys go on to the row that took its place,
    // made even where the view had gone elsewhere; the view moves only as
    // far as that row needs, and the rows made follow without a fault.
    struct Case {
        const char* what;
        std::size_t at;
        bool deleted;       // else filed into Design
        bool scrolledAway;  // the view went to the end before
    };
    for (const Case& c : {Case{"deleted in the middle", 5010, true, false},
                          Case{"filed away at the top", 3, false, false},
                          Case{"deleted out of view", 3, true, true}}) {
        SCOPED_TRACE(c.what);
        OutlineScene scene(OutlineSeed::tenThousand, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        auto* scroller = scene.item("sidebar")->property("scroller").value<QQuickItem*>();
        QQuickItem* list = scene.item("sidebar.meetingChildren.unfiled");
        ASSERT_NE(list, nullptr);
        const qreal listTop =
            list->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0))
                .y();
        scroller->setProperty("contentY", c.at > 100 ? listTop + c.at * 28 : 0);
        scene.settle();
        std::vector<std::string> order;
        for (const Model::Meeting& m :
             workspacesOf(*scene.testing).sidebarMeetings(Model::FolderScope::unfiled()))
            order.push_back(m.id);
        const std::string gone = order[c.at];
        const QString goneRow = QString::fromStdString("sidebar.meeting." + gone);
        QQuickItem* row = scene.item(goneRow);
        ASSERT_NE(row, nullptr);
        scene.harness.window()->requestActivate();
        row->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();
        if (c.scrolledAway) {
            scroller->setProperty(
                "contentY", scroller->property("contentHeight").toReal() - scroller->height());
            scene.settle();
        }
        const qreal before = scroller->property("contentY").toReal();
        if (c.deleted) {
            libraryOf(*scene.testing).deleteMeeting(gone);
        } else {
            workspacesOf(*scene.testing).moveMeeting(gone, std::string("f1"));
        }
        scene.settle();
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(c.at));
        QQuickItem* now = scene.harness.window()->activeFocusItem();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName().toStdString(), "sidebar.meeting." + order[c.at]);
        EXPECT_TRUE(Testing::showsFocusRing(now));
        const qreal y = now->mapToItem(scroller, QPointF(0, 0)).y();
        EXPECT_GE(y, 0);
        EXPECT_LE(y + now->height(), scroller->height());
        if (!c.scrolledAway) {
            EXPECT_EQ(scroller->property("contentY").toReal(), before);
        }
        const QStringList made = outlineMeetingRows(scene);
        ASSERT_GT(made.size(), 0);
        EXPECT_FALSE(made.contains(goneRow));
        EXPECT_LE(made.size(), static_cast<int>(4 * scroller->height() / 28));
        const auto first =
            std::find(order.begin(), order.end(), made.front().mid(16).toStdString());
        ASSERT_NE(first, order.end());
        for (int i = 0; i < made.size(); ++i) {
            const std::size_t place = static_cast<std::size_t>(first - order.begin() + i);
            ASSERT_LT(place, order.size());
            EXPECT_EQ(made[i].mid(16).toStdString(), order[place]);
            EXPECT_EQ(scene.item(made[i])->mapToItem(list, QPointF(0, 0)).y(),
                      static_cast<qreal>(place) * 28);
        }
    }
}

// A keyboard user deleting meetings one by one from the sidebar, or filing
// them away, keeps their place: the keys go from the row that goes to the
// row that took its place (the one before when it was last, the entry's
// head when none is left), ringed, without the sidebar scrolling.
TEST(SidebarOutlineQml, TheKeysGoToTheRowThatTakesTheirMeetingsPlace) {
    enum class Way { deleted, filed };
    struct Case {
        const char* what;
        OutlineSeed seed;
        const char* gone;
        Way way;
        const char* keys;
    };
    for (const Case& c : {
             Case{"the row after", OutlineSeed::fiveInDesign, "m3", Way::deleted,
                  "sidebar.meeting.m4"},
             Case{"the last row", OutlineSeed::fiveInDesign, "m5", Way::deleted,
                  "sidebar.meeting.m4"},
             Case{"filed into another workspace", OutlineSeed::fiveInDesign, "m2", Way::filed,
                  "sidebar.meeting.m3"},
             Case{"the only row of a workspace", OutlineSeed::counts, "s1", Way::deleted,
                  "sidebar.library.folder.f2"},
             Case{"the only row of Meetings", OutlineSeed::noWorkspace, "u1", Way::deleted,
                  "sidebar.meetings"},
         }) {
        SCOPED_TRACE(c.what);
        OutlineScene scene(c.seed, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        QObject* outline = outlineSectionOf(scene.item("sidebar.library.all"))
                               ->property("outline")
                               .value<QObject*>();
        ASSERT_NE(outline, nullptr);
        for (const char* folder : {"f1", "f2"})
            QMetaObject::invokeMethod(outline, "expandFolder", Q_ARG(QString, folder));
        scene.settle();
        auto* scroller = scene.item("sidebar")->property("scroller").value<QQuickItem*>();
        const qreal top = scroller->property("contentY").toReal();
        QQuickItem* row = scene.item(QString("sidebar.meeting.") + c.gone);
        ASSERT_NE(row, nullptr);
        scene.harness.window()->requestActivate();
        row->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();

        // From the row's menu, with the keys: Delete is its last entry.
        scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
        scene.settle();
        QObject* menu = scene.harness.find("meetings.menu");
        ASSERT_NE(menu, nullptr);
        if (c.way == Way::deleted) {
            scene.harness.key(Qt::Key_Up);
            scene.harness.key(Qt::Key_Return);
        } else {
            QObject* chooser = nullptr;
            for (QObject* child : menu->findChildren<QObject*>())
                if (child->inherits("QQuickMenu") && child->property("firstFolderIndex").isValid())
                    chooser = child;
            ASSERT_NE(chooser, nullptr);
            // Unfiled, a divider, Design, Sales.
            QQuickItem* sales = nullptr;
            QMetaObject::invokeMethod(chooser, "itemAt", Q_RETURN_ARG(QQuickItem*, sales),
                                      Q_ARG(int, 3));
            ASSERT_NE(sales, nullptr);
            ASSERT_EQ(sales->property("text").toString(), "Sales");
            QMetaObject::invokeMethod(sales, "triggered");
        }
        scene.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.settle();
        EXPECT_EQ(scene.item(QString("sidebar.meeting.") + c.gone) != nullptr, c.way == Way::filed);

        QQuickItem* now = scene.harness.window()->activeFocusItem();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName().toStdString(), c.keys);
        EXPECT_TRUE(Testing::showsFocusRing(now));
        EXPECT_EQ(scroller->property("contentY").toReal(), top);
    }
}

// How the row's menu was opened, not how the keys first came to the row,
// decides whether the row that takes the keys after Delete shows its ring:
// the Menu key or Shift+F10 rings it at once, a right click does not.
TEST(SidebarOutlineQml, AfterDeleteTheNextRowIsRingedWhenItsMenuCameFromTheKeys) {
    struct Case {
        const char* what;
        Qt::FocusReason came;
        bool menuFromKeys;
    };
    for (const Case& c : {
             Case{"clicked, then Shift+F10", Qt::MouseFocusReason, true},
             Case{"tabbed to, then Shift+F10", Qt::TabFocusReason, true},
             Case{"tabbed to, then a right click", Qt::TabFocusReason, false},
         }) {
        SCOPED_TRACE(c.what);
        OutlineScene scene(OutlineSeed::fiveInDesign, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        QObject* outline = outlineSectionOf(scene.item("sidebar.library.all"))
                               ->property("outline")
                               .value<QObject*>();
        ASSERT_NE(outline, nullptr);
        QMetaObject::invokeMethod(outline, "expandFolder", Q_ARG(QString, "f1"));
        scene.settle();
        QQuickItem* row = scene.item("sidebar.meeting.m3");
        ASSERT_NE(row, nullptr);
        scene.harness.window()->requestActivate();
        row->forceActiveFocus(c.came);
        scene.settle();
        if (c.menuFromKeys) {
            scene.harness.key(Qt::Key_F10, Qt::ShiftModifier);
        } else {
            QTest::mouseClick(scene.harness.window(), Qt::RightButton, Qt::NoModifier,
                              row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
        }
        scene.settle();
        ASSERT_NE(scene.harness.find("meetings.menu"), nullptr);
        // Delete is the menu's last entry.
        scene.harness.key(Qt::Key_Up);
        scene.harness.key(Qt::Key_Return);
        scene.settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scene.settle();
        ASSERT_EQ(scene.item("sidebar.meeting.m3"), nullptr);

        QQuickItem* now = scene.harness.window()->activeFocusItem();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->objectName().toStdString(), "sidebar.meeting.m4");
        EXPECT_EQ(Testing::showsFocusRing(now), c.menuFromKeys);
    }
}

// A workspace's meetings are one Tab stop: Tab from its head lands on the
// first row (on the meeting on show, when it is one of them), Tab from any
// row leaves the list, Shift+Tab comes back to the row that had the keys,
// Up from the first row goes to the head and Down from the head into the
// list.
TEST(SidebarOutlineQml, AListOfMeetingsIsOneTabStopWalkedWithTheArrows) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "m3 on show" : "nothing on show");
        OutlineScene scene(OutlineSeed::fiveInDesign, outlineStill());
        ASSERT_NE(scene.root, nullptr);
        QObject* outline = outlineSectionOf(scene.item("sidebar.library.all"))
                               ->property("outline")
                               .value<QObject*>();
        ASSERT_NE(outline, nullptr);
        QMetaObject::invokeMethod(outline, "expandFolder", Q_ARG(QString, "f1"));
        if (shown) QMetaObject::invokeMethod(outline, "openMeeting", Q_ARG(QString, "m3"));
        scene.settle();
        const auto focusedName = [&] {
            QQuickItem* focused = scene.harness.window()->activeFocusItem();
            return focused ? focused->objectName().toStdString() : std::string();
        };
        const std::string entry = shown ? "sidebar.meeting.m3" : "sidebar.meeting.m1";
        QQuickItem* head = scene.item("sidebar.folderDisclosure.f1");
        ASSERT_NE(head, nullptr);
        scene.harness.window()->requestActivate();
        head->forceActiveFocus(Qt::TabFocusReason);
        scene.settle();
        scene.harness.key(Qt::Key_Tab);
        scene.settle();
        ASSERT_EQ(focusedName(), entry);
        scene.harness.key(Qt::Key_Down);
        scene.settle();
        const std::string next = shown ? "sidebar.meeting.m4" : "sidebar.meeting.m2";
        EXPECT_EQ(focusedName(), next);
        scene.harness.key(Qt::Key_Tab);
        scene.settle();
        EXPECT_FALSE(focusedName().starts_with("sidebar.meeting."));
        scene.harness.key(Qt::Key_Tab, Qt::ShiftModifier);
        scene.settle();
        EXPECT_EQ(focusedName(), next);
        for (int i = 0; i < 5; ++i) scene.harness.key(Qt::Key_Up);
        scene.settle();
        EXPECT_EQ(focusedName(), "sidebar.library.folder.f1");
        // Down from the head goes back into the list, to the row last used.
        scene.harness.key(Qt::Key_Down);
        scene.settle();
        EXPECT_EQ(focusedName(), "sidebar.meeting.m1");
    }
}

TEST(SidebarOutlineQml, RendersOpenClosedHoveredDarkAndRail) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::string look = dark ? "dark" : "light";
        OutlineScene scene(OutlineSeed::counts, dark ? outlineDark() : outlineStill());
        ASSERT_NE(scene.root, nullptr);
        Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                        [](Model::SidebarOutlineState& o) { o.expandedFolderIDs = {"f1"}; });
        scene.settle();
        scene.render("open-" + look);
        scene.dragEnter(scene.item("sidebar.meeting.d2"), App::meetingDragData("u1").get());
        scene.render("drag-" + look);
        scene.dragLeave();
        scene.dragEnter(scene.head("sidebar.library.folder.f2"), App::meetingDragData("u1").get());
        scene.render("target-" + look);
        scene.dragLeave();
        Staging::update(workspacesOf(*scene.testing).sidebarOutline,
                        [](Model::SidebarOutlineState& o) {
                            o.meetingsExpanded = false;
                            o.foldersExpanded = false;
                        });
        scene.settle();
        scene.render("closed-" + look);

        OutlineScene rail(OutlineSeed::counts, dark ? outlineDark() : outlineStill(),
                          "AppEnums.SidebarMode.Rail");
        ASSERT_NE(rail.root, nullptr);
        // The rail has no outline: its Meetings row is the plain icon.
        EXPECT_TRUE(rail.shows("sidebar.meetings"));
        EXPECT_EQ(rail.item("sidebar.library.all"), nullptr);
        rail.render("rail-" + look);
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
