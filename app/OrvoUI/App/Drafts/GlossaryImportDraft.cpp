/*
 * Takes glossary text, typed or read from a file, through a plan, the user's choices on conflicts
 * and the final import. `sheet_` owns the text, plan and choices; this class decides when the text
 * is read again and turns the result into rows. Edits pass through schedule() to replan(), file
 * loads through loadTask(), and both finish in publish(). Work that finishes late is dropped by
 * comparing generations: `editGeneration_` for delayed reads, `loadGeneration_` for files. apply()
 * hands the plan to the library and closes the sheet if anything was written.
 */
#include "OrvoUI/App/Drafts/GlossaryImportDraft.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/UnicodeText.h"

#include <QCoroTask>

namespace OrvoUI::App {

namespace {

using ImportItem = Model::GlossaryImport::Item;
using ImportKind = Model::GlossaryImport::Kind;
using Model::GlossaryImport::Resolution;

// Longer texts wait for a pause in the typing before they are planned again.
constexpr qsizetype quietTextBytes = 64 * 1024;
// The wait is counted afresh from each long edit, so steady typing with gaps under 150 ms keeps
// putting the read off.
constexpr double quietSeconds = 0.15;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// stepChoice() compares a row's kind with "conflict", so that string must stay the same in both
// places. New items leave the switch and share the final return with values outside the enum.
QString kindName(ImportKind::Case kind) {
    switch (kind) {
        case ImportKind::Case::conflict:
            return QStringLiteral("conflict");
        case ImportKind::Case::duplicateInFile:
            return QStringLiteral("duplicate");
        case ImportKind::Case::same:
            return QStringLiteral("same");
        case ImportKind::Case::new_:
            break;
    }
    return QStringLiteral("new");
}

// Copies what a row shows out of the plan's item, so the rows do not depend on the plan once it is
// replaced by a later read.
GlossaryImportLine itemLine(const ImportItem& item) {
    using Sheet = Model::GlossaryImportSheetModel;
    GlossaryImportLine line;
    line.itemID = item.id();
    line.term = item.row.term;
    line.languages = Model::unicode::join(item.row.languages, " ");
    line.line = item.row.line;
    line.kind = kindName(item.kind.case_).toStdString();
    line.kindLabel = Sheet::kindLabel(item);
    line.kindToken = Sheet::kindToken(item);
    if (item.kind.case_ == ImportKind::Case::duplicateInFile)
        line.note =
            "Same term as line " + std::to_string(item.kind.firstLine) + ": only that one is used.";
    // Other kinds keep an empty comparison.
    if (item.kind.case_ == ImportKind::Case::conflict) line.comparison = Sheet::comparison(item);
    return line;
}

// The position in this array is the number QML uses for a choice: 0 keeps the existing term, 1
// takes the imported one, 2 merges. Labels, choiceOf() and the setters share this order, and their
// bounds of 2 and 3 are written out, so a new entry means changing those as well.
constexpr Resolution resolutions[] = {Resolution::keepExisting, Resolution::useImported,
                                      Resolution::merge};

}  // namespace

GlossaryImportCounts::GlossaryImportCounts(const Model::GlossaryImport::Plan& plan)
    : new_(static_cast<int>(plan.newCount())),
      conflict_(static_cast<int>(plan.conflictCount())),
      same_(static_cast<int>(plan.sameCount())),
      duplicate_(static_cast<int>(plan.duplicateCount())),
      skipped_(static_cast<int>(plan.skipped.size())) {}

// Rows are keyed by the item id as text, so ids must be unique over items and skipped lines
// together.
GlossaryImportLines::GlossaryImportLines(QObject* parent)
    : RecordListModel(
          [](const GlossaryImportLine& line) { return std::to_string(line.itemID); },
          {
              field("itemID", &GlossaryImportLine::itemID),
              field("term", &GlossaryImportLine::term),
              field("languages", &GlossaryImportLine::languages),
              field("line", &GlossaryImportLine::line),
              field("kind", &GlossaryImportLine::kind),
              field("kindLabel", &GlossaryImportLine::kindLabel),
              field("kindToken", &GlossaryImportLine::kindToken),
              field("note", &GlossaryImportLine::note),
              // A conflict's fields, as GlossaryImportComparison values.
              {"comparison",
               [](const GlossaryImportLine& line) {
                   QVariantList values;
                   for (const auto& part : line.comparison)
                       values.push_back(QVariant::fromValue(GlossaryImportComparison(part)));
                   return QVariant(values);
               },
               [](const GlossaryImportLine& a, const GlossaryImportLine& b) {
                   // Compares the underlying parts, which avoids building and comparing two
                   // variant lists.
                   return a.comparison == b.comparison;
               }},
              field("reason", &GlossaryImportLine::reason),
          },
          parent) {}

// `items_` is both a member and a child object. Members are destroyed before the QObject base, so
// it has left the child list by the time the base deletes its children.
GlossaryImportDraft::GlossaryImportDraft(QObject* parent) : QObject(parent), items_(this) {}

GlossaryImportDraft::~GlossaryImportDraft() = default;

void GlossaryImportDraft::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

// Does not read the text again; the plan stays as it was until the next edit or read().
void GlossaryImportDraft::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    emit changed();
}

