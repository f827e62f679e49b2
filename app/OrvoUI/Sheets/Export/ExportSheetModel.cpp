/*
 * Turns the choices made in the export sheet into clipboard text or a file on disk. Two constant
 * tables, one of formats and one of option fields, drive the rows, the checks and the toggles, so
 * most getters are lookups in them. An export renders the meeting first; a copy ends there, while
 * a save parks its bytes in `pending_`, waits for the dialog's answer, and may park them again in
 * `replacement_` until the user agrees to overwrite. Each parked state is taken out before it is
 * acted on, so one answer is used once. Changes in the store or the translation target come in
 * through the topics and refresh the cached sizes and rows.
 */
#include "OrvoUI/Sheets/Export/ExportSheetModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/ExportLook.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Export/PDF/MeetingPDF.h"
#include "OrvoUI/Model/Export/TranscriptExport.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SettingsAnalytics.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Files/Files.h"
#include "Log/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

namespace OrvoUI::Sheets {

namespace {

using Model::AppModel;
using Model::ExportFormat;
using Model::ExportOptions;
using Model::Meeting;
using Topic = Model::AppModelTopic;

// One row per format. The position in `formatRows` is the index that QML passes to chooseFormat
// and reads from formatIndex, so reordering the rows reorders the chips as well.
struct FormatRow {
    ExportFormat format;
    const char* icon;
    // The translation and paragraph rows, and the clipboard tile.
    bool translationRows;
    // False for PDF alone. Both offersCopy and the guard in chooseDestination read it.
    bool copyTile;
};

constexpr std::array<FormatRow, 5> formatRows = {{
    {ExportFormat::markdown, "markdown", true, true},
    {ExportFormat::pdf, "picture_as_pdf", true, false},
    {ExportFormat::text, "notes", true, true},
    {ExportFormat::subtitles, "subtitles", false, true},
    {ExportFormat::json, "data_object", false, true},
}};

// A format without a row falls back to the first one, markdown, so callers get a valid reference
// into the constant table.
const FormatRow& rowOf(ExportFormat format) {
    for (const FormatRow& row : formatRows)
        if (row.format == format) return row;
    return formatRows.front();
}

// Passes the length explicitly, so the view need not end in a null character. The text must be
// UTF-8.
QString qml(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The raw value does several jobs: chip label, start of the caption, dialog filter and lookup key
// in trackUsage. Changing it changes all of them.
std::string labelOf(ExportFormat format) {
    return std::string(platform::rawValue(format));
}

// The option fields by name, in the order of the rows.
struct OptionField {
    // The key QML uses in `checks`, option and toggleOption. Each name except "translations" also
    // needs a title in optionRows.
    const char* name;
    // A pointer to the member lets one loop read or flip any option without a branch per field.
    bool ExportOptions::*member;
};

constexpr std::array<OptionField, 8> optionFields = {{
    {"summary", &ExportOptions::summary},
    {"transcript", &ExportOptions::transcript},
    {"actionItems", &ExportOptions::actionItems},
    {"timestamps", &ExportOptions::timestamps},
    {"speakerNames", &ExportOptions::speakerNames},
    {"bookmarksOnly", &ExportOptions::bookmarksOnly},
    {"translations", &ExportOptions::translations},
    {"paragraphs", &ExportOptions::paragraphs},
}};

const platform::Logger& exportLogger() {
    static const platform::Logger& instance = platform::appLogger("export");
    return instance;
}

// Why a step of the write failed, read at once, before anything else can
// change errno: our words for an absent, full or locked drive; Qt's, which
// are the system's, for the rest, and those go to the log too.
QString failureText(const QSaveFile& file) {
    const int number = errno;
    const QString system = file.errorString();
    // Only a failure with wording of our own is logged here, since the user then no longer sees
    // the system's text.
    if (const auto reason = platform::files::failureReason(number)) {
        exportLogger().error("file not saved: {}", platform::pub(system.toStdString()));
        return QString::fromStdString(*reason);
    }
    return system;
}

// Why the write failed; none when the file is in place.
std::optional<QString> writeWhole(const QString& path, const std::vector<std::uint8_t>& bytes) {
    QSaveFile file(path);
    // A folder that refuses the temporary file must not get the bytes
    // written into the earlier file in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return failureText(file);
    const QFileInfo earlier(path);
    // The mode is set before any byte is written, so the renamed file arrives with the earlier
    // one's permissions. If it can't be set, the save is given up rather than the mode changed.
    if (earlier.exists() && !file.setPermissions(earlier.permissions())) {
        // The reason is taken before cancelWriting, which records an error of its own and would
        // hide the real one.
        const QString reason = failureText(file);
        file.cancelWriting();
        return reason;
    }
    const auto size = static_cast<qint64>(bytes.size());
    // The bytes wait in the file's buffer, and a full disk refuses them only
    // as they are flushed, which the commit does without telling: it would
    // put a cut or empty file in the earlier one's place.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.flush()) {
        const QString reason = failureText(file);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return failureText(file);
    return std::nullopt;
}

// The folder the dialog starts in: the user's documents, else home. The
// closing "/" makes a bare name resolve inside it.
QUrl proposedFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The reported documents folder need not exist, so it is checked before it is offered.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/'));
}

// A name typed as text and parsed as a URL, whole again: QUrl cut it at a
// "?" or "#" into a query or fragment, which in a file's name are plain
// characters.
QString typedName(const QUrl& typed) {
    // For "notes?v2#1.md" the path is "notes", the query "v2" and the fragment "1.md"; joined with
    // their marks they give the typed name back. Testing hasQuery rather than the query's text
    // keeps a lone closing "?" too.
    QString name = typed.path(QUrl::FullyDecoded);
    if (typed.hasQuery()) name += QLatin1Char('?') + typed.query(QUrl::FullyDecoded);
    if (typed.hasFragment()) name += QLatin1Char('#') + typed.fragment(QUrl::FullyDecoded);
    return name;
}

// Qt's in-window dialog answers a typed name with no file URL but the
// shown folder's path, a "/" and the text as typed, without a scheme: an
// absolute or "~/" name would land under the shown folder. Only the typed
// part is read as a typed path, so a folder that is itself named "~" stays
// that folder.
QUrl typedAnswer(const QUrl& chosen, const QUrl& shown) {
    // An answer with a scheme is already a full URL, and without a local shown folder there is no
    // start to strip, so both pass through unchanged.
    if (!chosen.isRelative() || !shown.isLocalFile()) return chosen;
    const QString start = shown.path(QUrl::FullyDecoded) + QLatin1Char('/');
    const QString whole = typedName(chosen);
    if (!whole.startsWith(start)) return chosen;
    // With "/home/u/Docs" shown, typing "/tmp/a.md" arrives as "/home/u/Docs//tmp/a.md". Cutting
    // off "/home/u/Docs/" leaves "/tmp/a.md", an absolute path again. Typing "~/a.md" leaves
    // "~/a.md", and mid(1) below keeps the "/" that joins it to the home folder.
    const QString typed = whole.mid(start.size());
    if (typed.startsWith(QLatin1Char('/'))) return QUrl::fromLocalFile(typed);
    if (typed.startsWith(QStringLiteral("~/")))
        return QUrl::fromLocalFile(QDir::homePath() + typed.mid(1));
    return QUrl::fromLocalFile(QDir(shown.toLocalFile()).filePath(typed));
}

}  // namespace

// Sets working defaults that the setters can replace. No model is followed yet, so there is no
// meeting to show and exportMeeting returns at once.
ExportSheetModel::ExportSheetModel(QObject* parent)
    : App::Presenter(parent),
      clipboard_(DesignSystem::systemClipboard()),
      fileBytes_([](Model::ExportFormat format, const std::string& meetingID,
                    const Model::MeetingStore& store, const Model::ExportOptions& options) {
          return Model::MeetingExport::data(format, meetingID, store, options,
                                            DesignSystem::exportLook());
      }) {}

ExportSheetModel::ExportSheetModel(const std::shared_ptr<AppModel>& model,
                                   std::optional<std::string> meetingID, QObject* parent)
    : ExportSheetModel(parent) {
    // Set before following, because refreshTranslated needs the meeting to decide whether the
    // translation row is offered.
    meetingID_ = std::move(meetingID);
    follow(model);
}

ExportSheetModel::~ExportSheetModel() = default;

void ExportSheetModel::setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard) {
    clipboard_ = std::move(clipboard);
}

