#pragma once
// What a meeting's web-page summary and the style bar above it show, for
// QML: the page of the current layout with its chip labels, quotations and
// figures, the pieces around it (job, page and part composers, empty
// state), the style switch and the layout menu with their enable rules; and
// their actions, each a call on the application model or its store.
//
// - Reaches the application model only through the bridge it is given,
//   held weakly; without one it shows nothing and every action does
//   nothing.
// - Reads the model and its store again after each change of theirs and
//   announces `changed` only when something it shows changed.
// - `editing` is the tab's page-editing flag; making a page clears it.
// - Makes, rewrites and saves are the model's; those it starts are spawned
//   and not kept, so they run to the end when the view goes. A save the
//   store refuses keeps the edit on the page and says so in a toast.
// - A page host given with `attach` is handed the page and the callbacks
//   again after each change.
// Main thread only.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryMakingRules.h"
#include "OrvoUI/Screens/SummaryTab/WebSummaryRules.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryCoordinator.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace OrvoUI::Screens {

class WebSummaryHost;

// An entry of the layout menu: `layout` the AppEnums value, `raw` its raw
// name, `icon` an icon's glyph name, `made` whether a page of it is kept.
class WebLayoutEntryFace {
    Q_GADGET
    QML_VALUE_TYPE(webLayoutEntry)
    Q_PROPERTY(int layout READ layout CONSTANT)
    Q_PROPERTY(QString raw READ raw CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(bool made READ made CONSTANT)

  public:
    WebLayoutEntryFace() = default;
    explicit WebLayoutEntryFace(WebSummaryRules::LayoutEntry value) : value_(std::move(value)) {}

    int layout() const { return static_cast<int>(value_.layout); }
    QString raw() const;
    QString title() const { return QString::fromStdString(value_.title); }
    QString icon() const { return QString::fromStdString(value_.icon); }
    bool made() const { return value_.made; }

    bool operator==(const WebLayoutEntryFace& other) const { return value_ == other.value_; }

  private:
    WebSummaryRules::LayoutEntry value_;
};

class DetailWebSummaryModel : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString meetingID READ meetingID WRITE setMeetingID NOTIFY meetingIDChanged)
    Q_PROPERTY(bool inspectorVisible READ inspectorVisible WRITE setInspectorVisible NOTIFY
                   inspectorVisibleChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)

    // An AppEnums.WebSummaryLayout, its raw value and its label.
    Q_PROPERTY(int layout READ layout NOTIFY changed)
    Q_PROPERTY(QString layoutRaw READ layoutRaw NOTIFY changed)
    Q_PROPERTY(QString layoutLabel READ layoutLabel NOTIFY changed)
    Q_PROPERTY(bool aiAllowed READ aiAllowed NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)
    // As SummaryMakingModel's: "" unless the meeting has no lines and waits
    // for its transcript.
    Q_PROPERTY(QString waitTitle READ waitTitle NOTIFY changed)
    Q_PROPERTY(QString waitDetail READ waitDetail NOTIFY changed)
    Q_PROPERTY(bool hasPage READ hasPage NOTIFY changed)
    Q_PROPERTY(QString pageHTML READ pageHTML NOTIFY changed)
    Q_PROPERTY(bool showsJob READ showsJob NOTIFY changed)
    Q_PROPERTY(bool jobGenerating READ jobGenerating NOTIFY changed)
    Q_PROPERTY(bool showsPageComposer READ showsPageComposer NOTIFY changed)
    Q_PROPERTY(bool showsPartComposer READ showsPartComposer NOTIFY changed)
    Q_PROPERTY(bool showsPage READ showsPage NOTIFY changed)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY changed)
    Q_PROPERTY(bool partEditing READ partEditing NOTIFY changed)
    Q_PROPERTY(QString partPreview READ partPreview NOTIFY changed)
    Q_PROPERTY(bool partBusy READ partBusy NOTIFY changed)
    Q_PROPERTY(bool showCitations READ showCitations NOTIFY changed)
    // Every transcript line id a citation may open.
    Q_PROPERTY(QStringList allowedLines READ allowedLines NOTIFY changed)
    // Cited line id to chip text, and to quotation.
    Q_PROPERTY(QVariantMap citationLabels READ citationLabels NOTIFY changed)
    Q_PROPERTY(QVariantMap quotes READ quotes NOTIFY changed)
    Q_PROPERTY(bool hasFacts READ hasFacts NOTIFY changed)

    // The style bar.
    Q_PROPERTY(int styleSegment READ styleSegment NOTIFY changed)
    Q_PROPERTY(bool webStyle READ webStyle NOTIFY changed)
    Q_PROPERTY(bool menuEnabled READ menuEnabled NOTIFY changed)
    Q_PROPERTY(bool showsPageButtons READ showsPageButtons NOTIFY changed)
    Q_PROPERTY(bool rewriteEnabled READ rewriteEnabled NOTIFY changed)
    // Each {layout, raw, title, icon, made}, in the layouts' order.
    Q_PROPERTY(
        QList<OrvoUI::Screens::WebLayoutEntryFace> layoutEntries READ layoutEntries NOTIFY changed)

  public:
    static constexpr std::string_view saveFailedToast =
        "Couldn\u2019t save the page edit. Your change is still on the page.";

    explicit DetailWebSummaryModel(QObject* parent = nullptr);

    QString meetingID() const { return QString::fromStdString(meetingID_); }
    void setMeetingID(const QString& meetingID);
    bool inspectorVisible() const { return inspectorVisible_; }
    void setInspectorVisible(bool visible);
    bool editing() const { return editing_; }
    void setEditing(bool editing);

    int layout() const { return static_cast<int>(shown_.layout); }
    QString layoutRaw() const;
    QString layoutLabel() const;
    bool aiAllowed() const { return shown_.aiAllowed; }
    int lineCount() const { return shown_.lineCount; }
    QString waitTitle() const { return QString::fromStdString(shown_.wait.title); }
    QString waitDetail() const { return QString::fromStdString(shown_.wait.detail); }
    bool hasPage() const { return shown_.page.has_value(); }
    QString pageHTML() const;
    bool showsJob() const { return shown_.pieces.job; }
    bool jobGenerating() const { return shown_.generating; }
    bool showsPageComposer() const { return shown_.pieces.pageComposer; }
    bool showsPartComposer() const { return shown_.pieces.partComposer; }
    bool showsPage() const { return shown_.pieces.page; }
    bool showsEmpty() const { return shown_.pieces.empty; }
    bool partEditing() const { return shown_.pieces.partEditing; }
    QString partPreview() const;
    bool partBusy() const { return shown_.partBusy; }
    bool showCitations() const { return shown_.showCitations; }
    QStringList allowedLines() const;
    QVariantMap citationLabels() const;
    QVariantMap quotes() const;
    bool hasFacts() const { return shown_.facts.has_value(); }
    int styleSegment() const { return shown_.bar.segment; }
    bool webStyle() const { return shown_.bar.web; }
    bool menuEnabled() const { return shown_.bar.menuEnabled; }
    bool showsPageButtons() const { return shown_.bar.pageButtons; }
    bool rewriteEnabled() const { return shown_.bar.rewriteEnabled; }
    QList<WebLayoutEntryFace> layoutEntries() const;

    // What the page view is handed now; its callbacks lead back here.
    WebSummaryCoordinator::Inputs inputs() const;
    WebSummaryCoordinator::Callbacks callbacks();
    const std::optional<SelectedPart>& part() const { return part_; }

    // The page's click on a part; none changes nothing.
    void pick(const std::optional<SelectedPart>& part);
    // From QML: {html, preview}, or null for none.
    Q_INVOKABLE void pickPart(const QVariant& part);
    Q_INVOKABLE void cancelPart();
    // The part's instruction goes to the model as typed.
    Q_INVOKABLE void rewritePart(const QString& instruction);
    Q_INVOKABLE void cancelPageRewrite();
    // The page's instruction goes to the model trimmed.
    Q_INVOKABLE void rewritePage(const QString& instruction);
    // "Make summary page" and the failure card's retry.
    Q_INVOKABLE void make();
    Q_INVOKABLE void reviewAccess();
    // Opens a cited line of this meeting; a line it no longer has opens nothing.
    Q_INVOKABLE void openLine(const QString& lineID);
    // Only while editing. A refused save leaves the page as it is.
    Q_INVOKABLE void saveEdit(const QString& html);
    Q_INVOKABLE void toggleCitations();
    // 0 chooses web, any other segment text.
    Q_INVOKABLE void chooseStyle(int segment);
    // An AppEnums.WebSummaryLayout.
    Q_INVOKABLE void chooseLayout(int layout);
    Q_INVOKABLE void toggleEditing();
    // The page view's host, handed the page after each change until it goes.
    void attach(WebSummaryHost* host);
    // A page view made in QML: its `host`, when it has one, is attached and
    // draws the page's diagrams with `renderers`; a stand-in with a `web`
    // property is given this presenter and reads the properties above.
    Q_INVOKABLE void attachPage(QObject* page, OrvoUI::Screens::MermaidRenderers* renderers);

  signals:
    void meetingIDChanged();
    void inspectorVisibleChanged();
    void editingChanged();
    void changed();

  private:
    struct Shown {
        Model::WebSummaryLayout layout = Model::WebSummaryLayout::report;
        bool aiAllowed = false;
        int lineCount = 0;
        SummaryMakingRules::TranscriptWait wait{};
        std::optional<Model::WebSummary> page{};
        bool generating = false;
        bool partBusy = false;
        bool showCitations = false;
        std::vector<std::string> lineIDs{};
        std::map<std::string, std::string> labels{};
        std::map<std::string, std::string> quotes{};
        std::optional<Model::MeetingFacts> facts{};
        std::vector<WebSummaryRules::LayoutEntry> entries{};
        WebSummaryRules::Pieces pieces{};
        WebSummaryRules::Bar bar{};
        bool operator==(const Shown&) const = default;
    };

    TopicTable topics() override;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
    void refresh();
    Shown read() const;
    void push();

    std::string meetingID_;
    bool inspectorVisible_ = false;
    bool editing_ = false;
    std::optional<SelectedPart> part_;
    Shown shown_{};
    QPointer<WebSummaryHost> host_;
};

}  // namespace OrvoUI::Screens
