#pragma once
// The export sheet's state and flow: the meeting it was opened for (none
// for its empty state, as for an id the library no longer holds), the chosen format,
// contents and destination, the rows and tiles the format offers, the
// footer's caption, and the export itself: a copy to the clipboard or a save
// through a SaveDialog, reported by toasts.
//
// Nothing is remembered between openings: each sheet makes its own model,
// which starts from the defaults and the model's paragraph grouping. Every
// rendering takes the model's translation target of the moment. Captions
// are memoised by meeting, format and options and forgotten whenever the
// store changes, so toggling stays cheap on long meetings.
//
// Saving makes the bytes first, then asks the dialog; the answer comes back
// through saveChosen or saveCancelled. A file already there is written over
// only once the user answers `replacing` with replaceConfirmed; until then
// it keeps its bytes. An answer that names a folder writes nothing and
// says so; the next dialog starts in that folder. The file is replaced
// whole (a temporary file beside it, renamed over it), keeping the mode of
// the file it replaces; a failed write leaves any earlier file as it was.
// Main thread only; the application model is held weakly.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/Export/MeetingExport.h"
#include "OrvoUI/Sheets/Export/SaveDialog.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
class MeetingStore;
struct Meeting;
}  // namespace OrvoUI::Model

namespace OrvoUI::Sheets {

// A format chip: `icon` the icon's raw name, `extension` the file's.
class ExportFormatFace {
    Q_GADGET
    QML_VALUE_TYPE(exportFormatFace)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString extension READ extension CONSTANT)

  public:
    ExportFormatFace() = default;
    ExportFormatFace(QString label, QString icon, QString extension)
        : label_(std::move(label)), icon_(std::move(icon)), extension_(std::move(extension)) {}

    QString label() const { return label_; }
    QString icon() const { return icon_; }
    QString extension() const { return extension_; }

    bool operator==(const ExportFormatFace&) const = default;

  private:
    QString label_;
    QString icon_;
    QString extension_;
};

// An option row: `field` the option's name in `checks`.
class ExportOptionFace {
    Q_GADGET
    QML_VALUE_TYPE(exportOptionFace)
    Q_PROPERTY(QString field READ field CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)

  public:
    ExportOptionFace() = default;
    ExportOptionFace(QString field, QString title)
        : field_(std::move(field)), title_(std::move(title)) {}

    QString field() const { return field_; }
    QString title() const { return title_; }

    bool operator==(const ExportOptionFace&) const = default;

  private:
    QString field_;
    QString title_;
};

class ExportSheetModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    // The meeting the sheet was opened for; "" for none.
    Q_PROPERTY(QString meetingID READ meetingIDText WRITE setMeetingID NOTIFY changed)
    Q_PROPERTY(bool hasMeeting READ hasMeeting NOTIFY changed)
    // "Export “title”"; "" without a meeting.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The formats in the sheet's order.
    Q_PROPERTY(QList<OrvoUI::Sheets::ExportFormatFace> formats READ formats CONSTANT)
    // The index of the chosen format in `formats`.
    Q_PROPERTY(int format READ formatIndex NOTIFY changed)
    // The option rows the format offers; announced only when the rows
    // themselves change, so ticking a box keeps its row.
    Q_PROPERTY(
        QList<OrvoUI::Sheets::ExportOptionFace> optionRows READ optionRows NOTIFY rowsChanged)
    // Each option field's value by name.
    Q_PROPERTY(QVariantMap checks READ checks NOTIFY changed)
    // True copies to the clipboard, false saves a file.
    Q_PROPERTY(bool copy READ copy NOTIFY changed)
    Q_PROPERTY(bool offersCopy READ offersCopy NOTIFY changed)
    // "Copy" or "Export…".
    Q_PROPERTY(QString mainTitle READ mainTitle NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    // The name of the file already there that a save waits to replace; ""
    // while none waits.
    Q_PROPERTY(QString replacing READ replacing NOTIFY replacingChanged)

  public:
    explicit ExportSheetModel(QObject* parent = nullptr);
    ExportSheetModel(const std::shared_ptr<Model::AppModel>& model,
                     std::optional<std::string> meetingID, QObject* parent = nullptr);
    ~ExportSheetModel() override;

    // The desktop's clipboard unless a test hands in another.
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);
    // None (the default) asks QML through saveDialogRequested.
    void setSaveDialog(std::shared_ptr<SaveDialog> dialog);
    // What a save writes: MeetingExport::data in the app's look unless a test
    // hands in another.
    using FileBytes = std::function<std::optional<std::vector<std::uint8_t>>(
        Model::ExportFormat, const std::string& meetingID, const Model::MeetingStore&,
        const Model::ExportOptions&)>;
    void setFileBytes(FileBytes fileBytes);

    QString meetingIDText() const;
    void setMeetingID(const QString& meetingID);
    // The meeting the sheet is for, as the library holds it now.
    std::optional<Model::Meeting> meeting() const;
    Model::ExportFormat exportFormat() const { return format_; }
    // The options as chosen, before the translation target is filled in.
    const Model::ExportOptions& options() const { return options_; }
    // What every rendering is given: the options with the model's target
    // and calendar.
    Model::ExportOptions renderingOptions() const;

    bool hasMeeting() const;
    // Whether the meeting holds a translation into the model's target: the
    // translation row is offered only then, as a ticked box for a
    // translation there is none of would promise what the file leaves out.
    bool hasTranslation() const { return translated_; }
    QString title() const;
    static QList<ExportFormatFace> formats();
    int formatIndex() const;
    QList<ExportOptionFace> optionRows() const;
    QVariantMap checks() const;
    bool copy() const { return copy_; }
    bool offersCopy() const;
    QString mainTitle() const;
    QString caption() const;
    QString replacing() const;

    Q_INVOKABLE void chooseFormat(int index);
    Q_INVOKABLE void chooseDestination(bool copy);
    // `field` is an ExportOptions field name ("summary", "translations", ...).
    Q_INVOKABLE bool option(const QString& field) const;
    Q_INVOKABLE void toggleOption(const QString& field);
    // The main button: copies, or makes the bytes and opens the dialog.
    Q_INVOKABLE void exportMeeting();
    Q_INVOKABLE void close();
    // The dialog's answers; without a pending save they do nothing. A name
    // without an extension gains the format's. `shown` is the folder the
    // dialog showed when it was answered; a name typed there is read as
    // file dialogs on Linux read it: from the root when it starts with "/",
    // from the home folder with "~/", else inside `shown`.
    // `dialogConfirmsReplacing`: the dialog (a desktop's own) asked before
    // answering the name of a file already there.
    Q_INVOKABLE void saveChosen(const QUrl& answer, const QUrl& shown = QUrl(),
                                bool dialogConfirmsReplacing = false);
    Q_INVOKABLE void saveCancelled();
    // The answers to `replacing`: the file is written over, or left as it
    // was with the sheet still open. Without a waiting save they do nothing.
    Q_INVOKABLE void replaceConfirmed();
    Q_INVOKABLE void replaceCancelled();

  signals:
    void changed();
    void rowsChanged();
    void replacingChanged();
    // For the QML file dialog when no SaveDialog is set: the folder it
    // starts in and the name it proposes there.
    void saveDialogRequested(const QUrl& folder, const QString& fileName,
                             const QString& nameFilter);

  private:
    struct PendingSave {
        std::vector<std::uint8_t> bytes;
        Model::ExportFormat format = Model::ExportFormat::markdown;
        QUrl folder;
    };
    struct Replacement {
        PendingSave saving;
        QString path;
    };
    using CaptionKey =
        std::tuple<std::string, int, bool, bool, bool, bool, bool, bool, bool, bool, std::string>;

    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    // Looks again whether the meeting holds a translation, and announces
    // the rows when that changed.
    void refreshTranslated();
    bool* field(const QString& name);
    const bool* field(const QString& name) const;
    void copyOut(Model::AppModel& model, const std::string& text);
    void save(Model::AppModel& model, const Model::Meeting& meeting);
    void write(Model::AppModel& model, const PendingSave& saving, const QString& path);
    // Forgets a save waiting to replace a file, announcing it.
    void dropReplacement();
    // The file a chosen URL names, absolute, as chosen or with the format's
    // extension; none for what is no local file.
    static std::optional<QString> chosenPath(const QUrl& chosen, const QUrl& folder);
    static std::optional<QString> savePath(const QUrl& chosen, const QUrl& folder,
                                           Model::ExportFormat format);
    // The folder that is there at the place a chosen URL names as it stands
    // ("Projects", "Projects/", ".."), absolute; none when it names no folder.
    static std::optional<QString> chosenFolder(const QUrl& chosen, const QUrl& folder);
    static void trackUsage(Model::AppModel& model, Model::ExportFormat format, bool toClipboard);

    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    std::shared_ptr<SaveDialog> dialog_;
    FileBytes fileBytes_;
    std::optional<std::string> meetingID_;
    Model::ExportFormat format_ = Model::ExportFormat::markdown;
    Model::ExportOptions options_;
    bool copy_ = false;
    bool translated_ = false;
    std::optional<PendingSave> pending_;
    // Where the next dialog starts after an answer that named a folder, so
    // that the user picks up a file name there; none for the proposed one.
    std::optional<QUrl> folder_;
    std::optional<Replacement> replacement_;
    mutable std::map<CaptionKey, std::int64_t> sizes_;
};

}  // namespace OrvoUI::Sheets