void ExportSheetModel::setSaveDialog(std::shared_ptr<SaveDialog> dialog) {
    dialog_ = std::move(dialog);
}

void ExportSheetModel::setFileBytes(FileBytes fileBytes) {
    fileBytes_ = std::move(fileBytes);
}

// A new translation target always announces the rows, since the language is part of a row's title
// even when `translated_` stays the same. The captions follow through `changed`, as the target is
// part of their key.
App::Presenter::TopicTable ExportSheetModel::topics() {
    return {
        on({Model::AppModelTranslationTopic::translationDestination},
           &ExportSheetModel::rowsChanged),
        on({Model::AppModelTranslationTopic::translationDestination},
           &ExportSheetModel::refreshTranslated),
        on({Model::AppModelTranslationTopic::translationDestination}, &ExportSheetModel::changed),
        onAny<Model::MeetingStore>([this] {
            // Cleared before `changed` goes out; otherwise the caption read in answer to it would
            // find a size from the store's earlier contents.
            sizes_.clear();
            refreshTranslated();
            emit changed();
        }),
    };
}

void ExportSheetModel::refreshTranslated() {
    const auto model = held();
    const auto shown = meeting();
    bool translated = false;
    if (model && shown) {
        // Default options, not the chosen ones: whether the row is offered must not depend on
        // which boxes are ticked.
        const Model::TranscriptExport::Options probe;
        translated =
            Model::TranscriptExport::make(shown->id, storeOf(*model), probe,
                                          translationOf(*model).translationDestination.get())
                .translationLanguage.has_value();
    }
    // Silent when nothing changed, so that store updates don't rebuild the option rows each time.
    if (translated == translated_) return;
    translated_ = translated;
    emit rowsChanged();
}

