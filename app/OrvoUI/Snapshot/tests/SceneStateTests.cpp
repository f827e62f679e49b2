// The state each scene is drawn in, read from its view through the design's
// identifiers: the scene is made and drawn as the renderer draws it, light
// at class M (or its fixed size), and its items are looked up by name.

#include "SnapshotTesting.h"

#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

// One scene of the catalogue, drawn and settled, with its objects by name.
class DrawnScene {
  public:
    // Finds the scene by its exact name, makes its view, draws it at the size the catalogue gives
    // it and lets it settle. The order is fixed: the drawing is built on the view, and lookups
    // made before settle() could see a half-loaded page.
    explicit DrawnScene(const std::string& name) {
        const std::vector<SnapshotScene> scenes = SnapshotScene::all();
        const auto found = std::find_if(scenes.begin(), scenes.end(),
                                        [&](const SnapshotScene& s) { return s.name == name; });
        // The fatal assertions of gtest cannot be used in a constructor, so an unknown name is
        // thrown and fails the test that asked for it.
        if (found == scenes.end()) throw std::runtime_error("no scene " + name);
        size_ = found->fixedSize.value_or(Model::sampleSize(Model::SizeClass::m));
        view_ = std::make_unique<SnapshotView>(found->make());
        drawing_ = std::make_unique<OffscreenDrawing>(*view_, size_, false, 1.0);
        drawing_->settle();
    }
    // The drawing was built on the view, so it is taken down first. Spelling the order out keeps
    // it right even if the members are rearranged.
    ~DrawnScene() {
        drawing_.reset();
        view_.reset();
    }

    Model::LayoutSize size() const { return size_; }

    // Every object of the window by that name, popups' content included.
    std::vector<QObject*> all(const QString& objectName) const {
        // An empty name is a valid request: it gives the objects without a name, which the tray
        // panel test relies on.
        std::vector<QObject*> found;
        for (QObject* object : everything())
            if (object->objectName() == objectName) found.push_back(object);
        return found;
    }
    QObject* one(const char* objectName) const {
        const auto found = all(QString::fromLatin1(objectName));
        // Several objects of that name give null just like none, so no caller is handed one of
        // them by chance.
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The names that start with `prefix`, of visible items only, sorted.
    std::vector<std::string> shownNames(const QString& prefix) const {
        std::vector<std::string> names;
        for (QObject* object : everything()) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item && item->isVisible() && object->objectName().startsWith(prefix))
                names.push_back(object->objectName().toStdString());
        }
        std::sort(names.begin(), names.end());
        // unique() removes neighbours alone, which is why the sort comes first. The result tells
        // which names are shown, not how many items share one or where they stand on the page.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }
    // An item or a popup by that name is visible.
    bool shown(const char* objectName) const {
        for (QObject* object : all(QString::fromLatin1(objectName))) {
            auto* item = qobject_cast<QQuickItem*>(object);
            // A popup is not an item, so its visible property is read by name; an object without
            // one counts as hidden. For an item, isVisible() also takes its parents into account,
            // so an item inside a hidden page is not shown.
            if (item ? item->isVisible() : object->property("visible").toBool()) return true;
        }
        return false;
    }
    // Gives an empty string for a missing name, for a name used twice and for an object whose text
    // is empty.
    QString text(const char* objectName) const {
        QObject* object = one(objectName);
        return object ? object->property("text").toString() : QString();
    }
    // A visible item's text holds `words`.
    bool showsText(const QString& words) const {
        // The words have to lie in the text of a single item, in the same case; a sentence split
        // over two items is not found.
        for (QObject* object : everything()) {
            auto* item = qobject_cast<QQuickItem*>(object);
            if (item && item->isVisible() && item->property("text").toString().contains(words))
                return true;
        }
        return false;
    }

  private:
    std::vector<QObject*> everything() const {
        // Through object and visual children both: delegates are their
        // view's items only, and popups' content lies in the window's
        // overlay.
        std::vector<QObject*> objects;
        // An object can be both an object child and a visual child, and so be reached twice.
        // Without this set it would be listed twice, and one() would then give null for a name
        // that is unique.
        std::set<QObject*> seen;
        // Without a window the root stands in for the content item and is queued again below; the
        // set of seen objects drops the second copy.
        std::deque<QObject*> queue{drawing_->root().window()
                                       ? drawing_->root().window()->contentItem()
                                       : &drawing_->root()};
        queue.push_back(&drawing_->root());
        while (!queue.empty()) {
            QObject* object = queue.front();
            queue.pop_front();
            if (!object || !seen.insert(object).second) continue;
            objects.push_back(object);
            for (QObject* child : object->children()) queue.push_back(child);
            if (auto* item = qobject_cast<QQuickItem*>(object)) {
                for (QQuickItem* child : item->childItems()) queue.push_back(child);
            }
        }
        return objects;
    }

