// The export sheet's model without QML: which meeting it exports, the rows
// and tiles each format offers, the caption, and the copy and save flows
// against a fake clipboard and a fake save dialog, with real files written
// into a temporary folder.

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Sheets/Export/ExportSheetModel.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Export/MeetingExport.h"
#include "OrvoUI/Model/Export/PDF/MeetingPDF.h"
#include "OrvoUI/Screens/tests/TestMeetings.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/ScopedVariable.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <QFile>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::ExportFormat;
using Model::Screen;
using Model::SheetKind;
namespace fs = std::filesystem;

// Keeps the texts in the order they arrive, so a test can check how often the sheet wrote as well
// as what it wrote. An empty list shows that a run left the clipboard alone.
class RecordingClipboard : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString& text) override { texts.push_back(text); }
    std::vector<QString> texts;
};

// Opening this dialog records the suggested name and filter and returns at once. The answer comes
// later from the test itself, through saveChosen() or saveCancelled() on the sheet, so a test
// decides when the user answers and what happens in between.
class RecordingSaveDialog : public SaveDialog {
  public:
    void open(const QString& fileName, const QString& nameFilter) override {
        asked.emplace_back(fileName, nameFilter);
    }
    std::vector<std::pair<QString, QString>> asked;
};

// Index of each format in the sheet's order.
int exportFormatIndex(ExportFormat format) {
    // Looks the format up by its label, so the tests hold whatever order the sheet lists its
    // formats in. The label has to equal the format's raw value for a match. The trip through
    // std::string gives fromUtf8() text that ends in a null.
    const QList<ExportFormatFace> formats = ExportSheetModel::formats();
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i].label() ==
            QString::fromUtf8(std::string(platform::rawValue(format)).c_str()))
            return i;
    // No label matched. This is not a valid position in the list, so a test that passes it on has
    // lost its format.
    return -1;
}

// Reads the rows afresh on each call, in display order, so a test can call it again after a change
// of format or target and compare the whole list.
QStringList exportRowTitles(const ExportSheetModel& sheet) {
    QStringList titles;
    for (const ExportOptionFace& row : sheet.optionRows()) titles.append(row.title());
    return titles;
}

// Binary mode keeps the bytes as they are on disk, which the comparisons with a rendering need. A
// file that is missing or cannot be opened reads as an empty string, so a comparison with a real
// rendering fails instead of throwing.
std::string exportFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A meeting "m1" with two lines and one action item, on its detail screen,
// and a sheet opened for `meetingID` over it with a recording clipboard and
// dialog.
struct ExportRig {
    // The parameter has the member's name and is moved from in the initialiser list. The body must
    // therefore write this->meetingID, since the bare name would be the moved-from parameter. The
    // screen shows "m1" whichever meeting the sheet is opened for.
    explicit ExportRig(std::optional<std::string> meetingID = "m1")
        : meetingID(std::move(meetingID)),
          testing(options(Screen::detail("m1", Model::DetailTab::summary))) {
        // The colon and the slash in this title are there for the suggested file name, which
        // cannot carry a slash.
        testing.store->addMeeting(
            Screens::TestMeetings::ready("m1", "Plan: Q3/Q4"),
            {line("l1", "00:00:05", "Hello there"), line("l2", "00:00:09", "Let us begin")});
        // The second meeting has its own title and words and no action item, so a sheet that
        // picked the wrong meeting shows it, and the count in the caption can be zero.
        testing.store->addMeeting(Screens::TestMeetings::ready("m2", "Newer recording"),
                                  {line("n1", "00:00:01", "Newer words")});
        Model::ActionItem item;
        item.id = "a1";
        item.task = "Send the notes";
        item.meetingID = "m1";
        testing.store->addActionItem(item);
        // This makes the export sheet the open sheet in the navigation, which is what sheetOpen()
        // reads. The model built by reopen() is a separate object, so without this call the tests
        // could not see an export close the sheet.
        navigationOf(*testing.model).openExport(this->meetingID);
        reopen();
    }

    // A new sheet over the library as it is now.
    void reopen() {
        // The assignment destroys the sheet held before, and signal connections made to it go with
        // it, so a test connects after calling this. The clipboard and the dialog are shared with
        // the new sheet and keep what they have recorded.
        sheet = std::make_unique<ExportSheetModel>(testing.model, meetingID);
        sheet->setClipboard(clipboard);
        sheet->setSaveDialog(dialog);
    }
    // The line "l1" in Vietnamese, for a sheet opened after.
    void translate() {
        // Writes to the store alone and leaves the current sheet as it is. The tests that use it
        // call reopen() next, so that the new sheet starts with the translation in place.
        testing.store->storeLineTranslations("m1", "vi", {{"l1", {"Xin ch\u00E0o", "k1", "en"}}});
    }

    static Model::ContractKit::AppModelTesting::Options options(Screen screen) {
        Model::ContractKit::AppModelTesting::Options o;
        o.screen = std::move(screen);
        return o;
    }
    static Model::TranscriptLine line(std::string id, std::string time, std::string text) {
        Model::TranscriptLine l;
        l.id = std::move(id);
        l.time = std::move(time);
        l.speakerID = "me";
        l.text = std::move(text);
        return l;
    }

    // Renders with the options the sheet has at the moment of the call, so the expected text
    // follows earlier toggles. The meeting is fixed to "m1", whatever the rig was opened for.
    // "(none)" keeps a failed rendering apart from an empty one.
    std::string render(ExportFormat format) const {
        return Model::MeetingExport::render(format, "m1", *testing.store, sheet->renderingOptions())
            .value_or("(none)");
    }
    // No toast reads as an empty string, so comparing with "" checks that nothing was said.
    std::string toast() const { return toastsOf(*testing.model).toast().value_or(""); }
    bool toastFails() const {
        return toastsOf(*testing.model).toastKind() == Model::ToastKind::failure;
    }
    // Asks the navigation, not the sheet model: the model object lives on in the rig after an
    // export has closed the sheet, and can still be asked for its options.
    bool sheetOpen() const { return navigationOf(*testing.model).sheet.get().has_value(); }