// Starts over for a new model: sizes, a pending save and a waiting replacement all belong to the
// old one. Without a model the chosen options stay as they are.
void ExportSheetModel::following(const std::shared_ptr<AppModel>& model) {
    sizes_.clear();
    pending_.reset();
    dropReplacement();
    if (model) {
        options_ = ExportOptions{};
        options_.paragraphs = settingsOf(*model).groupTranscriptParagraphs.get();
    }
    translated_ = false;
    refreshTranslated();
    // Announced even if `translated_` ends as it began, because the new model may have another
    // target and so another row title.
    emit rowsChanged();
    emit changed();
}

QString ExportSheetModel::meetingIDText() const {
    return QString::fromStdString(meetingID_.value_or(std::string{}));
}

// An empty string becomes none, matching the "" that meetingIDText returns for it. The cached
// sizes can stay, since the meeting's id is part of their key.
void ExportSheetModel::setMeetingID(const QString& meetingID) {
    std::optional<std::string> id;
    if (!meetingID.isEmpty()) id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = std::move(id);
    refreshTranslated();
    emit changed();
}

// Looked up in the store on every call, so a meeting that has been deleted shows as none at the
// next read.
std::optional<Meeting> ExportSheetModel::meeting() const {
    const auto model = held();
    if (!model || !meetingID_) return std::nullopt;
    return storeOf(*model).meeting(*meetingID_);
}

// Works on a copy: `options_` keeps only what the user chose, while target and calendar are read
// from the model at each rendering.
ExportOptions ExportSheetModel::renderingOptions() const {
    ExportOptions options = options_;
    if (const auto model = held()) {
        options.translationTarget = translationOf(*model).translationDestination.get();
        options.calendar = environmentOf(*model).calendar;
    }
    return options;
}

bool ExportSheetModel::hasMeeting() const {
    return meeting().has_value();
}

QString ExportSheetModel::title() const {
    const auto shown = meeting();
    if (!shown) return {};
    return QStringLiteral("Export ") + qml(Model::unicode::quoted(shown->title));
}

QList<ExportFormatFace> ExportSheetModel::formats() {
    QList<ExportFormatFace> list;
    for (const FormatRow& row : formatRows) {
        list.append(ExportFormatFace(qml(labelOf(row.format)), QString::fromLatin1(row.icon),
                                     qml(fileExtension(row.format))));
    }
    return list;
}

int ExportSheetModel::formatIndex() const {
    for (std::size_t i = 0; i < formatRows.size(); ++i)
        if (formatRows[i].format == format_) return static_cast<int>(i);
    return 0;
}