    Model::LayoutSize size_;
    std::unique_ptr<SnapshotView> view_;
    std::unique_ptr<OffscreenDrawing> drawing_;
};

// The tests build their scenes as locals, so these are closed before TearDown() runs, and a QML
// warning raised while one closes is reported as well.
class SceneStates : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    void TearDown() override {
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    Testing::QmlWarningGuard guard;
};

TEST_F(SceneStates, TheLibraryScenesShowTheirWorkspaceAndSearch) {
    struct Case {
        const char* scene;
        std::vector<std::string> rows;
    };
    // Rows are listed in alphabetical order, as shownNames() sorts them, not in the order on
    // screen. An empty list asks that no row is visible at all.
    for (const Case& c : {
             Case{"meetings-folder", {"meetings.row.loan", "meetings.row.uat", "meetings.row.vqb"}},
             Case{"meetings-folder-empty", {}},
         }) {
        SCOPED_TRACE(c.scene);
        const DrawnScene drawn(c.scene);
        EXPECT_EQ(drawn.shownNames(QStringLiteral("meetings.row.")), c.rows);
    }
    // The sample search text over the filters: one meeting, two transcript
    // lines, one summary and one action item.
    const DrawnScene search("search-filtered");
    EXPECT_EQ(search.shownNames(QStringLiteral("search.hit.")),
              (std::vector<std::string>{"search.hit.action items.0", "search.hit.meetings.0",
                                        "search.hit.summaries.0", "search.hit.transcript.0",
                                        "search.hit.transcript.1"}));
}

TEST_F(SceneStates, SheetsGateAndConsentCardAreOpenInTheirScenes) {
    struct Case {
        const char* scene;
        const char* shown;
    };
    for (const Case& c :
         {Case{"account-gate", "screen.accountGate"}, Case{"palette", "palette"},
          Case{"sign-in", "signIn.sheet"}, Case{"folder-delete", "deleteFolder.message"},
          Case{"ai-access-meeting", "root.consent"}, Case{"home", "screen.home"}}) {
        SCOPED_TRACE(c.scene);
        const DrawnScene drawn(c.scene);
        EXPECT_TRUE(drawn.shown(c.shown));
        // Asked of each scene in the table: the consent card has to be open in its own scene and
        // closed in the other five.
        EXPECT_EQ(drawn.shown("root.consent"), std::string(c.scene) == "ai-access-meeting");
    }
    const DrawnScene consent("ai-access-meeting");
    EXPECT_EQ(consent.text("aiAccess.title"), QStringLiteral("Allow AI for this meeting?"));
}

// The empty home's hint says where the start key works, and where the
// desktop did not bind it, Settings has the command to bind.
TEST_F(SceneStates, TheEmptyHomeSaysWhereTheStartKeyWorks) {
    const DrawnScene anyApp("home-empty");
    EXPECT_TRUE(anyApp.showsText(QStringLiteral("or press Ctrl+Shift+R from any app")));
    const DrawnScene inOrvo("home-empty-key-in-orvo");
    // The other hint also says "from any app", but not straight after the key, so this phrase
    // tells the two apart.
    EXPECT_FALSE(inOrvo.showsText(QStringLiteral("Ctrl+Shift+R from any app")));
    EXPECT_TRUE(inOrvo.showsText(QString::fromUtf8(
        "or press Ctrl+Shift+R in Orvo (to use it from any app, see Settings \u203a Shortcuts)")));
    const DrawnScene settings("settings-shortcuts-command");
    EXPECT_TRUE(settings.shown("settings.shortcuts.command"));
    EXPECT_TRUE(settings.showsText(QStringLiteral("/usr/bin/orvo --toggle-recording")));
    EXPECT_TRUE(settings.shown("settings.shortcuts.command.copy"));
}

