/*
 * Exposes the model's summary and summary-translation state to QML as Qt values and passes the
 * view's edits and actions back. The constructor's table ties model topics to this class's change
 * signals. Getters go through `read` and convert what the model holds at that moment, so this
 * class keeps no copy of its own; setters and actions go through `act`. Long-running work is
 * handed to OrvoRuntime::spawn, and per-meeting choices are changed by replacing a whole map.
 */
#include "OrvoUI/App/Areas/SummariesArea.h"

#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelSummaryTranslation.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

// Needs a map with std::string keys and a `convert` whose result turns into a QVariant. An empty
// map gives an empty QVariantMap. The result is ordered by QString key, whatever order the source
// had.
template <class Map, class Convert>
QVariantMap variantMap(const Map& byKey, Convert convert) {
    QVariantMap map;
    for (const auto& [key, value] : byKey) map.insert(QString::fromStdString(key), convert(value));
    return map;
}

// Keys come out in std::map's ascending order, not in the order they were added. The values are
// dropped, so a caller that needs them has to ask the model another way.
QStringList keysOf(const std::map<std::string, std::string>& byKey) {
    QStringList keys;
    for (const auto& entry : byKey) keys.push_back(QString::fromStdString(entry.first));
    return keys;
}

}  // namespace

SummariesArea::SummariesArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("summaries", std::move(model), parent) {
    // Static storage keeps the table valid after the constructor returns, which a plain local
    // array would not. A topic paired with the wrong signal still compiles, since the signals
    // share one signature, so check each row against the NOTIFY of the property whose getter reads
    // that value.
    static constexpr Entry<SummariesArea> table[] = {
        {Topic::summaryTranslationDrafts, &SummariesArea::translationDraftsChanged},
        {Topic::summaryTranslations, &SummariesArea::translatedKeysChanged},
        {Topic::summaryDocuments, &SummariesArea::savedDocumentsChanged},
        {Topic::summaryTranslationBusy, &SummariesArea::translationBusyChanged},
        {Topic::summaryJobs, &SummariesArea::jobsChanged},
        {Topic::summaryJobStarted, &SummariesArea::jobStartedChanged},
        {Topic::summaryGenerationRequest, &SummariesArea::generationRequestChanged},
        {Topic::webRewriteRequest, &SummariesArea::rewriteRequestChanged},
        {Topic::webPartBusy, &SummariesArea::partBusyChanged},
        {Topic::summaryCompare, &SummariesArea::compareChanged},
        {Topic::summarySourceScope, &SummariesArea::sourceScopeChanged},
        {Topic::summarySourcesVisible, &SummariesArea::sourcesVisibleChanged},
        {Topic::summaryStyleChoice, &SummariesArea::styleChoicesChanged},
        {Topic::webLayoutChoice, &SummariesArea::layoutChoicesChanged},
        {Topic::webSummaryLayout, &SummariesArea::defaultLayoutChanged},
        {Topic::summaryViewMode, &SummariesArea::viewModeChanged},
        {Topic::showWebCitations, &SummariesArea::showCitationsChanged},
    };
    setTable(table);
}

QStringList SummariesArea::translationDrafts() const {
    return read<QStringList>([](const AppModel& m) {
        QStringList keys;
        // Loops by hand because keysOf takes only maps from string to string, and a draft is not a
        // string.
        for (const auto& [key, draft] : m.summaryTranslation().summaryTranslationDrafts.get()) {
            keys.push_back(QString::fromStdString(key));
        }
        return keys;
    });
}

QStringList SummariesArea::translatedKeys() const {
    return read<QStringList>(
        [](const AppModel& m) { return keysOf(m.summaryTranslation().summaryTranslations.get()); });
}

QStringList SummariesArea::savedDocuments() const {
    return read<QStringList>(
        [](const AppModel& m) { return keysOf(m.summaryTranslation().summaryDocuments.get()); });
}

bool SummariesArea::translationBusy() const {
    return read<bool>(
        [](const AppModel& m) { return m.summaryTranslation().summaryTranslationBusy.get(); });
}

QVariantMap SummariesArea::jobs() const {
    return read<QVariantMap>([](const AppModel& m) {
        // Each job becomes a nested map that holds both keys, so QML can read `error` without
        // testing for it. A job whose failure is set carries that failure's message; one without a
        // failure carries an empty string.
        return variantMap(m.summaries().summaryJobs.get(), [](const Model::AIJobStatus& status) {
            return QVariantMap{
                {"generating", status.isGenerating()},
                {"error",
                 status.failure ? QString::fromStdString(status.failure->message()) : QString()},
            };
        });
    });
}