QList<ExportOptionFace> ExportSheetModel::optionRows() const {
    static const std::map<std::string_view, const char*> titles = {
        {"summary", "Summary"},
        {"transcript", "Transcript"},
        {"actionItems", "Action items"},
        {"timestamps", "Timestamps"},
        {"speakerNames", "Speaker names"},
        {"bookmarksOnly", "Bookmarks only"},
        {"paragraphs", "Paragraphs"},
    };
    // Hiding a row doesn't clear its option. The value stays in `options_`, still shows in
    // `checks`, and is there again when a format brings the row back.
    const bool translationRows = rowOf(format_).translationRows;
    QList<ExportOptionFace> rows;
    for (const OptionField& f : optionFields) {
        const std::string_view name = f.name;
        if ((name == "translations" || name == "paragraphs") && !translationRows) continue;
        if (name == "translations" && !translated_) continue;
        QString title;
        if (name == "translations") {
            const auto model = held();
            // `translated_` can outlast the weakly held model, so a target is needed here even
            // when the model is gone.
            const auto target = model ? translationOf(*model).translationDestination.get()
                                      : Model::TranslationDestination::vietnamese;
            title =
                QStringLiteral("Translation (") + qml(Model::label(target)) + QStringLiteral(")");
        } else {
            // `at` throws for a name missing from `titles`, so a new entry in `optionFields` needs
            // a title there as well.
            title = QString::fromUtf8(titles.at(name));
        }
        rows.append(ExportOptionFace(QString::fromLatin1(f.name), title));
    }
    return rows;
}

QVariantMap ExportSheetModel::checks() const {
    QVariantMap values;
    for (const OptionField& f : optionFields)
        values.insert(QString::fromLatin1(f.name), options_.*f.member);
    return values;
}

bool ExportSheetModel::offersCopy() const {
    return rowOf(format_).copyTile;
}

QString ExportSheetModel::mainTitle() const {
    return copy_ ? QStringLiteral("Copy") : QStringLiteral("Export\u2026");
}

QString ExportSheetModel::caption() const {
    const auto model = held();
    const auto shown = meeting();
    if (!model || !shown) return {};
    const ExportOptions o = renderingOptions();
    // A new option that alters the text has to join this key and CaptionKey, or toggling it would
    // go on showing the earlier size.
    const CaptionKey key{shown->id,
                         formatIndex(),
                         o.summary,
                         o.transcript,
                         o.actionItems,
                         o.timestamps,
                         o.speakerNames,
                         o.bookmarksOnly,
                         o.paragraphs,
                         o.translations,
                         std::string(platform::rawValue(o.translationTarget))};
    auto found = sizes_.find(key);
    if (found == sizes_.end()) {
        // Renders the whole text just to measure it in bytes, which is why the result is kept. A
        // rendering that fails is stored as 0 and not tried again until the sizes are cleared.
        const auto text = Model::MeetingExport::render(format_, shown->id, storeOf(*model), o);
        found = sizes_.emplace(key, text ? static_cast<std::int64_t>(text->size()) : 0).first;
    }
    const auto count = Model::MeetingExport::actionItems(storeOf(*model), shown->id).size();
    std::vector<std::string> parts;
    if (o.summary) parts.emplace_back("summary");
    if (o.transcript) parts.emplace_back("transcript");
    // The count is read anew each time, outside the cache. One item gives "1 action item", none
    // gives "0 action items"; with the transcript also ticked and the summary not, the middle part
    // reads "transcript, 1 action item".
    if (o.actionItems)
        parts.push_back(std::to_string(count) + " action item" + (count == 1 ? "" : "s"));
    std::string caption = labelOf(format_);
    if (!parts.empty()) {
        caption += " \u00B7 ";
        for (std::size_t i = 0; i < parts.size(); ++i) caption += (i ? ", " : "") + parts[i];
    }
    caption += " \u00B7 ~" + Model::CountFormat::bytes(found->second);
    return qml(caption);
}

QString ExportSheetModel::replacing() const {
    return replacement_ ? QFileInfo(replacement_->path).fileName() : QString();
}

void ExportSheetModel::chooseFormat(int index) {
    if (index < 0 || index >= static_cast<int>(formatRows.size())) return;
    const bool hadTranslationRows = rowOf(format_).translationRows;
    format_ = formatRows[static_cast<std::size_t>(index)].format;
    // Compared across the change, so going from markdown to PDF keeps the rows and going from PDF
    // to JSON announces them. `format_` is already set, so whoever reads the rows in answer sees
    // the new format.
    if (rowOf(format_).translationRows != hadTranslationRows) emit rowsChanged();
    // PDF is never copied.
    if (format_ == ExportFormat::pdf) copy_ = false;
    emit changed();
}

void ExportSheetModel::chooseDestination(bool copy) {
    // Together with the reset in chooseFormat this keeps `copy_` false whenever the format has no
    // copy tile. Another format without a tile would need the same reset there.
    if (copy && !offersCopy()) return;
    copy_ = copy;
    emit changed();
}