// The early return also ends the echo when a text field bound to this property writes back what it
// was just given. The generation must move before schedule(), which hands it to the delayed read.
void GlossaryImportDraft::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    sheet_.setText(text.toStdString());
    ++editGeneration_;
    emit textChanged();
    schedule();
}

QString GlossaryImportDraft::fileLabel() const {
    return sheet_.fileName() ? qs(*sheet_.fileName()) : QStringLiteral("Choose a file\u2026");
}

QString GlossaryImportDraft::defaultLanguage() const {
    return qs(sheet_.defaultLanguage());
}

void GlossaryImportDraft::setDefaultLanguage(const QString& code) {
    if (code == defaultLanguage()) return;
    sheet_.setDefaultLanguage(code.toStdString());
    emit changed();
}

// The filter alters just which items are shown, so publishing again is enough and the plan is not
// read anew.
void GlossaryImportDraft::setOnlyProblems(bool on) {
    if (on == sheet_.onlyProblems()) return;
    sheet_.setOnlyProblems(on);
    publish();
}

QString GlossaryImportDraft::problem() const {
    return sheet_.problem() ? qs(*sheet_.problem()) : QString();
}

GlossaryImportCounts GlossaryImportDraft::counts() const {
    const auto& plan = sheet_.plan();
    return plan ? GlossaryImportCounts(*plan) : GlossaryImportCounts();
}

QString GlossaryImportDraft::conflictLabel() const {
    const auto& plan = sheet_.plan();
    return plan && plan->conflictCount() == 1 ? QStringLiteral("conflict")
                                              : QStringLiteral("conflicts");
}

QString GlossaryImportDraft::summary() const {
    return qs(sheet_.summary());
}

QString GlossaryImportDraft::applyTitle() const {
    return qs(sheet_.applyTitle());
}

QStringList GlossaryImportDraft::resolutionLabels() const {
    QStringList labels;
    for (const Resolution r : resolutions)
        labels.push_back(qs(Model::GlossaryImportSheetModel::resolutionLabel(r)));
    return labels;
}

// Turns the stored resolution into its index in `resolutions`, falling back to 0.
int GlossaryImportDraft::choiceOf(qint64 itemID) const {
    const Resolution chosen = sheet_.choice(itemID);
    for (int i = 0; i < 3; ++i)
        if (resolutions[i] == chosen) return i;
    return 0;
}

void GlossaryImportDraft::setChoice(qint64 itemID, int resolution) {
    // The number comes from QML and indexes an array, so values outside 0 to 2 are ignored.
    if (resolution < 0 || resolution > 2) return;
    sheet_.setChoice(itemID, resolutions[resolution]);
    ++choiceRevision_;
    emit choicesChanged();
}

// Moves a conflict's choice by `step`, for a row given by its position in the shown list rather
// than by item id.
void GlossaryImportDraft::stepChoice(int row, int step) {
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= items_.rows().size()) return;
    const GlossaryImportLine& line = items_.rows()[static_cast<std::size_t>(row)];
    if (line.kind != "conflict") return;
    // Clamped, so the choice stops at the ends: from 2 a step of 1 stays at 2, and from 0 a step
    // of -1 stays at 0.
    setChoice(line.itemID, std::clamp(choiceOf(line.itemID) + step, 0, 2));
}

void GlossaryImportDraft::setAll(int resolution) {
    if (resolution < 0 || resolution > 2) return;
    sheet_.setAll(resolutions[resolution]);
    ++choiceRevision_;
    emit choicesChanged();
}

// Picks when to read the text again: at once without a model, since there is no executor to wait
// on; after a pause for long text; otherwise in one posted task.
void GlossaryImportDraft::schedule() {
    const auto model = library_ ? library_->heldModel().lock() : nullptr;
    if (!model) {
        replan();
        return;
    }
    OrvoRuntime::MainExecutor& executor = environmentOf(*model).executor;
    // QString's size counts UTF-16 units, so the pause applies from 65537 units upwards.
    if (text_.size() > quietTextBytes) {
        OrvoRuntime::spawn(readWhenQuiet(executor, QPointer(this), editGeneration_),
                           "glossary import quiet read");
        return;
    }
    // Several short edits before the task runs share one read, which sees the latest text because
    // setText() has already passed it to the sheet.
    if (scheduled_) return;
    scheduled_ = true;
    executor.post([draft = QPointer(this)] {
        // The draft may be destroyed before this runs, and a read made in the meantime clears the
        // flag, leaving nothing to do here.
        if (draft && draft->scheduled_) draft->replan();
    });
}

