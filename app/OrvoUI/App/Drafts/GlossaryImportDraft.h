#pragma once
// The glossary import sheet's draft made over `AppBridge` (its library): the sheet
// model's state and texts as properties, the text re-planned at most once
// per executor turn (after 150 ms of quiet for texts over 64 KiB, so a long
// paste is not planned per key), files read on a worker so a pipe or a slow
// disk never holds the window, the choices, and applying through the model,
// which closes the sheet once something was written. A file chosen after
// the sheet closed, or superseded by a later one, loads nothing. Reads its
// defaults and writes nothing without an area or once the model is gone.
// Main thread only.

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/GlossaryImportSheetModel.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <string>

namespace OrvoRuntime {
class MainExecutor;
}

namespace OrvoUI::App {

class AppBridge;

// The planned import's counts by kind, and the skipped lines'.
class GlossaryImportCounts {
    Q_GADGET
    QML_VALUE_TYPE(glossaryImportCounts)
    Q_PROPERTY(int newCount READ newCount CONSTANT)
    Q_PROPERTY(int conflictCount READ conflictCount CONSTANT)
    Q_PROPERTY(int sameCount READ sameCount CONSTANT)
    Q_PROPERTY(int duplicateCount READ duplicateCount CONSTANT)
    Q_PROPERTY(int skippedCount READ skippedCount CONSTANT)

  public:
    GlossaryImportCounts() = default;
    explicit GlossaryImportCounts(const Model::GlossaryImport::Plan& plan);

    int newCount() const { return new_; }
    int conflictCount() const { return conflict_; }
    int sameCount() const { return same_; }
    int duplicateCount() const { return duplicate_; }
    int skippedCount() const { return skipped_; }

  private:
    int new_ = 0;
    int conflict_ = 0;
    int same_ = 0;
    int duplicate_ = 0;
    int skipped_ = 0;
};

// One field of a conflict, the glossary's value beside the file's.
class GlossaryImportComparison {
    Q_GADGET
    QML_VALUE_TYPE(glossaryImportComparison)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString yours READ yours CONSTANT)
    Q_PROPERTY(QString file READ file CONSTANT)

  public:
    GlossaryImportComparison() = default;
    explicit GlossaryImportComparison(Model::GlossaryImportSheetModel::Comparison line)
        : value_(std::move(line)) {}

    QString label() const { return QString::fromStdString(value_.label); }
    QString yours() const { return QString::fromStdString(value_.yours); }
    QString file() const { return QString::fromStdString(value_.file); }

    bool operator==(const GlossaryImportComparison& other) const { return value_ == other.value_; }

  private:
    Model::GlossaryImportSheetModel::Comparison value_;
};

// One row of the sheet's list: a planned item, or a skipped line (kind
// "skipped", with its line and reason and a negative id).
struct GlossaryImportLine {
    std::int64_t itemID = 0;  // what choiceOf and setChoice take
    std::string term{};
    std::string languages{};  // codes separated by spaces, "" for none
    std::int64_t line = 0;
    std::string kind{};  // "new", "same", "conflict", "duplicate" or "skipped"
    std::string kindLabel{};
    std::string kindToken{};                                                // a colour token's name
    std::string note{};                                                     // a duplicate's
    std::vector<Model::GlossaryImportSheetModel::Comparison> comparison{};  // a conflict's
    std::string reason{};                                                   // a skipped line's

    bool operator==(const GlossaryImportLine&) const = default;
};

// Keyed by itemID. Roles: itemID, term, languages, line, kind, kindLabel,
// kindToken, note, comparison, reason.
class GlossaryImportLines : public RecordListModel<GlossaryImportLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by GlossaryImportDraft")

  public:
    explicit GlossaryImportLines(QObject* parent = nullptr);
};