const bool* ExportSheetModel::field(const QString& name) const {
    for (const OptionField& f : optionFields)
        if (name == QLatin1String(f.name)) return &(options_.*f.member);
    return nullptr;
}

bool* ExportSheetModel::field(const QString& name) {
    // Casting const away is valid because this overload runs only on a non-const object; it spares
    // a second lookup loop.
    return const_cast<bool*>(std::as_const(*this).field(name));
}

bool ExportSheetModel::option(const QString& name) const {
    const bool* value = field(name);
    return value && *value;
}

void ExportSheetModel::toggleOption(const QString& name) {
    bool* value = field(name);
    if (!value) return;
    *value = !*value;
    emit changed();
}

void ExportSheetModel::close() {
    // Pending bytes are dropped first, so a dialog answer that arrives after closing finds nothing
    // to write.
    pending_.reset();
    dropReplacement();
    if (const auto model = held()) navigationOf(*model).closeSheet();
}

void ExportSheetModel::exportMeeting() {
    const auto model = held();
    if (!model) return;
    const auto shown = meeting();
    // Rendered for a save too, where the text only proves that the meeting can be exported; the
    // file's bytes are made separately in `save`.
    const auto text = shown ? Model::MeetingExport::render(format_, shown->id, storeOf(*model),
                                                           renderingOptions())
                            : std::nullopt;
    if (!text) {
        toastsOf(*model).showFailureToast("Couldn\u2019t export this meeting");
        return;
    }
    if (copy_) {
        copyOut(*model, *text);
    } else {
        save(*model, *shown);
    }
}

void ExportSheetModel::copyOut(AppModel& model, const std::string& text) {
    if (clipboard_) clipboard_->setPlainText(qml(text));
    navigationOf(model).closeSheet();
    toastsOf(model).showToast("Copied to the clipboard");
    trackUsage(model, format_, true);
}

void ExportSheetModel::save(AppModel& model, const Meeting& meeting) {
    auto bytes = fileBytes_ ? fileBytes_(format_, meeting.id, storeOf(model), renderingOptions())
                            : std::nullopt;
    if (!bytes) {
        toastsOf(model).showFailureToast("Couldn\u2019t prepare this export");
        return;
    }
    const QUrl folder =
        folder_ && QFileInfo(folder_->toLocalFile()).isDir() ? *folder_ : proposedFolder();
    dropReplacement();
    // Parked before the dialog is asked, so that even an immediate answer finds it. The format is
    // stored along with the bytes because `format_` may change while the dialog is open.
    pending_ = PendingSave{std::move(*bytes), format_, folder};
    const QString name = qml(Model::MeetingExport::fileName(meeting, format_));
    const QString filter = qml(labelOf(format_)) + QStringLiteral(" (*.") +
                           qml(fileExtension(format_)) + QStringLiteral(")");
    if (dialog_) {
        dialog_->open(name, filter);
    } else {
        emit saveDialogRequested(folder, name, filter);
    }
}

void ExportSheetModel::saveCancelled() {
    pending_.reset();
}