    // The order of these members matters. The sheet is declared last and so is destroyed first,
    // while the model it was built on, the clipboard and the dialog still exist.
    std::optional<std::string> meetingID;
    Model::ContractKit::AppModelTesting testing;
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::shared_ptr<RecordingSaveDialog> dialog = std::make_shared<RecordingSaveDialog>();
    std::unique_ptr<ExportSheetModel> sheet;
};

TEST(ExportSheetModel, ExportsTheMeetingItWasOpenedForWhateverIsOnScreen) {
    {
        // Everything else points at "m1": it is on the detail screen and is the recorded meeting.
        // A sheet that fell back on either would show the wrong title here.
        ExportRig rig("m2");
        rig.testing.live->setRecordedMeetingID("m1");
        ASSERT_TRUE(rig.sheet->meeting());
        EXPECT_EQ(rig.sheet->meeting()->id, "m2");
        EXPECT_EQ(rig.sheet->title(), QStringLiteral("Export \u201CNewer recording\u201D"));
        // Moving the screen after the sheet is built must not move the sheet either.
        navigationOf(*rig.testing).openMeeting("m1", Model::DetailTab::info);
        EXPECT_EQ(rig.sheet->meeting()->id, "m2") << "the screen never picks the meeting";
        EXPECT_EQ(rig.sheet->meetingIDText(), "m2");
    }
    // One id is absent and the other names no meeting in the store. The recorded meeting "m2" does
    // exist, so a fallback to it would give a title and a caption where both must be empty.
    for (const std::optional<std::string>& none :
         {std::optional<std::string>(), std::optional<std::string>("gone")}) {
        ExportRig rig(none);
        rig.testing.live->setRecordedMeetingID("m2");
        EXPECT_FALSE(rig.sheet->hasMeeting());
        EXPECT_EQ(rig.sheet->title(), QString());
        EXPECT_EQ(rig.sheet->caption(), QString());
    }
    // QML hands the id in after the sheet follows the model.
    ExportRig rig(std::nullopt);
    // A new id is announced once. Setting the same id again is silent, so the count stays at 1
    // after the second call.
    int changes = 0;
    QObject::connect(rig.sheet.get(), &ExportSheetModel::changed, [&] { ++changes; });
    rig.sheet->setMeetingID(QStringLiteral("m1"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rig.sheet->title(), QStringLiteral("Export \u201CPlan: Q3/Q4\u201D"));
    rig.sheet->setMeetingID(QStringLiteral("m1"));
    EXPECT_EQ(changes, 1);
    // An empty string from QML means no meeting, and takes the sheet back to where it was before
    // an id was set.
    rig.sheet->setMeetingID(QString());
    EXPECT_FALSE(rig.sheet->hasMeeting());
}

TEST(ExportSheetModel, StartsFromTheDefaultsAndRemembersNothingBetweenOpenings) {
    ExportRig rig;
    // The setting is changed before the sheet is built, because the paragraphs option takes its
    // starting value from it. The other options are expected to equal a default-constructed
    // ExportOptions.
    Staging::set(settingsOf(*rig.testing.model).groupTranscriptParagraphs, false);
    ExportSheetModel first(rig.testing.model, "m1");
    EXPECT_EQ(first.exportFormat(), ExportFormat::markdown);
    EXPECT_FALSE(first.copy());
    Model::ExportOptions expected;
    expected.paragraphs = false;
    EXPECT_EQ(first.options(), expected);

    // Changes the format, the destination and one option on the first sheet, then flips the
    // setting. The second sheet is built while the first is still alive, so choices shared between
    // the two would show up in it. It must have the summary on again and paragraphs on, from the
    // setting as it is now.
    first.chooseFormat(exportFormatIndex(ExportFormat::json));
    first.chooseDestination(true);
    first.toggleOption(QStringLiteral("summary"));
    Staging::set(settingsOf(*rig.testing.model).groupTranscriptParagraphs, true);

    ExportSheetModel second(rig.testing.model, "m1");
    expected.paragraphs = true;
    EXPECT_EQ(second.options(), expected);
    EXPECT_EQ(second.exportFormat(), ExportFormat::markdown);
    EXPECT_FALSE(second.copy());
    EXPECT_EQ(second.mainTitle(), QStringLiteral("Export\u2026"));
}

TEST(ExportSheetModel, PdfForcesSavingAndHiddenRowsKeepTheirValues) {
    ExportRig rig;
    rig.translate();
    rig.reopen();
    // Copy is chosen first so that the switch to PDF has something to undo. Asking for copy again
    // under PDF is then ignored, which shows that the rule holds in both orders.
    rig.sheet->chooseDestination(true);
    EXPECT_EQ(rig.sheet->mainTitle(), QStringLiteral("Copy"));
    rig.sheet->chooseFormat(exportFormatIndex(ExportFormat::pdf));
    EXPECT_FALSE(rig.sheet->copy());
    EXPECT_FALSE(rig.sheet->offersCopy());
    EXPECT_EQ(rig.sheet->mainTitle(), QStringLiteral("Export\u2026"));
    rig.sheet->chooseDestination(true);
    EXPECT_FALSE(rig.sheet->copy());

    // The order counts: the translation and the paragraphs come last, so all.mid(0, 6) is the list
    // for the formats that lack those two rows.
    const QStringList all = {"Summary",
                             "Transcript",
                             "Action items",
                             "Timestamps",
                             "Speaker names",
                             "Bookmarks only",
                             "Translation (Vietnamese)",
                             "Paragraphs"};
    struct Case {
        ExportFormat format;
        // True where the last two rows are offered. It covers the paragraphs row as well as the
        // translation row: Markdown, PDF and text show eight titles, subtitles and JSON the first
        // six.
        bool translationRows;
    };
    for (const Case c : {Case{ExportFormat::markdown, true}, Case{ExportFormat::pdf, true},
                         Case{ExportFormat::text, true}, Case{ExportFormat::subtitles, false},
                         Case{ExportFormat::json, false}}) {
        SCOPED_TRACE(std::string(platform::rawValue(c.format)));
        rig.sheet->chooseFormat(exportFormatIndex(c.format));
        EXPECT_EQ(exportRowTitles(*rig.sheet), c.translationRows ? all : all.mid(0, 6));
        EXPECT_EQ(rig.sheet->offersCopy(), c.format != ExportFormat::pdf);
    }

    // Turned off while shown, hidden under JSON: still off in the rendering.
    rig.sheet->chooseFormat(exportFormatIndex(ExportFormat::markdown));
    // Both options are on at this point, so one toggle turns each off. Whether a row is shown and
    // what its option holds are separate: JSON hides the two rows, yet renderingOptions() still
    // reports them off, and they come back unticked under Markdown.
    rig.sheet->toggleOption(QStringLiteral("paragraphs"));
    rig.sheet->toggleOption(QStringLiteral("translations"));
    rig.sheet->chooseFormat(exportFormatIndex(ExportFormat::json));
    EXPECT_FALSE(rig.sheet->renderingOptions().paragraphs);
    EXPECT_FALSE(rig.sheet->renderingOptions().translations);
    rig.sheet->chooseFormat(exportFormatIndex(ExportFormat::markdown));
    EXPECT_FALSE(rig.sheet->option(QStringLiteral("paragraphs")));
    EXPECT_FALSE(rig.sheet->option(QStringLiteral("translations")));
    EXPECT_EQ(exportRowTitles(*rig.sheet), all);
}

TEST(ExportSheetModel, CaptionNamesTheFormatTheContentsAndTheSize) {
    ExportRig rig;
    // Renders at the moment it is called, so it has to be called after the toggles it should
    // reflect. The count is of UTF-8 bytes, not of characters, and goes through the same
    // formatting as the app's sizes.
    const auto size = [&](ExportFormat format) {
        return QString::fromStdString(
            Model::CountFormat::bytes(static_cast<std::int64_t>(rig.render(format).size())));
    };
    const QString dot = QStringLiteral(" \u00B7 ");
    // The caption has three parts joined by dots: the format, the contents that are on, and the
    // size. One item takes the singular.
    EXPECT_EQ(rig.sheet->caption(), "Markdown" + dot + "summary, transcript, 1 action item" + dot +
                                        "~" + size(ExportFormat::markdown));

    // The PDF's caption gives the Markdown's size.
    rig.sheet->chooseFormat(exportFormatIndex(ExportFormat::pdf));
    EXPECT_EQ(rig.sheet->caption(), "PDF" + dot + "summary, transcript, 1 action item" + dot + "~" +
                                        size(ExportFormat::markdown));

    // With the three contents off, the middle part goes together with one of the dots, leaving the
    // format and the size.
    rig.sheet->toggleOption(QStringLiteral("summary"));
    rig.sheet->toggleOption(QStringLiteral("transcript"));
    rig.sheet->toggleOption(QStringLiteral("actionItems"));
    EXPECT_EQ(rig.sheet->caption(), "PDF" + dot + "~" + size(ExportFormat::pdf));

    // A meeting without action items takes the plural.
    ExportRig other("m2");
    // The action items stay on here although the meeting has none, so they are still named, as "0
    // action items". The size is rendered directly because the rig's render() is fixed to "m1".
    other.sheet->toggleOption(QStringLiteral("summary"));
    other.sheet->toggleOption(QStringLiteral("transcript"));
    const auto otherSize =
        Model::MeetingExport::render(ExportFormat::markdown, "m2", *other.testing.store,
                                     other.sheet->renderingOptions())
            .value_or("");
    EXPECT_EQ(other.sheet->caption(), "Markdown" + dot + "0 action items" + dot + "~" +
                                          QString::fromStdString(Model::CountFormat::bytes(
                                              static_cast<std::int64_t>(otherSize.size()))));
}

TEST(ExportSheetModel, ANewTranslationTargetRenamesTheRowAndResizesTheExport) {
    ExportRig rig;
    rig.sheet->toggleOption(QStringLiteral("paragraphs"));
    // The English text is stored while the target is still another language, so the first caption
    // does not count it. Its 3000 letters are enough to move a size that the caption gives only
    // roughly.
    rig.testing.store->storeLineTranslations(
        "m1", "en",
        {{"l1", {"A much longer English rendering " + std::string(3000, 'e'), "k1", "vi"}}});
    const QString before = rig.sheet->caption();
    // Counts announcements from here on. The check below asks for at least one, since a change of
    // target may be told more than once.
    int changes = 0;
    QObject::connect(rig.sheet.get(), &ExportSheetModel::changed, [&] { ++changes; });

    // The sheet is not reopened: it has to follow the change of target while it is open.
    Staging::set(translationOf(*rig.testing.model).translationDestination,
                 Model::TranslationDestination::english);
    EXPECT_GE(changes, 1);
    // Index 6 is the seventh row, which carries the translation. Its title names the target
    // language, so it must be worked out again when the target changes.
    EXPECT_EQ(exportRowTitles(*rig.sheet)[6], QStringLiteral("Translation (English)"));
    EXPECT_EQ(rig.sheet->renderingOptions().translationTarget,
              Model::TranslationDestination::english);
    EXPECT_NE(rig.sheet->caption(), before);
    EXPECT_NE(rig.render(ExportFormat::markdown).find("A much longer English"), std::string::npos);
}

TEST(ExportSheetModel, CaptionIsMemoisedUntilTheStoreChanges) {
    ExportRig rig;
    rig.sheet->toggleOption(QStringLiteral("paragraphs"));
    // The first call works out the size and keeps it. Only a kept size can explain the next check,
    // because the transcript has by then been replaced by one of 4000 letters.
    const QString before = rig.sheet->caption();
    // Seeding announces nothing, so the memoised size stands.
    rig.testing.store->setTranscript("m1",
                                     {ExportRig::line("l1", "00:00:05", std::string(4000, 'x'))});
    EXPECT_EQ(rig.sheet->caption(), before);
    // A bookmark is announced by the store, and that makes the sheet measure again. The caption
    // then catches up with the text seeded earlier: 4000 letters and a short heading come to about
    // 4 KB.
    rig.testing.store->toggleMark(Model::LineMark::bookmark, "m1", "l1");
    EXPECT_NE(rig.sheet->caption(), before);
    EXPECT_NE(rig.sheet->caption().indexOf(QStringLiteral("~4 KB")), -1);
}

// A file is read on other days than "Today": the sheet writes the meeting's
// date in the model's calendar.
TEST(ExportSheetModel, WritesTheMeetingsDateInTheModelsCalendar) {
    // The rig sets no calendar, so this test builds its own model and sheet.
    Model::ContractKit::AppModelTesting::Options options;
    options.calendar = Model::Calendar{"America/New_York", "en_US"};
    Model::ContractKit::AppModelTesting testing(options);
    // Sat 2 Jan 2027, 20:45 in New York, already Sunday in UTC.
    testing.store->addMeeting(
        Screens::TestMeetings::ready("m1", "Plan", std::nullopt, 1'798'940'700));
    // The moment is 01:45 UTC on 3 January, and New York is five hours behind in winter, which
    // gives 20:45 on the 2nd. A date written in UTC would have the wrong day, weekday and hour.
    ExportSheetModel sheet(testing.model, "m1");
    const auto clipboard = std::make_shared<RecordingClipboard>();
    sheet.setClipboard(clipboard);
    sheet.chooseDestination(true);
    sheet.exportMeeting();
    // Stops the test here if nothing was copied, since the next check reads the first entry.
    ASSERT_EQ(clipboard->texts.size(), 1u);
    EXPECT_TRUE(clipboard->texts[0].startsWith(
        QStringLiteral("# Plan\n\nSat 2 Jan 2027, 20:45 \u00B7 52 min \u00B7 General\n")))
        << clipboard->texts[0].toStdString();
}

TEST(ExportSheetModel, CopyPutsExactlyTheRenderingOnTheClipboardAndCloses) {
    struct Case {
        ExportFormat format;
        // The analytics lines expected after one copy. Text and JSON expect none, and subtitles
        // are reported as "srt".
        std::vector<std::string> events;
    };
    const std::vector<Case> cases = {
        {ExportFormat::markdown, {"export_used(destination=clipboard format=markdown)"}},
        {ExportFormat::text, {}},
        {ExportFormat::subtitles, {"export_used(destination=clipboard format=srt)"}},
        {ExportFormat::json, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::rawValue(c.format)));
        // A new rig for each format starts with an empty clipboard, no toast and no events, so the
        // checks below count one export.
        ExportRig rig;
        rig.sheet->chooseFormat(exportFormatIndex(c.format));
        rig.sheet->chooseDestination(true);
        rig.sheet->exportMeeting();
        ASSERT_EQ(rig.clipboard->texts.size(), 1u);
        // The sheet is closed in the navigation by now, but the model still holds its options, so
        // the expected text is rendered with the same ones.
        EXPECT_EQ(rig.clipboard->texts[0].toStdString(), rig.render(c.format));
        EXPECT_TRUE(rig.dialog->asked.empty());
        EXPECT_FALSE(rig.sheetOpen());
        EXPECT_EQ(rig.toast(), "Copied to the clipboard");
        EXPECT_EQ(rig.testing.analytics->texts(), c.events);
    }
}

TEST(ExportSheetModel, CancellingTheDialogKeepsTheSheetOpenAndSaysNothing) {
    ExportRig rig;
    rig.sheet->exportMeeting();
    ASSERT_EQ(rig.dialog->asked.size(), 1u);
    // The title "Plan: Q3/Q4" becomes "Plan- Q3-Q4": the colon and the slash each turn into a
    // dash, and the format's extension is added.
    EXPECT_EQ(rig.dialog->asked[0].first, QStringLiteral("Plan- Q3-Q4.md"));
    EXPECT_EQ(rig.dialog->asked[0].second, QStringLiteral("Markdown (*.md)"));
    // Cancelling gives up the pending save, not the sheet, so the user can change an option and
    // export again.
    rig.sheet->saveCancelled();
    EXPECT_TRUE(rig.sheetOpen());
    EXPECT_EQ(rig.toast(), "");
    EXPECT_TRUE(rig.testing.analytics->texts().empty());
    // A late answer to a cancelled dialog writes nothing.
    platform::testing::TemporaryFolder folder("export-sheet");
    rig.sheet->saveChosen(QUrl::fromLocalFile(QString::fromStdString((folder / "x.md").string())));
    EXPECT_FALSE(fs::exists(folder / "x.md"));
}

TEST(ExportSheetModel, BytesThatCannotBeMadeOpenNoDialog) {
    ExportRig rig;
    // Replaces the step that makes the file's bytes with one that gives none. The failure is told
    // before a dialog opens, so the bytes are made first and the user is not asked to name a file
    // that cannot be written.
    rig.sheet->setFileBytes(
        [](ExportFormat, const std::string&, const Model::MeetingStore&,
           const Model::ExportOptions&) { return std::optional<std::vector<std::uint8_t>>{}; });
    rig.sheet->exportMeeting();
    EXPECT_TRUE(rig.dialog->asked.empty());
    EXPECT_EQ(rig.toast(), "Couldn\u2019t prepare this export");
    EXPECT_TRUE(rig.sheetOpen());
}

TEST(ExportSheetModel, SavingWritesTheRenderingWholeAndCloses) {
    Testing::QmlHarness application;  // the PDF is drawn in a GUI application
    platform::testing::TemporaryFolder folder("export-sheet");
    struct Case {
        ExportFormat format;
        const char* name;
        std::vector<std::string> events;
    };
    // Each name already has its format's extension, so the file is written under exactly that
    // name. The events differ from those of a copy in the destination.
    const std::vector<Case> cases = {
        {ExportFormat::markdown, "notes.md", {"export_used(destination=file format=markdown)"}},
        {ExportFormat::pdf, "notes.pdf", {"export_used(destination=file format=pdf)"}},
        {ExportFormat::text, "notes.txt", {}},
        {ExportFormat::subtitles, "notes.srt", {"export_used(destination=file format=srt)"}},
        {ExportFormat::json, "notes.json", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportRig rig;
        rig.sheet->chooseFormat(exportFormatIndex(c.format));
        // Saving takes two steps: exportMeeting() opens the dialog, and saveChosen() writes the
        // file once an answer arrives. The second does nothing without a pending save from the
        // first.
        rig.sheet->exportMeeting();
        ASSERT_EQ(rig.dialog->asked.size(), 1u);
        const fs::path path = folder / c.name;
        rig.sheet->saveChosen(QUrl::fromLocalFile(QString::fromStdString(path.string())));
        EXPECT_FALSE(rig.sheetOpen());
        EXPECT_EQ(rig.toast(), std::string("Exported ") + c.name);
        EXPECT_EQ(rig.testing.analytics->texts(), c.events);
        const std::string written = exportFileText(path);
        if (c.format == ExportFormat::pdf) {
            // The PDF is checked by its opening bytes, not against render(). Calling rfind() with
            // position 0 can match at the start alone, so a result of 0 means "starts with".
            EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
        } else {
            EXPECT_EQ(written, rig.render(c.format));
            // The three bytes are the UTF-8 byte order mark. Text files are written without it, so
            // their first bytes are the rendering's own.
            EXPECT_NE(written.rfind("\xEF\xBB\xBF", 0), 0u);
        }
    }
}

TEST(ExportSheetModel, AnyTypedNameIsWrittenWithTheFormatsExtension) {
    Testing::QmlHarness application;  // the PDF is drawn in a GUI application
    platform::testing::TemporaryFolder folder("export-sheet");
    const auto inFolder = [&](const char* name) {
        return QUrl::fromLocalFile(QString::fromStdString((folder / name).string()));
    };
    struct Case {
        ExportFormat format;
        QUrl chosen;
        const char* written;
    };
    // A name without an extension gains the format's: "minutes" becomes "minutes.txt". One that
    // has an extension keeps it, even a foreign one, so "data.v2" does not become "data.v2.json".
    // For "sub/../Report" the toast gives the last part alone, "Report.pdf".
    const std::vector<Case> cases = {
        {ExportFormat::markdown, inFolder("Board notes"), "Board notes.md"},
        {ExportFormat::text, inFolder("minutes"), "minutes.txt"},
        {ExportFormat::subtitles, inFolder("captions.srt"), "captions.srt"},
        {ExportFormat::json, inFolder("data.v2"), "data.v2"},
        {ExportFormat::pdf, inFolder("sub/../Report"), "Report.pdf"},
        // A file URL names "#" and "?" encoded.
        {ExportFormat::markdown, inFolder("Sprint #3?"), "Sprint #3?.md"},
    };
    // The path "sub/../Report" leads through this folder, and Linux can follow it only if the
    // folder exists.
    fs::create_directories(folder / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ExportRig rig;
        rig.sheet->chooseFormat(exportFormatIndex(c.format));
        rig.sheet->exportMeeting();
        rig.sheet->saveChosen(c.chosen);
        // The toast names the file as written, with the extension it gained, not as the user typed
        // it.
        EXPECT_EQ(rig.toast(), std::string("Exported ") + c.written);
        EXPECT_FALSE(rig.sheetOpen());
        const std::string written = exportFileText(folder / c.written);
        if (c.format == ExportFormat::pdf)
            EXPECT_EQ(written.rfind("%PDF-", 0), 0u);
        else
            EXPECT_EQ(written, rig.render(c.format));
    }
}

// Qt's in-window dialog answers a typed name as the shown folder's path, a
// "/" and the text, with no scheme. Only the typed part is read as a path:
// a folder named "~" is no home folder.
TEST(ExportSheetModel, ANameTypedInTheDialogIsReadAsLinuxFileDialogsReadIt) {
    platform::testing::TemporaryFolder folder("export-typed");
    // One folder is literally named "~", so that a "~" in the shown folder's path can be told from
    // one the user typed.
    for (const char* made : {"shown/sub", "shown/~", "exp", "home"})
        fs::create_directories(folder / made);
    // Points HOME into the temporary folder, so "~/x.md" resolves to home/x.md there and the test
    // stays out of the real home folder.
    const platform::testing::ScopedVariable home("HOME", (folder / "home").string());
    const QString root = QString::fromStdString(folder.path().string());
    struct Case {
        const char* shown;
        const char* typed;  // "%1" is the temporary folder
        const char* written;
    };
    // An absolute name replaces the shown folder: with "shown/" and the root's own "/exp/loan.md",
    // the file lands in exp, not below shown. A leading "~/" means home, while "~x.md" has no
    // slash after the tilde and is an ordinary name. Other names are relative to the shown folder,
    // so "sub/x.md" goes to shown/sub.
    const std::vector<Case> cases = {
        {"shown/", "%1/exp/loan.md", "exp/loan.md"},
        {"shown", "%1/exp/report", "exp/report.md"},
        {"shown/", "~/x.md", "home/x.md"},
        {"shown/", "sub/x.md", "shown/sub/x.md"},
        {"shown/", "notes", "shown/notes.md"},
        {"shown/~", "x.md", "shown/~/x.md"},
        {"shown", "~x.md", "shown/~x.md"},
        // QUrl reads "?" and "#" as the start of a query and a fragment.
        {"shown/", "report #3 final", "shown/report #3 final.md"},
        {"shown/", "notes?v2", "shown/notes?v2.md"},
        {"shown/", "%1/exp/a?b#c.md", "exp/a?b#c.md"},
        {"shown/", "~/q#1", "home/q#1.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shown) + " + " + c.typed);
        // The shown folder comes with and without a closing slash. With one, the answer built
        // below holds two slashes in a row, and the typed part must still be found.
        const QUrl shown = QUrl::fromLocalFile(root + QLatin1Char('/') + QLatin1String(c.shown));
        const QString typed = QString::fromUtf8(c.typed).replace(QStringLiteral("%1"), root);
        ExportRig rig;
        rig.sheet->exportMeeting();
        // Built from a plain string on purpose: the URL has no scheme, and a "#" or "?" in the
        // name is parsed out of the path. For "notes?v2" the path ends in "notes" and "v2" is the
        // query, so the sheet has to join them again. The second argument tells it where the shown
        // folder ends and the typed text begins.
        rig.sheet->saveChosen(QUrl(shown.path() + QLatin1Char('/') + typed), shown);
        EXPECT_EQ(rig.toast(), "Exported " + fs::path(c.written).filename().string());
        EXPECT_EQ(exportFileText(folder / c.written), rig.render(ExportFormat::markdown));
    }
}

// Qt's in-window dialog never asks before it names a file already there,
// and a name that gains its extension here names one it never saw.
TEST(ExportSheetModel, AFileAlreadyThereIsReplacedOnlyOnceTheUserSaysReplace) {
    platform::testing::TemporaryFolder folder("export-replace");
    const QString root = QString::fromStdString(folder.path().string());
    struct Case {
        const char* what;
        QUrl chosen;
        QUrl shown;
        // The desktop's own dialog asked before it answered.
        bool dialogAsked;
        // The sheet asks before writing "notes.md"; else it writes `file`.
        bool asks;
        // The name the export ends up under, which differs from the chosen one when an extension
        // is added.
        const char* file;
    };
    // What matters is whether the user has agreed to the name that will be written. If the dialog
    // asked about "notes", nobody has asked about "notes.md", so the sheet still asks. If it asked
    // about "notes.md" itself, a second question is not put. A new name needs none.
    const std::vector<Case> cases = {
        {"chosen whole", QUrl::fromLocalFile(root + QStringLiteral("/notes.md")), QUrl(), false,
         true, "notes.md"},
        {"gaining its extension", QUrl::fromLocalFile(root + QStringLiteral("/notes")), QUrl(),
         false, true, "notes.md"},
        {"typed", QUrl(root + QStringLiteral("/notes.md")), QUrl::fromLocalFile(root), false, true,
         "notes.md"},
        {"gaining its extension after the dialog asked",
         QUrl::fromLocalFile(root + QStringLiteral("/notes")), QUrl(), true, true, "notes.md"},
        {"chosen whole once the dialog asked",
         QUrl::fromLocalFile(root + QStringLiteral("/notes.md")), QUrl(), true, false, "notes.md"},
        {"a new name", QUrl::fromLocalFile(root + QStringLiteral("/fresh.md")), QUrl(), false,
         false, "fresh.md"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, because the case before may have left its own export in
        // this file.
        const fs::path earlier = folder.write("notes.md", "earlier");
        const fs::path path = folder / c.file;
        // Counts the questions put to the user. The signal also fires when the question goes away,
        // so an empty name is not counted.
        int asks = 0;
        ExportRig rig;
        QObject::connect(rig.sheet.get(), &ExportSheetModel::replacingChanged, [&] {
            if (!rig.sheet->replacing().isEmpty()) ++asks;
        });
        rig.sheet->exportMeeting();
        rig.sheet->saveChosen(c.chosen, c.shown, c.dialogAsked);
        // The cases without a question: the file is written straight from saveChosen(), whether it
        // is new or the dialog had already asked.
        if (!c.asks) {
            EXPECT_EQ(asks, 0);
            EXPECT_EQ(rig.toast(), "Exported " + std::string(c.file));
            EXPECT_EQ(exportFileText(path), rig.render(ExportFormat::markdown));
            EXPECT_FALSE(rig.sheetOpen());
            continue;
        }
        EXPECT_EQ(asks, 1);
        EXPECT_EQ(rig.sheet->replacing(), QStringLiteral("notes.md"));
        // While the question stands nothing has been written: the earlier bytes are intact, the
        // sheet is open and there is no toast.
        EXPECT_EQ(exportFileText(earlier), "earlier");
        EXPECT_TRUE(rig.sheetOpen());
        EXPECT_EQ(rig.toast(), "");

        // Cancel keeps the file and the sheet; a late Replace does nothing.
        rig.sheet->replaceCancelled();
        EXPECT_EQ(rig.sheet->replacing(), QString());
        rig.sheet->replaceConfirmed();
        EXPECT_EQ(exportFileText(earlier), "earlier");
        EXPECT_TRUE(rig.sheetOpen());
        EXPECT_EQ(rig.toast(), "");
        EXPECT_TRUE(rig.testing.analytics->texts().empty());

        // Cancelling dropped the pending save, so the second round has to begin with
        // exportMeeting() again. This time Replace is confirmed while the question stands, and the
        // file changes at that point and not before.
        rig.sheet->exportMeeting();
        rig.sheet->saveChosen(c.chosen, c.shown, c.dialogAsked);
        EXPECT_EQ(exportFileText(earlier), "earlier");
        rig.sheet->replaceConfirmed();
        EXPECT_EQ(rig.sheet->replacing(), QString());
        EXPECT_EQ(exportFileText(earlier), rig.render(ExportFormat::markdown));
        EXPECT_FALSE(rig.sheetOpen());
        EXPECT_EQ(rig.toast(), "Exported notes.md");
    }
}

TEST(ExportSheetModel, ReplacingAFileKeepsItsMode) {
    platform::testing::TemporaryFolder folder("export-sheet");
    const fs::path path = folder.write("notes.md", "earlier");
    // 0640 differs from 0644 and 0600, the modes a newly made file commonly gets, so the check at
    // the end fails if the replacement comes with a mode of its own.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ExportRig rig;
    rig.sheet->exportMeeting();
    rig.sheet->saveChosen(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    // The file is already there, so saveChosen() stops at the question and this call does the
    // writing.
    rig.sheet->replaceConfirmed();
    EXPECT_EQ(exportFileText(path), rig.render(ExportFormat::markdown));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also holds the file's type. The mask leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(ExportSheetModel, AFailedWriteLeavesTheEarlierFileAsItWas) {
    platform::testing::TemporaryFolder folder("export-sheet");
    // A name whose temporary sibling is too long for the file system fails
    // even for root, who writes into read-only folders.
    const std::string longName = std::string(252, 'n') + ".md";
    const fs::path locked = folder / "locked";
    fs::create_directories(locked);
    // A full disk takes the temporary file but none of its bytes.
    const platform::testing::SmallFileSystem disk("export-full", 256 * 1024);
    // Mounting a small file system may not be possible where the test runs, and its case is then
    // skipped. The earlier file has to be written before fill() takes the rest of the space.
    if (disk.mounted()) {
        std::ofstream(disk.path() / "notes.md") << "earlier";
        disk.fill();
    }
    struct Case {
        fs::path path;
        // True where the failure cannot be brought about: root writes to folders whatever their
        // mode, and the full disk needs its mount.
        bool skip;
        // Our words for a full or locked drive; else the system's reason.
        std::optional<std::string> reason;
    };
    // The long name is 252 letters and ".md", 255 bytes in all, the usual limit on Linux. The file
    // itself can exist, but a sibling with a longer name cannot. No exact reason is expected for
    // it, as that text comes from the system.
    const std::vector<Case> cases = {
        {folder.write(longName, "earlier"), false, std::nullopt},
        {folder.write("locked/notes.md", "earlier"), ::geteuid() == 0,
         "the folder can\u2019t be written to"},
        {disk.path() / "notes.md", !disk.mounted(), "the disk is full"},
    };
    // Locked only now, since the list above had to write the earlier file into this folder first.
    // The mode is put back at the end, because files in a folder without write permission cannot
    // be removed.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
    for (const Case& c : cases) {
        if (c.skip) continue;
        SCOPED_TRACE(c.path.string());
        ExportRig rig;
        rig.sheet->exportMeeting();
        rig.sheet->saveChosen(QUrl::fromLocalFile(QString::fromStdString(c.path.string())));
        // The earlier file is there in each case that runs, so the write is tried only after this
        // answer.
        rig.sheet->replaceConfirmed();
        // The reason follows the colon.
        EXPECT_EQ(rig.toast().rfind("Couldn\u2019t save the file: ", 0), 0u) << rig.toast();
        // The toast must be longer than its opening words, so that a failure without a reason does
        // not pass.
        EXPECT_GT(rig.toast().size(), std::string("Couldn\u2019t save the file: ").size());
        if (c.reason) {
            EXPECT_EQ(rig.toast(), "Couldn\u2019t save the file: " + *c.reason);
        }
        EXPECT_TRUE(rig.sheetOpen());
        // A failed write must cost the user neither the earlier file nor the open sheet, from
        // which another place can be tried.
        EXPECT_EQ(exportFileText(c.path), "earlier");
        EXPECT_TRUE(rig.testing.analytics->texts().empty());
    }
    ::chmod(locked.c_str(), 0755);
}

// An answer that names a folder (chosen, typed, with a closing "/", with a
// dot in its name, through "..", or a name whose extension makes a folder's) writes
// nothing and says so plainly; the next dialog starts in that folder, or
// where the name was typed when only the extension named one.
TEST(ExportSheetModel, AFolderForAFileIsToldAndTheNextDialogStartsThere) {
    platform::testing::TemporaryFolder folder("export-folder");
    // The last of these is a folder although its name looks like a file's. Typing "notes" leads to
    // it once the extension is added.
    for (const char* made : {"shown/Projects", "shown/v1.2", "shown/notes.md"})
        fs::create_directories(folder / made);
    const QString root = QString::fromStdString(folder.path().string());
    const QUrl shown = QUrl::fromLocalFile(root + QStringLiteral("/shown"));
    // Builds an answer the way the in-window dialog does, as a path without a scheme below the
    // shown folder.
    const auto typed = [&](const char* name) {
        return QUrl(shown.path() + QLatin1Char('/') + QString::fromUtf8(name));
    };
    struct Case {
        const char* what;
        QUrl chosen;
        std::string folderName;
        const char* startsIn;  // under the temporary folder
    };
    // The folder named by the user becomes the next start, so "Projects/.." leads to "shown". In
    // the last case the user typed "notes" and did not mean the folder "notes.md", so the next
    // dialog stays in "shown".
    const std::vector<Case> cases = {
        {"chosen whole", QUrl::fromLocalFile(root + QStringLiteral("/shown/Projects")), "Projects",
         "shown/Projects"},
        {"typed", typed("Projects"), "Projects", "shown/Projects"},
        {"typed with a closing slash", typed("Projects/"), "Projects", "shown/Projects"},
        {"a dot in its name", typed("v1.2"), "v1.2", "shown/v1.2"},
        {"the folder above", typed("Projects/.."), "shown", "shown"},
        {"made by the extension", typed("notes"), "notes.md", "shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRig rig;
        // Without a dialog object the sheet asks for one through its signal. The signal carries
        // the folder to start in, which SaveDialog::open() does not.
        rig.sheet->setSaveDialog(nullptr);
        std::vector<QUrl> starts;
        QObject::connect(
            rig.sheet.get(), &ExportSheetModel::saveDialogRequested,
            [&](const QUrl& start, const QString&, const QString&) { starts.push_back(start); });
        rig.sheet->exportMeeting();
        rig.sheet->saveChosen(c.chosen, shown);
        EXPECT_EQ(rig.toast(), "\u201C" + c.folderName + "\u201D is a folder. Choose a file name.");
        EXPECT_TRUE(rig.toastFails());
        EXPECT_TRUE(rig.sheetOpen());
        EXPECT_EQ(rig.sheet->replacing(), QString());
        EXPECT_TRUE(rig.testing.analytics->texts().empty());
        // The names that would appear if the extension were added to the folder's own name.
        for (const char* name : {"shown/Projects.md", "shown/v1.2.md", "shown.md"})
            EXPECT_FALSE(fs::exists(folder / name)) << name;

        rig.sheet->exportMeeting();
        // The first request came from the export that failed, so the second entry is the one that
        // shows where the dialog starts now.
        ASSERT_EQ(starts.size(), 2u);
        const fs::path start = folder / c.startsIn;
        // Appending an empty part to the path adds a closing slash, which the start folder's URL
        // is expected to have. It also lets the next step append "minutes" directly.
        EXPECT_EQ(starts[1], QUrl::fromLocalFile(
                                 QString::fromStdString((start.lexically_normal() / "").string())));
        rig.sheet->saveChosen(QUrl(starts[1].path() + QStringLiteral("minutes")), starts[1]);
        EXPECT_EQ(rig.toast(), "Exported minutes.md");
        EXPECT_EQ(exportFileText(start / "minutes.md"), rig.render(ExportFormat::markdown));
        // Several cases start in the same folder. A file left behind would make the next one stop
        // at the replace question instead of saving.
        fs::remove(start / "minutes.md");
    }
}

TEST(ExportSheetModel, APathThatIsNoLocalFileIsNotSaved) {
    ExportRig rig;
    rig.sheet->exportMeeting();
    // A web address has a path that ends like a file name, so the scheme has to be looked at
    // before the path is used.
    rig.sheet->saveChosen(QUrl(QStringLiteral("https://example.com/notes.md")));
    EXPECT_EQ(rig.toast(), "Couldn\u2019t save the file: it is not a file on this computer");
    EXPECT_TRUE(rig.sheetOpen());
}

TEST(ExportSheetModel, AMeetingDeletedWhileOpenIsNotExported) {
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "save");
        ExportRig rig;
        rig.sheet->chooseDestination(copy);
        // The meeting goes after the sheet has opened, so the id the sheet holds no longer leads
        // to anything. Both destinations must notice this before the clipboard is written or a
        // dialog opens.
        rig.testing.store->deleteMeeting("m1");
        rig.sheet->exportMeeting();
        EXPECT_EQ(rig.toast(), "Couldn\u2019t export this meeting");
        EXPECT_TRUE(rig.sheetOpen());
        EXPECT_TRUE(rig.clipboard->texts.empty());
        EXPECT_TRUE(rig.dialog->asked.empty());
    }
}

// Every way an export goes wrong is told with the error mark, and only
// what was done with the check.
TEST(ExportSheetModel, AFailedExportIsToldAsAFailureNeverAsDone) {
    platform::testing::TemporaryFolder folder("export-kind");
    struct Case {
        const char* what;
        std::function<void(ExportRig&)> act;
        // Compared as a beginning, because the reason after the colon can depend on the system.
        const char* toastStart;
        bool fails;
    };
    const std::vector<Case> cases = {
        {"a folder that is not there",
         [](ExportRig& rig) {
             rig.sheet->exportMeeting();
             // Folders cannot be created under /proc, even by root, so this parent folder is
             // missing wherever the test runs.
             rig.sheet->saveChosen(QUrl::fromLocalFile("/proc/orvo-nowhere/notes.md"));
         },
         "Couldn\u2019t save the file: ", true},
        {"no local file",
         [](ExportRig& rig) {
             rig.sheet->exportMeeting();
             rig.sheet->saveChosen(QUrl(QStringLiteral("https://example.com/notes.md")));
         },
         "Couldn\u2019t save the file: ", true},
        {"a deleted meeting",
         [](ExportRig& rig) {
             rig.testing.store->deleteMeeting("m1");
             rig.sheet->exportMeeting();
         },
         "Couldn\u2019t export this meeting", true},
        {"no bytes",
         [](ExportRig& rig) {
             // The lambda takes whatever arguments the step is called with, and std::nullopt
             // converts to its optional result.
             rig.sheet->setFileBytes([](auto&&...) { return std::nullopt; });
             rig.sheet->exportMeeting();
         },
         "Couldn\u2019t prepare this export", true},
        {"saved",
         [&folder](ExportRig& rig) {
             rig.sheet->exportMeeting();
             rig.sheet->saveChosen(
                 QUrl::fromLocalFile(QString::fromStdString((folder / "saved.md").string())));
         },
         "Exported saved.md", false},
        {"copied",
         [](ExportRig& rig) {
             rig.sheet->chooseDestination(true);
             rig.sheet->exportMeeting();
         },
         "Copied to the clipboard", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportRig rig;
        c.act(rig);
        EXPECT_EQ(rig.toast().rfind(c.toastStart, 0), 0u) << rig.toast();
        // Checks the kind of toast apart from its words, since a failure shown with the mark of
        // success would have the right text and still mislead.
        EXPECT_EQ(rig.toastFails(), c.fails);
    }
}

// A box for a translation the meeting does not hold would be ticked and
// then left out of the file: the row comes and goes with the translation
// into the target of the moment.
TEST(ExportSheetModel, OffersTheTranslationOnlyWhenTheMeetingHoldsOne) {
    ExportRig rig;
    const QString vietnamese = QStringLiteral("Translation (Vietnamese)");
    EXPECT_FALSE(rig.sheet->hasTranslation());
    EXPECT_FALSE(exportRowTitles(*rig.sheet).contains(vietnamese));
    // Without a translation the export must not mention one, although the option for it may be on.
    EXPECT_EQ(rig.render(ExportFormat::markdown).find("translation"), std::string::npos);

    rig.translate();
    rig.reopen();
    int rowChanges = 0;
    // Connected after reopen(), which replaced the sheet. A connection made earlier would have
    // gone with the old one.
    QObject::connect(rig.sheet.get(), &ExportSheetModel::rowsChanged, [&] { ++rowChanges; });
    EXPECT_TRUE(rig.sheet->hasTranslation());
    EXPECT_TRUE(exportRowTitles(*rig.sheet).contains(vietnamese));
    EXPECT_TRUE(rig.sheet->option(QStringLiteral("translations")));
    EXPECT_NE(rig.render(ExportFormat::markdown).find("Xin ch\u00E0o"), std::string::npos);

    // Another target the meeting holds nothing in.
    Staging::set(translationOf(*rig.testing.model).translationDestination,
                 Model::TranslationDestination::english);
    // The same open sheet follows the target: the Vietnamese text is still in the store, but there
    // is none in English, so the row goes and rowsChanged tells QML to read the rows again.
    EXPECT_FALSE(rig.sheet->hasTranslation());
    EXPECT_GE(rowChanges, 1);
    for (const QString& title : exportRowTitles(*rig.sheet))
        EXPECT_FALSE(title.startsWith(QStringLiteral("Translation"))) << title.toStdString();

    // Going back to Vietnamese brings the row back without a new sheet, since the stored
    // translation was not touched.
    Staging::set(translationOf(*rig.testing.model).translationDestination,
                 Model::TranslationDestination::vietnamese);
    EXPECT_TRUE(exportRowTitles(*rig.sheet).contains(vietnamese));
}

}  // namespace
}  // namespace OrvoUI::Sheets