// Each name in the hidden column is expected to be visible in another row of the table:
// summary.jobCard, say, is hidden in detail-chat and shown in detail-failed. A renamed object
// therefore cannot pass unnoticed as hidden.
TEST_F(SceneStates, TheDetailScenesShowTheirTabsPiece) {
    struct Case {
        const char* scene;
        const char* shown;
        const char* hidden;
    };
    const char* const hint = "speaker.hint.marek+thanh";
    for (const Case& c : {
             Case{"detail-transcript", "player.time", hint},
             Case{"detail-speaker-hint", hint, "player.noAudio"},
             Case{"detail-noaudio", "player.noAudio", hint},
             Case{"detail-chat", "chat.field", "summary.jobCard"},
             Case{"detail-compare", "summary.compare.content", "summary.generationComposer"},
             Case{"detail-instructions", "summary.generationComposer", "summary.jobCard"},
             Case{"detail-failed", "summary.jobCard", "summary.compare.content"},
             Case{"detail-summary", "summary.workspace", "summary.jobCard"},
             Case{"glossary", "glossary.add", "root.consent"},
             Case{"ai-access-new-meetings", "root.consent", "glossary.add"},
         }) {
        SCOPED_TRACE(c.scene);
        const DrawnScene drawn(c.scene);
        EXPECT_TRUE(drawn.shown(c.shown)) << c.shown;
        EXPECT_FALSE(drawn.shown(c.hidden)) << c.hidden;
    }
}

// Turn names are expected in two scenes alone, ask-generating and ask-failed; ask-answer has to
// show none. The question field has to be visible in all five.
TEST_F(SceneStates, TheAskScenesShowTheirContentAndScope) {
    struct Case {
        const char* scene;
        std::vector<std::string> turns;
        bool scopeButton;  // the workspace button of the demo library
    };
    for (const Case& c : {
             Case{"ask-empty", {}, false},
             Case{"ask-answer", {}, false},
             Case{"ask-generating", {"answer.turn.1"}, false},
             Case{"ask-failed", {"answer.turn.1"}, false},
             Case{"ask-folder", {}, true},
         }) {
        SCOPED_TRACE(c.scene);
        const DrawnScene drawn(c.scene);
        EXPECT_TRUE(drawn.shown("ask.field"));
        EXPECT_EQ(drawn.shownNames(QStringLiteral("answer.turn.")), c.turns);
        EXPECT_EQ(drawn.shown("ask.scope"), c.scopeButton);
    }
    const DrawnScene picker("ai-access-picker");
    EXPECT_TRUE(picker.shown("aiAccess.meetings"));
}

TEST_F(SceneStates, TheOverlaySitsAtTheTopTrailingCornerInItsMode) {
    for (const char* mode : {"standard", "compact", "ask"}) {
        SCOPED_TRACE(mode);
        const DrawnScene drawn(std::string("overlay-") + mode);
        auto* overlay = qobject_cast<QQuickItem*>(drawn.one("overlay.root"));
        // Covers three cases at once: no such object, more than one, and one that is not an item.
        // Each ends up as null.
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->property("mode").toString(), QString::fromLatin1(mode));
        // Maps the item's own rectangle into the scene, so offsets and scales of its parents are
        // included. In a scene 1000 wide, the right edge would have to lie at 976.
        const QRectF rect = overlay->mapRectToScene({0, 0, overlay->width(), overlay->height()});
        EXPECT_DOUBLE_EQ(rect.top(), 52);
        EXPECT_DOUBLE_EQ(drawn.size().width - rect.right(), 24);
        EXPECT_GT(rect.height(), 0);
        auto* presenter = overlay->property("presenter").value<QObject*>();
        ASSERT_NE(presenter, nullptr);
        EXPECT_TRUE(presenter->property("recording").toBool());
    }
}

TEST_F(SceneStates, TheTrayPanelShowsTheRecordingAndThePickerItsSearch) {
    const DrawnScene panel("menubar");
    QObject* presenter = nullptr;
    // The model is found among the unnamed objects by its class. inherits() takes the full class
    // name with its namespaces as text, which has to follow if the class is moved or renamed.
    for (QObject* object : panel.all(QString())) {
        if (object->inherits("OrvoUI::Surfaces::MenuBarPanelModel")) presenter = object;
    }
    ASSERT_NE(presenter, nullptr);
    EXPECT_TRUE(presenter->property("active").toBool());
    // 13 minutes and 2 seconds, or 782 seconds, in two-digit hours, minutes and seconds.
    EXPECT_EQ(presenter->property("clock").toString(), QStringLiteral("00:13:02"));

    struct Case {
        const char* scene;
        const char* search;
    };
    for (const Case& c :
         {Case{"ask-scope-picker", ""}, Case{"ask-scope-picker-search", "kelvara"}}) {
        SCOPED_TRACE(c.scene);
        const DrawnScene picker(c.scene);
        EXPECT_EQ(picker.text("askScope.search"), QString::fromLatin1(c.search));
    }
}

}  // namespace
}  // namespace OrvoUI::Snapshot