std::optional<QString> ExportSheetModel::chosenPath(const QUrl& chosen, const QUrl& folder) {
    // A bare or relative name ("file:notes" too) is taken in the folder the
    // dialog was given, never in the program's working folder. A URL with
    // no scheme is a name as typed, "?" and "#" included.
    if (!chosen.isRelative() && !chosen.isLocalFile()) return std::nullopt;
    QString path = chosen.isRelative() ? typedName(chosen) : chosen.toLocalFile();
    if (path.isEmpty() || QFileInfo(path).fileName().isEmpty()) return std::nullopt;
    // With "/home/u/Docs" as the folder, "../a.md" becomes "/home/u/Docs/../a.md", which cleanPath
    // below turns into "/home/u/a.md".
    if (QFileInfo(path).isRelative()) path = QDir(folder.toLocalFile()).filePath(path);
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

std::optional<QString> ExportSheetModel::savePath(const QUrl& chosen, const QUrl& folder,
                                                  Model::ExportFormat format) {
    std::optional<QString> path = chosenPath(chosen, folder);
    // Any suffix counts as an extension: "plan.v2" is kept as typed, and only a name such as
    // "plan" gains the format's.
    if (path && QFileInfo(*path).suffix().isEmpty())
        *path += QStringLiteral(".") + qml(fileExtension(format));
    return path;
}

std::optional<QString> ExportSheetModel::chosenFolder(const QUrl& chosen, const QUrl& folder) {
    if (!chosen.isRelative() && !chosen.isLocalFile()) return std::nullopt;
    // Unlike chosenPath, a name that ends in "/" is read too: it names
    // nothing but a folder.
    QString path = chosen.isRelative() ? typedName(chosen) : chosen.toLocalFile();
    if (path.isEmpty()) return std::nullopt;
    if (QFileInfo(path).isRelative()) path = QDir(folder.toLocalFile()).filePath(path);
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

void ExportSheetModel::saveChosen(const QUrl& answer, const QUrl& shown,
                                  bool dialogConfirmsReplacing) {
    if (!pending_) return;
    PendingSave saving = std::move(*pending_);
    // A moved-from optional still holds a value, so without the reset a second answer would go on
    // with emptied bytes.
    pending_.reset();
    const auto model = held();
    if (!model) return;
    const QUrl url = typedAnswer(answer, shown);
    const std::optional<QString> path = savePath(url, saving.folder, saving.format);
    // A name that is a folder's writes nothing: the user meant to go there,
    // and the next dialog starts in it. A folder that only the extension
    // names leaves the next dialog where the name was typed.
    std::optional<QString> folder = chosenFolder(url, saving.folder);
    QString start = folder.value_or(QString());
    // Typing "Reports" for a PDF where no such folder exists, but a folder "Reports.pdf" does: the
    // message names "Reports.pdf", and the next dialog starts in the folder that contains it.
    if (!folder && path && QFileInfo(*path).isDir()) {
        folder = path;
        start = QFileInfo(*path).absolutePath();
    }
    if (folder) {
        folder_ = QUrl::fromLocalFile(QDir(start).absolutePath() + QLatin1Char('/'));
        // The root folder has no file name, so its whole path, "/", is quoted instead.
        const QString name = QFileInfo(*folder).fileName();
        toastsOf(*model).showFailureToast(
            Model::unicode::quoted((name.isEmpty() ? *folder : name).toStdString()) +
            " is a folder. Choose a file name.");
        return;
    }
    if (!path) {
        toastsOf(*model).showFailureToast(
            "Couldn\u2019t save the file: it is not a file on this computer");
        return;
    }
    // Qt's in-window dialog never asks before a name it was given is
    // written over, nor could any dialog for a name that gains its
    // extension here: the sheet asks for both. A desktop's own dialog asked
    // about the very name it answers.
    const bool dialogAsked =
        dialogConfirmsReplacing && url.isLocalFile() &&
        QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()) == *path;
    const QFileInfo there(*path);
    if (there.exists() && !there.isDir() && !dialogAsked) {
        replacement_ = Replacement{std::move(saving), *path};
        emit replacingChanged();
        return;
    }
    write(*model, saving, *path);
}

void ExportSheetModel::replaceConfirmed() {
    if (!replacement_) return;
    // Moved out before dropReplacement destroys it. The optional still holds a value after the
    // move, so `replacingChanged` is still emitted.
    const Replacement waiting = std::move(*replacement_);
    dropReplacement();
    if (const auto model = held()) write(*model, waiting.saving, waiting.path);
}

void ExportSheetModel::replaceCancelled() {
    dropReplacement();
}

void ExportSheetModel::dropReplacement() {
    if (!replacement_) return;
    replacement_.reset();
    emit replacingChanged();
}

void ExportSheetModel::write(AppModel& model, const PendingSave& saving, const QString& path) {
    // On failure the sheet stays open, but the bytes are not parked again; another try goes
    // through exportMeeting and renders anew.
    if (const auto reason = writeWhole(path, saving.bytes)) {
        toastsOf(model).showFailureToast("Couldn\u2019t save the file: " + reason->toStdString());
        return;
    }
    navigationOf(model).closeSheet();
    toastsOf(model).showToast("Exported " + QFileInfo(path).fileName().toStdString());
    trackUsage(model, saving.format, false);
}

void ExportSheetModel::trackUsage(AppModel& model, ExportFormat format, bool toClipboard) {
    using Destination = OrvoAnalytics::AnalyticsEvent::ExportDestination;
    const auto& table = Model::SettingsAnalytics::exportFormats();
    const auto found = table.find(labelOf(format));
    // A format missing from the analytics table is left unreported; the export itself is already
    // done by then.
    if (found == table.end()) return;
    analyticsOf(model).trackExport(found->second,
                                   toClipboard ? Destination::clipboard : Destination::file);
}

}  // namespace OrvoUI::Sheets
