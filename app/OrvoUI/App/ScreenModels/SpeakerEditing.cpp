/*
 * Works out, from its arguments alone, what a transcript header may do with its speaker key, whom
 * it can merge with or be named after, how a voice hint reads and where the popover sits. A drag
 * leaves as sealed bytes under the speaker type, and droppedText turns a drop's bytes back into
 * text. The one lasting piece of state is the list of drop types, built on first use.
 */
#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"

#include "OrvoUI/DesignSystem/Components/ControlRules.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/SpeakerKeys.h"

#include <QMimeData>

#include <algorithm>
#include <cmath>

namespace OrvoUI::App::SpeakerEditing {

namespace {

namespace Keys = Model::SpeakerKeys;

// The length goes along because a string_view need not end in a null byte.
QString typeName(std::string_view type) {
    return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
}

}  // namespace

Allowance allowance(std::string_view key) {
    // Dragging follows merging, so a header that cannot be merged cannot be dragged either,
    // whatever drops it takes.
    const bool merge = Keys::canMerge(key);
    const bool rename = key != Keys::pending && key != Keys::me && key != Keys::unknown;
    return Allowance{
        .drop = Keys::canReceive(key),
        .drag = merge,
        .merge = merge,
        .rename = rename,
        .menu = merge || rename,
    };
}

std::vector<Model::SpeakerChoice> mergeChoices(const std::vector<Model::SpeakerChoice>& choices,
                                               std::string_view key) {
    std::vector<Model::SpeakerChoice> kept;
    std::copy_if(choices.begin(), choices.end(), std::back_inserter(kept),
                 [key](const Model::SpeakerChoice& choice) { return choice.id != key; });
    return kept;
}

std::vector<Model::Person> savedPeople(const std::vector<Model::Person>& people,
                                       std::string_view key) {
    std::vector<Model::Person> kept;
    std::copy_if(people.begin(), people.end(), std::back_inserter(kept),
                 [key](const Model::Person& person) { return !person.isMe() && person.id != key; });
    return kept;
}

std::string lineCountText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

std::int64_t similarityPercent(double similarity) {
    // NaN and infinity stop here. The clamp then keeps the product within 1e8 either way, since
    // casting a double beyond the int64 range is undefined. 0.875 gives 87.5 and so 88.
    if (!std::isfinite(similarity)) return 0;
    return static_cast<std::int64_t>(std::round(std::clamp(similarity, -1e6, 1e6) * 100));
}

std::string hintTitle(const std::string& dropName, const std::string& keepName) {
    return dropName + " may be the same person as " + keepName;
}

std::string hintDetail(double similarity) {
    return "Their voices are " + std::to_string(similarityPercent(similarity)) +
           "% alike. Merge them if it is one person.";
}

// Each axis takes the smaller of the header's position and the last one that fits. In a 1000 by
// 700 layer, a header with left 900 and bottom 100 gives x = min(692, 900) = 692 and y = min(332,
// 104) = 104. In a layer too small for the box, the inner max leaves the margin.
QPointF popoverOrigin(QSizeF layer, QRectF header) {
    const double x = std::min(std::max(layer.width() - popoverWidth - popoverMargin, popoverMargin),
                              std::max(header.left(), popoverMargin));
    const double y =
        std::min(std::max(layer.height() - popoverHeight - popoverMargin, popoverMargin),
                 std::max(header.bottom() + popoverGap, popoverMargin));
    return {x, y};
}

std::unique_ptr<QMimeData> speakerDragData(const std::string& key) {
    auto data = std::make_unique<QMimeData>();
    const std::string text = Model::SpeakerDragPayload::speaker(key).string();
    data->setData(typeName(DesignSystem::DragPayload::speakerType),
                  DesignSystem::DragPayload::encode({QString::fromStdString(text)}));
    return data;
}

const QStringList& dropTypes() {
    static const QStringList types{typeName(DesignSystem::DragPayload::speakerType),
                                   typeName(DesignSystem::DragPayload::linesType)};
    return types;
}

std::optional<QString> droppedText(const QVariantMap& data) {
    const QVariant text = DesignSystem::ControlRules::firstDroppedString(dropTypes(), data);
    // Only an invalid variant means no usable text; a valid but empty string is passed on.
    if (!text.isValid()) return std::nullopt;
    return text.toString();
}

}  // namespace OrvoUI::App::SpeakerEditing
