#pragma once
// The Summary tab's assistant panel for QML: sending the composer's words
// about the summary (or the selected passage), keeping the answer as the
// tab's proposal only while it still fits, and the proposal's actions.
//
// - A request is sent only after the model's AI check, with the tab's
//   mentions less the meetings whose AI is off by now, and words cut to
//   2,000 characters as people count them.
// - The answer, or the error, lands only while the app still shows this
//   meeting's detail screen, its summary version and AI permissions are
//   as they were at sending, and AI is on for it; otherwise it is dropped
//   without a word. Busy ends in every outcome. The request task reaches
//   the tab through a QPointer and writes nothing once it is gone.
// - Applying a change needs the draft it was asked for; a selected
//   passage is put back in place, or the user is asked to select it again.
// - Copy clears the clipboard and puts the plain Markdown on it.
// Main thread only; the model is held weakly through the tab's bridge.

#include "OrvoUI/App/HeldModel.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Screens/SummaryTab/SummaryComposerModels.h"
#include "OrvoUI/Screens/SummaryTab/SummaryTabStateLink.h"

#include <qcoro/qcorotask.h>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Model {
class AppModel;
}

namespace OrvoUI::Screens {

namespace SummaryAssistantRules {

inline constexpr std::size_t instructionLimit = 2000;
inline constexpr std::string_view aiReason =
    "Your instructions stay here. Send them after enabling AI.";
inline constexpr std::string_view unavailable = "Summary assistance is unavailable in this build.";
inline constexpr std::string_view selectAgain =
    "Select the passage again before applying this change.";

// The first 2,000 grapheme clusters.
std::string instruction(std::string_view words);
// What the panel says for a failed request.
std::string errorText(const std::exception_ptr& error);

}  // namespace SummaryAssistantRules

class SummaryAssistantPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(OrvoUI::Screens::DetailSummaryTabState* tabState READ tabState WRITE setTabState
                   NOTIFY tabStateChanged)
    Q_PROPERTY(bool aiAllowed READ aiAllowed NOTIFY changed)
    Q_PROPERTY(bool showsApply READ showsApply NOTIFY changed)
    Q_PROPERTY(bool canApply READ canApply NOTIFY changed)
    // "" for a proposal without citations.
    Q_PROPERTY(QString sourcesLabel READ sourcesLabel NOTIFY changed)

  public:
    explicit SummaryAssistantPanelModel(QObject* parent = nullptr);

    DetailSummaryTabState* tabState() const { return tab_; }
    void setTabState(DetailSummaryTabState* tab);
    void setClipboard(std::shared_ptr<DesignSystem::Clipboard> clipboard);

    bool aiAllowed() const { return shown_.aiAllowed; }
    bool showsApply() const { return shown_.showsApply; }
    bool canApply() const { return shown_.canApply; }
    QString sourcesLabel() const { return shown_.sourcesLabel; }

    // The composer's run: "ask" or "refine" with its words, the mentions
    // from its draft (none without one).
    Q_INVOKABLE void run(const QString& operation, const QString& words,
                         OrvoUI::Screens::SummaryAssistantDraft* draft);
    void run(const std::string& operation, const std::string& words);
    Q_INVOKABLE void apply();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void copy();
    // The rail opens on the proposal's citations.
    Q_INVOKABLE void showSources();

  signals:
    void tabStateChanged();
    void changed();

  private:
    struct Shown {
        bool aiAllowed = false;
        bool showsApply = false;
        bool canApply = false;
        QString sourcesLabel{};
        bool operator==(const Shown&) const = default;
    };
    struct Noted {
        std::string meetingID;
        std::string documentKey;
        std::map<std::string, std::int64_t> permissions;
    };

    void follow();
    void refresh();
    Shown read() const;
    static bool stillFits(const Model::AppModel& model, const Noted& noted);
    static QCoro::Task<void> ask(
        QPointer<DetailSummaryTabState> tab, std::weak_ptr<Model::AppModel> model,
        std::function<QCoro::Task<Model::SummaryAssistantResult>(Model::SummaryAssistantRequest)>
            assistant,
        Model::SummaryAssistantRequest request, Noted noted);

    SummaryTabStateLink tab_;
    App::HeldModel held_;
    std::shared_ptr<DesignSystem::Clipboard> clipboard_;
    Shown shown_{};
};

}  // namespace OrvoUI::Screens