namespace OrvoUI::Snapshot {
namespace {

using TranslationState = Model::TranslationCoordinator::Entry::State;

// The sample meeting's model, as a scene has it.
struct PreviewRig {
    // Declared before the services, which are made with it: members are set up in this order and
    // taken down in reverse, so the executor outlasts them.
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    SnapshotServices services = SnapshotServices::make(
        executor, Model::Screen::detail("loan", Model::DetailTab::transcript), false,
        Model::AccountState::signedOut(), Model::AppUpdateStatus::notChecked());
};

// Positions count from zero and include the English lines: 5 is left pending and 8 is marked as
// failed, unless the line there is in English and gets no entry. The others are done.
TEST(ScenePreviewTranslations, TheSampleTranscriptIsDoneButItsFifthLineAndEnglishLines) {
    PreviewRig rig;
    Model::AppModel& model = *rig.services.model;
    SnapshotScene::previewTranslations(model, Model::TranslationDisplayMode::sideBySide,
                                       std::nullopt);
    // Runs the queued work first; the checks below read the state it leaves.
    rig.executor.drain();
    EXPECT_EQ(translationOf(model).translationDisplayMode.get(),
              Model::TranslationDisplayMode::sideBySide);
    EXPECT_EQ(translationOf(model).translationDestination.get(),
              Model::TranslationDestination::english);
    EXPECT_EQ(translationOf(model).translationEngine.get(), Model::TranslationEngineState::ready());
    EXPECT_EQ(translationsOf(model).target(), "en");
    // Reduced to id and kind so that the whole set can be compared at once: an entry too many
    // fails as well as one missing. The translated text is checked separately, on l2.
    std::map<std::string, TranslationState::Kind> kinds;
    for (const auto& [id, entry] : translationsOf(model).entries()) kinds[id] = entry.state.kind;
    using Kind = TranslationState::Kind;
    // Position 8 is "l7", in English: no line shows as failed.
    EXPECT_EQ(kinds, (std::map<std::string, Kind>{{"l2", Kind::done},
                                                  {"l2b", Kind::done},
                                                  {"l4", Kind::pending},
                                                  {"l5", Kind::done},
                                                  {"l8", Kind::done},
                                                  {"l10", Kind::done},
                                                  {"l12", Kind::done}}));
    const auto l2 = translationsOf(model).entry("l2");
    ASSERT_TRUE(l2);
    EXPECT_FALSE(l2->state.text.empty());
}

TEST(ScenePreviewTranslations, GivenLinesCountByPositionWithTheirOwnFailures) {
    PreviewRig rig;
    std::vector<Model::TranscriptLine> lines(10);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].id = "x" + std::to_string(i);
        lines[i].text = "chào " + std::to_string(i);
        lines[i].language = i == 0 ? Model::LineLanguage::en : Model::LineLanguage::vi;
    }
    SnapshotScene::previewTranslations(*rig.services.model, Model::TranslationDisplayMode::inline_,
                                       lines);
    rig.executor.drain();
    const auto& entries = translationsOf(*rig.services.model).entries();
    EXPECT_EQ(entries.size(), 9u);
    EXPECT_FALSE(entries.contains("x0"));
    // x5 shows that x0 is counted although it has no entry. Had the count begun at the first
    // Vietnamese line, x6 would be the pending one.
    EXPECT_EQ(entries.at("x5").state.kind, TranslationState::Kind::pending);
    // Position 8 is Vietnamese here, so the failure appears that the sample transcript does not
    // show because of its English line.
    EXPECT_EQ(entries.at("x8").state.kind, TranslationState::Kind::failed);
    EXPECT_EQ(entries.at("x9").state.kind, TranslationState::Kind::done);
}

}  // namespace
}  // namespace OrvoUI::Snapshot