QVariantMap SummariesArea::jobStarted() const {
    return read<QVariantMap>([](const AppModel& m) {
        return variantMap(m.summaries().summaryJobStarted.get(),
                          [](double at) { return QVariant(at); });
    });
}

QString SummariesArea::generationRequest() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.summaries().summaryGenerationRequest.get()); });
}

void SummariesArea::setGenerationRequest(const QString& meetingID) {
    // Text goes in through modelText and comes out through qmlText in the getter; the two
    // conversions belong together, so change them as a pair. The action methods below use plain
    // toStdString instead.
    act([&](AppModel& m) { m.summaries().summaryGenerationRequest.set(modelText(meetingID)); });
}

QString SummariesArea::rewriteRequest() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.summaries().webRewriteRequest.get()); });
}

void SummariesArea::setRewriteRequest(const QString& meetingID) {
    act([&](AppModel& m) { m.summaries().webRewriteRequest.set(modelText(meetingID)); });
}

QStringList SummariesArea::partBusy() const {
    // The ids keep the iteration order of the model's container; nothing is sorted or filtered
    // here.
    return read<QStringList>([](const AppModel& m) {
        QStringList ids;
        for (const auto& id : m.summaries().webPartBusy.get())
            ids.push_back(QString::fromStdString(id));
        return ids;
    });
}

QVariantMap SummariesArea::compare() const {
    return read<QVariantMap>([](const AppModel& m) {
        // Versions are 64-bit in the model and become int here, the type setCompare takes, so this
        // relies on them staying within int's range.
        return variantMap(m.summaries().summaryCompare.get(),
                          [](std::int64_t version) { return QVariant(static_cast<int>(version)); });
    });
}

QString SummariesArea::sourceScope() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.summaries().summarySourceScope.get()); });
}

void SummariesArea::setSourceScope(const QString& scope) {
    act([&](AppModel& m) { m.summaries().summarySourceScope.set(modelText(scope)); });
}

bool SummariesArea::sourcesVisible() const {
    return read<bool>([](const AppModel& m) { return m.summaries().summarySourcesVisible.get(); });
}

void SummariesArea::setSourcesVisible(bool visible) {
    act([visible](AppModel& m) { m.summaries().summarySourcesVisible.set(visible); });
}

QVariantMap SummariesArea::styleChoices() const {
    return read<QVariantMap>([](const AppModel& m) {
        // The model's enum is mapped to its AppEnums counterpart before it is wrapped, so QML can
        // compare an entry with the AppEnums values it already knows. Meetings without an entry in
        // the model's map are absent here too; summaryStyle answers for a single meeting.
        return variantMap(m.summaries().summaryStyleChoice.get(), [](Model::SummaryStyle style) {
            return QVariant::fromValue(convertEnum<AppEnums::SummaryStyle>(style));
        });
    });
}

QVariantMap SummariesArea::layoutChoices() const {
    return read<QVariantMap>([](const AppModel& m) {
        return variantMap(m.summaries().webLayoutChoice.get(), [](Model::WebSummaryLayout layout) {
            return QVariant::fromValue(convertEnum<AppEnums::WebSummaryLayout>(layout));
        });
    });
}

AppEnums::WebSummaryLayout SummariesArea::defaultLayout() const {
    // Report is passed beside the lambda here and in webLayout; change both together or the two
    // will differ.
    return read<AppEnums::WebSummaryLayout>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::WebSummaryLayout>(m.summaries().webSummaryLayout.get());
        },
        AppEnums::WebSummaryLayout::Report);
}

void SummariesArea::setDefaultLayout(AppEnums::WebSummaryLayout layout) {
    // Converts in the opposite direction to the getter, so a layout added to one enum needs its
    // counterpart in the other.
    act([layout](AppModel& m) {
        m.summaries().webSummaryLayout.set(convertEnum<Model::WebSummaryLayout>(layout));
    });
}

AppEnums::SummaryViewMode SummariesArea::viewMode() const {
    return read<AppEnums::SummaryViewMode>([](const AppModel& m) {
        return convertEnum<AppEnums::SummaryViewMode>(m.summaries().summaryViewMode.get());
    });
}

void SummariesArea::setViewMode(AppEnums::SummaryViewMode mode) {
    act([mode](AppModel& m) {
        m.summaries().summaryViewMode.set(convertEnum<Model::SummaryViewMode>(mode));
    });
}

bool SummariesArea::showCitations() const {
    return read<bool>([](const AppModel& m) { return m.summaries().showWebCitations.get(); });
}

