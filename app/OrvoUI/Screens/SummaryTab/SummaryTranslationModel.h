#pragma once
// The Summary tab's translation control, progress strip and popover for
// QML: the label's text and symbol, the strip's text with its Retry, the
// popover's panel (the model's download while it is missing, else the
// display, the target and the rows to translate or remove), and their
// actions. The texts follow `SummaryTranslationRules`; the translation
// is found under the model's own key of the tab's settled draft, never a
// key made here.
//
// - "Translate summary" and "Retry" only raise the tab's wish and request
//   count; the tab's translation task does the asking.
// - Every read announces `changed` only when something shown changed.
// Main thread only; the model is held weakly through the tab's bridge.

#include "OrvoUI/App/HeldModel.h"
#include "OrvoUI/App/TranslationValues.h"
#include "OrvoUI/Model/SummaryTranslationDraft.h"
#include "OrvoUI/Model/TranslationEngineState.h"
#include "OrvoUI/Screens/SummaryTab/SummaryTabStateLink.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Screens {

namespace SummaryTranslationRules {

enum class Symbol { spinner, check, translate };

struct Label {
    std::string text{};
    Symbol symbol = Symbol::translate;
    // The progress line under the label, while busy with a draft.
    bool line = false;
    double fraction = 0;
    bool operator==(const Label&) const = default;
};
// `busy` is any summary translation running; `done` a finished
// translation of the text on screen. The percentage is floored.
Label label(bool busy, const std::optional<Model::SummaryTranslationDraft>& draft, bool done,
            std::string_view language);

// "Translation paused", or "Translating 3 of 7".
std::string stripText(const Model::SummaryTranslationDraft& draft);

struct Download {
    std::string text{};
    // None: an indeterminate bar.
    std::optional<double> fraction{};
    bool operator==(const Download&) const = default;
};
// The byte counts when both are known, else the rounded percentage, else
// the connecting text.
Download download(const Model::DownloadProgress& progress);

// The popover shows the download panel while the model is missing or
// being fetched.
bool showsDownloadPanel(const Model::TranslationEngineState& engine);

// The label's progress line: its share of the label, never under 8.
double lineWidth(double labelWidth, double fraction);

}  // namespace SummaryTranslationRules

class SummaryTranslationModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(OrvoUI::Screens::DetailSummaryTabState* tabState READ tabState WRITE setTabState
                   NOTIFY tabStateChanged)
    Q_PROPERTY(QString labelText READ labelText NOTIFY changed)
    // "spinner", "check" or "translate".
    Q_PROPERTY(QString labelSymbol READ labelSymbol NOTIFY changed)
    Q_PROPERTY(bool labelLine READ labelLine NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool hasDraft READ hasDraft NOTIFY changed)
    Q_PROPERTY(QString stripText READ stripText NOTIFY changed)
    // The draft's share done; 0 without a draft.
    Q_PROPERTY(double draftFraction READ draftFraction NOTIFY changed)
    Q_PROPERTY(bool paused READ paused NOTIFY changed)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY changed)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed)
    Q_PROPERTY(bool downloadPanel READ downloadPanel NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString downloadText READ downloadText NOTIFY changed)
    // -1 while the fraction is unknown.
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY changed)
    Q_PROPERTY(int displaySegment READ displaySegment NOTIFY changed)
    // Each {code, label, selected}, in the model's order of choices.
    Q_PROPERTY(QList<OrvoUI::App::TranslationChoice> targets READ targets NOTIFY changed)

  public:
    explicit SummaryTranslationModel(QObject* parent = nullptr);

    DetailSummaryTabState* tabState() const { return tab_; }
    void setTabState(DetailSummaryTabState* tab);

    QString labelText() const { return QString::fromStdString(shown_.label.text); }
    QString labelSymbol() const;
    bool labelLine() const { return shown_.label.line; }
    double fraction() const { return shown_.label.fraction; }
    bool busy() const { return shown_.busy; }
    bool hasDraft() const { return shown_.hasDraft; }
    QString stripText() const { return shown_.stripText; }
    double draftFraction() const { return shown_.draftFraction; }
    bool paused() const { return shown_.paused; }
    bool hasTranslation() const { return shown_.hasTranslation; }
    QString languageLabel() const { return shown_.languageLabel; }
    bool downloadPanel() const { return shown_.downloadPanel; }
    bool downloading() const { return shown_.downloading; }
    QString downloadText() const { return QString::fromStdString(shown_.download.text); }
    double downloadFraction() const { return shown_.download.fraction.value_or(-1); }
    int displaySegment() const { return shown_.displaySegment; }
    QList<App::TranslationChoice> targets() const { return shown_.targets; }

    Q_INVOKABLE static double lineWidth(double labelWidth, double fraction);
    // "Translate summary": wanted, side by side when the display is off,
    // the popover closed, asked again.
    Q_INVOKABLE void translateDocument();
    // Either "Remove translation"; `closePopover` for the popover's row.
    Q_INVOKABLE void removeTranslation(bool closePopover);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void chooseDisplay(int segment);
    Q_INVOKABLE void chooseTarget(const QString& code);
    Q_INVOKABLE void download();
    // Only while the model still downloads.
    Q_INVOKABLE void cancelDownload();

  signals:
    void tabStateChanged();
    void changed();

  private:
    struct Shown {
        SummaryTranslationRules::Label label{};
        bool busy = false;
        bool hasDraft = false;
        QString stripText{};
        double draftFraction = 0;
        bool paused = false;
        bool hasTranslation = false;
        QString languageLabel{};
        bool downloadPanel = false;
        bool downloading = false;
        SummaryTranslationRules::Download download{};
        int displaySegment = 0;
        QList<App::TranslationChoice> targets{};
        bool operator==(const Shown&) const = default;
    };

    void follow();
    void refresh();
    Shown read() const;

    SummaryTabStateLink tab_;
    App::HeldModel held_;
    Shown shown_{};
};

}  // namespace OrvoUI::Screens