QCoro::Task<void> GlossaryImportDraft::readWhenQuiet(OrvoRuntime::MainExecutor& executor,
                                                     QPointer<GlossaryImportDraft> draft,
                                                     std::uint64_t generation) {
    co_await executor.sleep(quietSeconds);
    // Each long edit starts its own wait, and only the newest one reads. If edits 7 and 8 overlap,
    // the wait for 7 wakes to find 8 and stops.
    if (draft && draft->editGeneration_ == generation) draft->replan();
}

void GlossaryImportDraft::read() {
    replan();
}

// Clearing the flag first retires a task still queued. Without a model the text is planned against
// an empty glossary.
void GlossaryImportDraft::replan() {
    scheduled_ = false;
    const auto model = library_ ? library_->heldModel().lock() : nullptr;
    sheet_.read(model ? storeOf(*model).glossary() : std::vector<Model::GlossaryTerm>{});
    publish();
}

// Rebuilds the whole list from the sheet's current plan, then signals, so that handlers find the
// new rows. The choice revision moves too, since a new plan can change what choiceOf() answers.
void GlossaryImportDraft::publish() {
    std::vector<GlossaryImportLine> lines;
    for (const ImportItem* item : sheet_.shownItems()) lines.push_back(itemLine(*item));
    // The skipped lines follow the rows in the same list, whatever the filter.
    if (sheet_.plan()) {
        std::int64_t position = 0;
        for (const auto& skipped : sheet_.plan()->skipped) {
            GlossaryImportLine line;
            // Skipped lines have no item id, so they get -1, -2 and so on in order, to keep their
            // keys apart from the items'.
            line.itemID = -(++position);
            line.line = skipped.line;
            line.kind = "skipped";
            line.kindToken = "t3";
            line.reason = skipped.reason;
            lines.push_back(std::move(line));
        }
    }
    items_.show(std::move(lines));
    ++choiceRevision_;
    emit changed();
    emit choicesChanged();
}

// Accepts local files only; other URLs, or a missing model, are ignored. Raising the generation
// here makes a load already under way stale, so the file chosen last wins.
void GlossaryImportDraft::load(const QUrl& file) {
    const QString path = file.isLocalFile() ? file.toLocalFile() : QString();
    const auto model = library_ ? library_->heldModel().lock() : nullptr;
    if (path.isEmpty() || !model) return;
    OrvoRuntime::spawn(loadTask(environmentOf(*model).executor, QPointer(this), path.toStdString(),
                                ++loadGeneration_),
                       "glossary import file");
}

QCoro::Task<void> GlossaryImportDraft::loadTask(OrvoRuntime::MainExecutor& executor,
                                                QPointer<GlossaryImportDraft> draft,
                                                std::string path, std::uint64_t generation) {
    // Named, not a temporary of the co_await expression: g++ 12 destroys such
    // a temporary's captures twice.
    auto work = [path] { return Model::GlossaryImportSheetModel::readFile(path); };
    auto read = co_await executor.runInBackground(std::move(work));
    // While the file was being read the draft may have gone, a newer load may have started, or the
    // sheet may have been applied or cancelled.
    if (!draft || draft->loadGeneration_ != generation) co_return;
    if (read.problem) {
        // A failed read leaves `text_` untouched and publishes the sheet's state, problem
        // included.
        draft->sheet_.loadFailed(*read.problem);
        draft->publish();
        co_return;
    }
    // Locked again because the model may have gone during the read.
    const auto model = draft->library_ ? draft->library_->heldModel().lock() : nullptr;
    if (!model) co_return;
    draft->sheet_.loaded(path, std::move(*read.text), storeOf(*model).glossary());
    // The sheet has just planned the loaded text, so a queued read and one still waiting for quiet
    // are both called off.
    draft->scheduled_ = false;
    ++draft->editGeneration_;
    // Assigned directly because setText() would send the text back to the sheet and schedule
    // another read.
    draft->text_ = qs(draft->sheet_.text());
    emit draft->textChanged();
    draft->publish();
}

void GlossaryImportDraft::apply() {
    const auto model = library_ ? library_->heldModel().lock() : nullptr;
    if (!model || !sheet_.plan()) return;
    const int written = library_->importGlossary(*sheet_.plan(), defaultLanguage());
    // When nothing was written the sheet stays open. Otherwise the generation moves, so a file
    // still being read cannot change the draft after the import.
    if (written > 0) {
        ++loadGeneration_;
        navigationOf(*model).closeSheet();
    }
}

void GlossaryImportDraft::cancel() {
    // Done even without a model, so that a pending file load is dropped either way.
    ++loadGeneration_;
    const auto model = library_ ? library_->heldModel().lock() : nullptr;
    if (model) navigationOf(*model).closeSheet();
}

}  // namespace OrvoUI::App