class GlossaryImportDraft : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("OrvoUI/App/AppBridge.h")
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppBridge* bridge READ bridge WRITE setBridge NOTIFY changed)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The last file read, or "Choose a file…".
    Q_PROPERTY(QString fileLabel READ fileLabel NOTIFY changed)
    Q_PROPERTY(QString defaultLanguage READ defaultLanguage WRITE setDefaultLanguage NOTIFY changed)
    Q_PROPERTY(bool onlyProblems READ onlyProblems WRITE setOnlyProblems NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY changed)
    Q_PROPERTY(int editorHeight READ editorHeight NOTIFY changed)
    Q_PROPERTY(qreal listMostHeight READ listMostHeight CONSTANT)
    Q_PROPERTY(qreal listLeastHeight READ listLeastHeight CONSTANT)
    Q_PROPERTY(OrvoUI::App::GlossaryImportCounts counts READ counts NOTIFY changed)
    Q_PROPERTY(QString conflictLabel READ conflictLabel NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(bool filterShown READ filterShown NOTIFY changed)
    Q_PROPERTY(bool listShown READ listShown NOTIFY changed)
    Q_PROPERTY(bool setAllShown READ setAllShown NOTIFY changed)
    Q_PROPERTY(QString applyTitle READ applyTitle NOTIFY choicesChanged)
    Q_PROPERTY(bool canApply READ canApply NOTIFY choicesChanged)
    // The rows shown, then the skipped lines. Their choices are read by id.
    Q_PROPERTY(OrvoUI::App::GlossaryImportLines* items READ items CONSTANT)
    Q_PROPERTY(QStringList resolutionLabels READ resolutionLabels CONSTANT)
    // Moves with every change of a choice, for bindings over choiceOf.
    Q_PROPERTY(int choiceRevision READ choiceRevision NOTIFY choicesChanged)

  public:
    explicit GlossaryImportDraft(QObject* parent = nullptr);
    ~GlossaryImportDraft() override;

    LibraryArea* library() const { return library_; }
    AppBridge* bridge() const { return bridge_; }
    // Follows what `bridge` lends, or nothing for none.
    void setBridge(AppBridge* bridge);
    QString text() const { return text_; }
    void setText(const QString& text);
    QString fileLabel() const;
    QString defaultLanguage() const;
    void setDefaultLanguage(const QString& code);
    bool onlyProblems() const { return sheet_.onlyProblems(); }
    void setOnlyProblems(bool on);
    QString problem() const;
    bool hasPlan() const { return sheet_.plan().has_value(); }
    int editorHeight() const { return sheet_.editorHeight(); }
    static qreal listMostHeight() { return Model::GlossaryImportSheetModel::listMostHeight; }
    static qreal listLeastHeight() { return Model::GlossaryImportSheetModel::listLeastHeight; }
    GlossaryImportCounts counts() const;
    QString conflictLabel() const;
    QString summary() const;
    bool filterShown() const { return sheet_.filterShown(); }
    bool listShown() const { return sheet_.listShown(); }
    bool setAllShown() const { return sheet_.setAllShown(); }
    QString applyTitle() const;
    bool canApply() const { return sheet_.canApply(); }
    GlossaryImportLines* items() { return &items_; }
    QStringList resolutionLabels() const;
    int choiceRevision() const { return choiceRevision_; }

    const Model::GlossaryImportSheetModel& sheet() const { return sheet_; }

    // The resolution of an item as an index into resolutionLabels.
    Q_INVOKABLE int choiceOf(qint64 itemID) const;
    Q_INVOKABLE void setChoice(qint64 itemID, int resolution);
    Q_INVOKABLE void setAll(int resolution);
    // Moves the choice of the conflict on row `row` of the items by `step`,
    // within the three resolutions; nothing for a row of another kind.
    Q_INVOKABLE void stepChoice(int row, int step);
    // Reads the chosen file on a worker, then loads it.
    Q_INVOKABLE void load(const QUrl& file);
    // Re-plans now, as a settled edit would.
    Q_INVOKABLE void read();
    // Writes the plan; closes the sheet when something was written.
    Q_INVOKABLE void apply();
    // Closes the sheet without writing; a file still being read is dropped.
    Q_INVOKABLE void cancel();

  signals:
    void changed();
    void textChanged();
    void choicesChanged();

  private:
    void setLibrary(LibraryArea* library);

    QPointer<AppBridge> bridge_;
    static QCoro::Task<void> readWhenQuiet(OrvoRuntime::MainExecutor& executor,
                                           QPointer<GlossaryImportDraft> draft,
                                           std::uint64_t generation);
    static QCoro::Task<void> loadTask(OrvoRuntime::MainExecutor& executor,
                                      QPointer<GlossaryImportDraft> draft, std::string path,
                                      std::uint64_t generation);
    void schedule();
    void replan();
    void publish();

    QPointer<LibraryArea> library_;
    Model::GlossaryImportSheetModel sheet_;
    QString text_;
    GlossaryImportLines items_;
    std::uint64_t editGeneration_ = 0;
    std::uint64_t loadGeneration_ = 0;
    bool scheduled_ = false;
    int choiceRevision_ = 0;
};

}  // namespace OrvoUI::App