void SummariesArea::setShowCitations(bool show) {
    act([show](AppModel& m) { m.summaries().showWebCitations.set(show); });
}

void SummariesArea::generateSummary(const QString& meetingID, const QString& instruction) {
    // The coroutine is handed to spawn and this method returns nothing, so a caller cannot learn
    // the outcome from the call. The strings are captured by reference, which relies on `act`
    // running the lambda before it returns.
    act([&](AppModel& m) {
        OrvoRuntime::spawn(
            m.summaries().generateSummary(meetingID.toStdString(), instruction.toStdString()),
            "summary");
    });
}

void SummariesArea::generateWebSummary(const QString& meetingID, const QString& instruction) {
    act([&](AppModel& m) {
        // Follows the same path as generateSummary but starts the page's own coroutine, under a
        // different spawn label.
        OrvoRuntime::spawn(
            m.summaries().generateWebSummary(meetingID.toStdString(), instruction.toStdString()),
            "summary page");
    });
}

void SummariesArea::editWebSelection(const QString& meetingID, const QString& selection,
                                     const QString& instruction) {
    act([&](AppModel& m) {
        // The three arguments are all strings, so swapping the selection and the instruction would
        // still compile; keep the order meeting, selection, instruction.
        OrvoRuntime::spawn(
            m.summaries().editWebSelection(meetingID.toStdString(), selection.toStdString(),
                                           instruction.toStdString()),
            "page rewrite");
    });
}

void SummariesArea::requestRegenerate(const QString& meetingID) {
    // A direct call into the model with no spawn, unlike the generate methods, and it takes no
    // instruction.
    act([&](AppModel& m) { m.summaries().requestRegenerate(meetingID.toStdString()); });
}

void SummariesArea::restoreVersion(const QString& meetingID, int version) {
    act([&](AppModel& m) {
        // The version is passed on unchanged; the special meaning of numbers below 1 belongs to
        // setCompare alone.
        m.summaries().restoreSummaryVersion(meetingID.toStdString(), version);
    });
}

void SummariesArea::setCompare(const QString& meetingID, int version) {
    act([&](AppModel& m) {
        // Edits a copy and assigns it back whole, so the change goes through the property's `set`
        // and not behind its back. Other meetings' entries are carried over untouched. From {a:
        // 3}, version 5 for `a` gives {a: 5}, and version 0 then gives an empty map.
        auto compare = m.summaries().summaryCompare.get();
        if (version < 1) {
            // Erasing a meeting that has no entry does nothing, so ending a comparison twice is
            // harmless.
            compare.erase(meetingID.toStdString());
        } else {
            compare.insert_or_assign(meetingID.toStdString(), version);
        }
        m.summaries().summaryCompare.set(std::move(compare));
    });
}

AppEnums::SummaryStyle SummariesArea::summaryStyle(const QString& meetingID) const {
    // Asks the model for the style and does not look in the choices map, so what a meeting without
    // a choice gets is decided there.
    return call<AppEnums::SummaryStyle>([&](const AppModel& m) {
        return convertEnum<AppEnums::SummaryStyle>(
            m.summaries().summaryStyle(meetingID.toStdString()));
    });
}

void SummariesArea::chooseStyle(const QString& meetingID, AppEnums::SummaryStyle style) {
    act([&](AppModel& m) {
        // The same copy, change and assign steps as in setCompare. An earlier choice for the
        // meeting is overwritten, and there is no value that removes one.
        auto choices = m.summaries().summaryStyleChoice.get();
        choices.insert_or_assign(meetingID.toStdString(), convertEnum<Model::SummaryStyle>(style));
        m.summaries().summaryStyleChoice.set(std::move(choices));
    });
}

AppEnums::WebSummaryLayout SummariesArea::webLayout(const QString& meetingID) const {
    return call<AppEnums::WebSummaryLayout>(
        [&](const AppModel& m) {
            // Like summaryStyle, this leaves the answer for a meeting without its own choice to
            // the model, so it need not match an entry in layoutChoices.
            return convertEnum<AppEnums::WebSummaryLayout>(
                m.summaries().webLayout(meetingID.toStdString()));
        },
        AppEnums::WebSummaryLayout::Report);
}

void SummariesArea::chooseWebLayout(AppEnums::WebSummaryLayout layout, const QString& meetingID) {
    act([&](AppModel& m) {
        // The model's own method makes the change here, where chooseStyle edits the map itself.
        // The layout comes first and the meeting second, the reverse of chooseStyle.
        m.summaries().chooseWebLayout(convertEnum<Model::WebSummaryLayout>(layout),
                                      meetingID.toStdString());
    });
}

}  // namespace OrvoUI::App
